/*
 * Works out the sheet that exports draw on. The constructor takes the smallest rectangle holding
 * every node box, using each node's size from the table or the default size. It widens that
 * rectangle by the sheet margin on every side, and the widened rectangle's top-left corner becomes
 * the origin. boxOf and routes then shift canvas positions by that origin, so drawing coordinates
 * start at the sheet corner. measured builds the size table from NodeLayout before constructing.
 */
#include "services/exports/export_layout.h"

#include "painting/sheet_style.h"
#include "utils/node_layout.h"

ExportLayout::ExportLayout(const QList<ZarnNode>& nodes, QHash<QString, QSizeF> sizes)
    : m_sizes(std::move(sizes)) {
    // The first node seeds the bounds. Each later node can only push an edge outward. For example,
    // nodes at (10, 20) sized 100 × 50 and at (200, 0) sized 80 × 40 give left 10, top 0, right
    // 280 and bottom 70.
    bool first = true;
    double left = 0, top = 0, right = 0, bottom = 0;
    for (const ZarnNode& node : nodes) {
        const QSizeF size = sizeOf(node.id());
        const double x = node.positionX();
        const double y = node.positionY();
        if (first) {
            left = x;
            top = y;
            right = x + size.width();
            bottom = y + size.height();
            first = false;
            continue;
        }
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + size.width());
        bottom = std::max(bottom, y + size.height());
    }
    // With no nodes the bounds run from (0, 0) to the default node size, so the sheet is never
    // empty or negative.
    if (first) {
        right = EdgeLayout::defaultNodeWidth;
        bottom = EdgeLayout::defaultNodeHeight;
    }
    m_contentBounds = QRectF(QPointF(left, top), QPointF(right, bottom));
    const double margin = SheetStyle::kSheetMargin;
    // The origin sits one margin above and left of the content. A node at the content's left and
    // top edge therefore lands at (margin, margin) in drawing coordinates.
    m_origin = QPointF(left - margin, top - margin);
    // In the example, width is 270 plus two margins and the drawing height is 70 plus two margins.
    m_width = right - left + 2 * margin;
    m_drawingHeight = bottom - top + 2 * margin;
}

QSizeF ExportLayout::sizeOf(const QString& nodeId) const {
    return m_sizes.value(nodeId, QSizeF(EdgeLayout::defaultNodeWidth, EdgeLayout::defaultNodeHeight));
}

double ExportLayout::sheetHeight() const {
    return m_drawingHeight + SheetStyle::kTitleBand;
}

QRectF ExportLayout::boxOf(const ZarnNode& node) const {
    return QRectF(QPointF(node.positionX(), node.positionY()) - m_origin, sizeOf(node.id()));
}

QList<RoutedEdge> ExportLayout::routes(const QList<ZarnEdge>& edges, const QList<ZarnNode>& nodes,
                                       bool rightAngle) const {
    EdgeRoutingInput input;
    input.nodes = nodes;
    input.edges = edges;
    input.sizes = m_sizes;
    input.sceneOffset = m_origin;
    input.rightAngle = rightAngle;
    // Obstacle avoidance is turned off for exported routes.
    input.avoidObstacles = false;
    return EdgeLayout::routeEdges(input);
}

ExportLayout ExportLayout::measured(const QList<ZarnNode>& nodes) {
    QHash<QString, QSizeF> sizes;
    sizes.reserve(nodes.size());
    for (const ZarnNode& node : nodes)
        sizes.insert(node.id(), NodeLayout::sizeFor(node));
    return ExportLayout(nodes, std::move(sizes));
}
