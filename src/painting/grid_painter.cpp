/*
 * Draws the canvas alignment grid. lineOffsets turns a scene offset and spacing into line
 * positions covering an extent. paint calls it once per axis, scales the colour's alpha by the
 * fixed opacity, and draws only the lines near the exposed rectangle.
 */
#include "painting/grid_painter.h"

#include <QPainter>
#include <QPen>
#include <cmath>

QList<double> GridPainter::lineOffsets(double offset, double spacing, double extent) {
    QList<double> lines;
    if (!(spacing > 0) || !std::isfinite(offset) || !std::isfinite(extent) || extent < 0)
        return lines;
    // The largest offset + k x spacing that is <= 0.
    const double first = offset - std::ceil(offset / spacing) * spacing;
    // With offset 100, spacing 240 and extent 1000, first is -140 and count is floor(1140 / 240) +
    // 1 = 5, giving -140, 100, 340, 580 and 820.
    const double count = std::floor((extent - first) / spacing) + 1;
    if (!(count > 0) || count > 1e6)
        return lines;
    lines.reserve(static_cast<qsizetype>(count));
    for (qsizetype k = 0; k < static_cast<qsizetype>(count); ++k)
        lines.append(first + static_cast<double>(k) * spacing);
    return lines;
}

void GridPainter::paint(QPainter& painter, const QSizeF& size, const QRectF& exposed) const {
    const QRectF area(QPointF(0, 0), size);
    const QRectF visible = exposed.isEmpty() ? area : exposed;
    QColor color = m_color;
    color.setAlphaF(color.alphaF() * opacity);
    painter.save();
    painter.setPen(QPen(color, strokeWidth));
    for (const double x : lineOffsets(m_offset.x(), spacingX, size.width())) {
        // The test is widened by the stroke width so that a line just outside the exposed
        // rectangle still repaints the pixels its stroke reaches inside it.
        if (x >= visible.left() - strokeWidth && x <= visible.right() + strokeWidth)
            painter.drawLine(QPointF(x, 0), QPointF(x, size.height()));
    }
    for (const double y : lineOffsets(m_offset.y(), spacingY, size.height())) {
        if (y >= visible.top() - strokeWidth && y <= visible.bottom() + strokeWidth)
            painter.drawLine(QPointF(0, y), QPointF(size.width(), y));
    }
    painter.restore();
}
