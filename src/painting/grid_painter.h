#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

class QPainter;

// The canvas's alignment grid: lines every 240 across and every 82 down, placed from the scene
// offset so they stay fixed to the scene while the painting area moves.
class GridPainter {
public:
    static constexpr double spacingX = 240;
    static constexpr double spacingY = 82;
    static constexpr double strokeWidth = 1;
    static constexpr double opacity = 0.28;

    GridPainter() = default;
    GridPainter(QPointF sceneOffset, const QColor& color) : m_offset(sceneOffset), m_color(color) {}

    // Painting x of the vertical lines: offset.x + k x 240 from the largest such x <= 0 up to `width`
    // inclusive (likewise y of the horizontal lines with 82).
    static QList<double> lineOffsets(double offset, double spacing, double extent);

    // Paints the lines of an area `size` large; only those meeting `exposed` when it is not empty.
    void paint(QPainter& painter, const QSizeF& size, const QRectF& exposed = {}) const;

    bool shouldRepaint(const GridPainter& previous) const {
        return m_offset != previous.m_offset || m_color != previous.m_color;
    }

    QPointF sceneOffset() const { return m_offset; }
    QColor color() const { return m_color; }

private:
    QPointF m_offset;
    QColor m_color;
};
