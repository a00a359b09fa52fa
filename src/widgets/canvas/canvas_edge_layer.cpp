#include "widgets/canvas/canvas_edge_layer.h"

#include <QPainter>
#include <cmath>

void CanvasEdgeLayer::rebuild(const EdgeRoutingInput& input, bool stageMode, double stageFontScale) {
    m_stageMode = stageMode;
    const double s = stageFontScale > 1 ? stageFontScale : 1;
    const double length = stageMode ? stageArrowLength * s : arrowLength;
    const double halfWidth = stageMode ? stageArrowHalfWidth * s : arrowHalfWidth;
    const QList<RoutedEdge> routed = EdgeLayout::routeEdges(input);
    m_edges.clear();
    m_edges.reserve(routed.size());
    for (const RoutedEdge& r : routed) {
        const ZarnEdge& edge = input.edges.at(r.edgeIndex);
        Edge out{edge.id(), r.route.toPath(), {}, {}, r.route};
        if (edge.isReference())
            out.arrowHead = arrowHeadFor(r.route, length, halfWidth);
        out.bounds = out.path.controlPointRect().adjusted(-1, -1, 1, 1);
        for (const QLineF& wing : out.arrowHead)
            out.bounds |= QRectF(wing.p1(), wing.p2()).normalized();
        m_edges.append(std::move(out));
    }
}

void CanvasEdgeLayer::paint(QPainter& painter, const QRectF& exposed, const QColor& color,
                            double scale) const {
    QColor stroke = color;
    stroke.setAlphaF(m_stageMode ? stageOpacity : opacity);
    const double width = m_stageMode ? stageStrokeWidth : strokeWidth;
    QPen pen(stroke, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // Far zoomed out, thin cosmetic lines look the same and draw much faster.
    if (width * scale < 1.5)
        pen = QPen(stroke, 0);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QRectF area = exposed.adjusted(-width, -width, width, width);
    for (const Edge& edge : m_edges) {
        if (!edge.bounds.intersects(area))
            continue;
        painter.drawPath(edge.path);
        if (!edge.arrowHead.isEmpty())
            painter.drawLines(edge.arrowHead);
    }
}

QList<QLineF> CanvasEdgeLayer::arrowHeadFor(const EdgeConnection& route, double length, double halfWidth) {
    const QPointF v = route.end() - route.control2();
    const double norm = std::hypot(v.x(), v.y());
    if (!(norm > 0) || !std::isfinite(norm))
        return {};
    const QPointF u = v / norm;
    const QPointF n(-u.y(), u.x());
    const QPointF base = route.end() - u * length;
    return {QLineF(route.end(), base + n * halfWidth), QLineF(route.end(), base - n * halfWidth)};
}

void CanvasEdgeLayer::paintGrid(QPainter& painter, const QRectF& area, QPointF sceneOffset,
                                const QColor& color) {
    QColor line = color;
    line.setAlphaF(gridOpacity);
    painter.setPen(QPen(line, 1));
    // First line at or before the area's start: offset + k * spacing <= start.
    const double firstX =
        sceneOffset.x() + std::floor((area.left() - sceneOffset.x()) / gridSpacingX) * gridSpacingX;
    const double firstY =
        sceneOffset.y() + std::floor((area.top() - sceneOffset.y()) / gridSpacingY) * gridSpacingY;
    if (!std::isfinite(firstX) || !std::isfinite(firstY))
        return;
    QList<QLineF> lines;
    for (double x = firstX; x <= area.right(); x += gridSpacingX)
        lines.append(QLineF(x, area.top(), x, area.bottom()));
    for (double y = firstY; y <= area.bottom(); y += gridSpacingY)
        lines.append(QLineF(area.left(), y, area.right(), y));
    painter.drawLines(lines);
}
