#pragma once

#include "models/zarn_edge.h"
#include "models/zarn_node.h"
#include "utils/edge_layout.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

// The sheet every export draws: node sizes measured once, the content bounds grown by a margin, a
// title band on top. Drawing coordinates put the sheet's top-left corner below the band at (0, 0).
class ExportLayout {
public:
    // Sizes from the table; a node missing from it counts as 188 × 76.
    ExportLayout(const QList<ZarnNode>& nodes, QHash<QString, QSizeF> sizes);

    // Measures every node with the layout text style.
    static ExportLayout measured(const QList<ZarnNode>& nodes);

    QSizeF sizeOf(const QString& nodeId) const;
    const QHash<QString, QSizeF>& sizes() const { return m_sizes; }
    const QRectF& contentBounds() const { return m_contentBounds; }
    // Top-left corner of the sheet in canvas coordinates.
    QPointF origin() const { return m_origin; }
    // W and D: the sheet's width and the height of its drawing area.
    double width() const { return m_width; }
    double drawingHeight() const { return m_drawingHeight; }
    // D plus the title band.
    double sheetHeight() const;

    // The node's box in drawing coordinates (add the title band to place it on the sheet).
    QRectF boxOf(const ZarnNode& node) const;

    // Routes of the edges whose two ends are among `nodes`, in drawing coordinates, in edge order.
    // Reference arrows are never right-angled and avoid no obstacles here.
    QList<RoutedEdge> routes(const QList<ZarnEdge>& edges, const QList<ZarnNode>& nodes,
                             bool rightAngle) const;

private:
    QHash<QString, QSizeF> m_sizes;
    QRectF m_contentBounds;
    QPointF m_origin;
    double m_width = 0;
    double m_drawingHeight = 0;
};
