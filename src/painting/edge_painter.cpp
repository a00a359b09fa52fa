#include "painting/edge_painter.h"

#include "painting/sheet_style.h"
#include "painting/sheet_text.h"
#include "utils/edge_layout.h"
#include "utils/edge_obstacle_field.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

bool samePoint(QPointF a, QPointF b) {
    return a.x() == b.x() && a.y() == b.y();
}

bool sameRect(const QRectF& a, const QRectF& b) {
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

bool isFinitePoint(QPointF p) {
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

quint64 mix(quint64 h, double value) {
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    h ^= bits + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}

quint64 mixRect(quint64 h, const QRectF& r) {
    return mix(mix(mix(mix(h, r.x()), r.y()), r.width()), r.height());
}

quint64 mixRoute(quint64 h, const EdgeConnection& c) {
    for (const QPointF& p : {c.start(), c.control1(), c.control2(), c.end()})
        h = mix(mix(h, p.x()), p.y());
    return h;
}

// The label's box: its top-left corner 8 right of and 24 above the route's midpoint.
QRectF labelBox(const EdgeConnection& route) {
    const QPointF mid = route.pointAt(0.5);
    return QRectF(mid.x() + 8, mid.y() - 24, SheetStyle::kLabelMaxWidth, 24);
}

} // namespace

EdgeLook EdgeLook::canvas(bool stageMode, double stageFontScale) {
    EdgeLook look;
    if (stageMode) {
        const double s = stageFontScale > 1 ? stageFontScale : 1;
        look.strokeWidth = 4;
        look.opacity = 0.72;
        look.arrowLength = 14 * s;
        look.arrowHalfWidth = 7 * s;
    }
    return look;
}

void EdgePainter::setInput(EdgePaintInput input) {
    m_input = std::move(input);
    m_dirty = true;
}

bool EdgePainter::shouldRepaint(const EdgePaintInput& next) const {
    const auto sameList = [](const auto& a, const auto& b) {
        return a.constData() == b.constData() && a.size() == b.size();
    };
    return !sameList(m_input.nodes, next.nodes) || !sameList(m_input.edges, next.edges) ||
           !m_input.sizes.isSharedWith(next.sizes) ||
           !m_input.displayPositions.isSharedWith(next.displayPositions) ||
           m_input.stageMode != next.stageMode || m_input.stageFontScale != next.stageFontScale ||
           m_input.rightAngle != next.rightAngle || !samePoint(m_input.sceneOffset, next.sceneOffset) ||
           m_input.edgeColor != next.edgeColor;
}

const EdgeLook& EdgePainter::look() {
    if (!m_lookSet)
        m_look = EdgeLook::canvas(m_input.stageMode, m_input.stageFontScale);
    return m_look;
}

QRectF EdgePainter::nodeBox(const ZarnNode& node, const EdgePaintInput& input) {
    const auto position = input.displayPositions.constFind(node.id());
    const QPointF topLeft =
        position != input.displayPositions.cend() ? *position : QPointF(node.positionX(), node.positionY());
    const auto size = input.sizes.constFind(node.id());
    return {topLeft - input.sceneOffset,
            size != input.sizes.cend() ? *size
                                       : QSizeF(EdgeLayout::defaultNodeWidth, EdgeLayout::defaultNodeHeight)};
}

QPainterPath EdgePainter::arrowHead(const EdgeConnection& route, double length, double halfWidth) {
    const QPointF end = route.end();
    const QPointF v = end - route.control2();
    const double l = std::hypot(v.x(), v.y());
    QPainterPath head;
    if (!(l > 0) || !std::isfinite(l) || !isFinitePoint(end))
        return head;
    const QPointF u = v / l;
    const QPointF n(-u.y(), u.x());
    const QPointF base = end - u * length;
    // Two strokes from the tip: an open V, not a filled triangle.
    head.moveTo(end);
    head.lineTo(base + n * halfWidth);
    head.moveTo(end);
    head.lineTo(base - n * halfWidth);
    return head;
}

QPainterPath EdgePainter::sheetArrowHead(const EdgeConnection& route) {
    const QPointF from = route.isPolyline() ? route.control2() : route.pointAt(0.92);
    const QPointF end = route.end();
    const double a = std::atan2(end.y() - from.y(), end.x() - from.x());
    const double spread = std::numbers::pi / 7;
    const double length = SheetStyle::kArrowHeadLength;
    const QPointF wing1 = end - length * QPointF(std::cos(a - spread), std::sin(a - spread));
    const QPointF wing2 = end - length * QPointF(std::cos(a + spread), std::sin(a + spread));
    QPainterPath head;
    for (const QPointF& p : {wing1, end, wing2}) {
        if (!isFinitePoint(p))
            return head;
    }
    head.moveTo(wing1);
    head.lineTo(end);
    head.lineTo(wing2);
    return head;
}

PaintedEdge EdgePainter::painted(qsizetype index, const ZarnEdge& edge, const EdgeConnection& route) const {
    PaintedEdge item;
    item.edgeIndex = index;
    item.route = route;
    item.path = route.toPath();
    QPainterPath head;
    if (edge.isReference())
        head = m_look.sheetArrowHead ? sheetArrowHead(route)
                                     : arrowHead(route, m_look.arrowLength, m_look.arrowHalfWidth);
    item.head = head;
    const double grow = m_look.strokeWidth + 2;
    QRectF bounds = item.path.controlPointRect().united(head.controlPointRect());
    bounds = bounds.adjusted(-grow, -grow, grow, grow);
    if (m_look.labels && edge.isReference() && !edge.label().trimmed().isEmpty())
        bounds = bounds.united(labelBox(route).adjusted(-2, -2, 2, 2));
    item.bounds = bounds;
    return item;
}

void EdgePainter::update() {
    if (!m_dirty)
        return;
    m_dirty = false;
    look();
    m_computedLastUpdate = 0;

    // Nodes by id, the first of equal ids winning, as the router does.
    QHash<QString, QRectF> boxes;
    boxes.reserve(m_input.nodes.size());
    QList<EdgeObstacleField::NodeBox> nodeBoxes;
    nodeBoxes.reserve(m_input.nodes.size());
    for (const ZarnNode& node : m_input.nodes) {
        const QRectF box = nodeBox(node, m_input);
        if (!boxes.contains(node.id()))
            boxes.insert(node.id(), box);
        nodeBoxes.append({node.id(), box});
    }

    struct Slot {
        qsizetype edgeIndex;
        QRectF source;
        QRectF target;
    };
    QList<Slot> slots;
    QList<EdgeConnection> routes;
    QList<EdgeConnection> hierarchyRoutes;
    QHash<QString, CachedRoute> kept;
    kept.reserve(m_input.edges.size());
    QList<qsizetype> avoiding; // slots of arrows routed around obstacles
    for (qsizetype i = 0; i < m_input.edges.size(); ++i) {
        const ZarnEdge& edge = m_input.edges.at(i);
        const auto from = boxes.constFind(edge.fromNodeId());
        const auto to = boxes.constFind(edge.toNodeId());
        if (from == boxes.cend() || to == boxes.cend())
            continue; // an end is hidden or missing
        slots.append({i, *from, *to});
        routes.append(EdgeConnection());
        if (edge.isReference())
            continue;
        const auto cached = m_routes.constFind(edge.id());
        EdgeConnection route;
        if (cached != m_routes.cend() && !cached->reference && cached->rightAngle == m_input.rightAngle &&
            sameRect(cached->source, *from) && sameRect(cached->target, *to)) {
            route = cached->route;
        } else {
            route = EdgeLayout::connection(*from, *to, {.rightAngle = m_input.rightAngle});
            ++m_computedLastUpdate;
        }
        routes.back() = route;
        hierarchyRoutes.append(route);
        kept.insert(edge.id(), {*from, *to, {}, false, m_input.rightAngle, 0, route});
    }

    // Arrows with no control offset bow around the other boxes and the hierarchy edges; they are
    // routed again only when any of those moved.
    quint64 stamp = 0;
    bool stampReady = false;
    const auto obstacleStamp = [&] {
        if (!stampReady) {
            stamp = 1;
            for (const EdgeObstacleField::NodeBox& box : nodeBoxes)
                stamp = mixRect(mix(stamp, double(qHash(box.id))), box.box);
            for (const EdgeConnection& route : hierarchyRoutes)
                stamp = mixRoute(stamp, route);
            stamp = stamp ? stamp : 1;
            stampReady = true;
        }
        return stamp;
    };
    QList<EdgeObstacleField::Candidate> candidates;
    QList<std::pair<qsizetype, ReferenceCandidates>> pending;
    for (qsizetype s = 0; s < slots.size(); ++s) {
        const ZarnEdge& edge = m_input.edges.at(slots[s].edgeIndex);
        if (!edge.isReference())
            continue;
        const QPointF offset(edge.controlOffsetX(), edge.controlOffsetY());
        const bool avoids = m_look.avoidObstacles && offset.x() == 0 && offset.y() == 0;
        const quint64 edgeStamp = avoids ? obstacleStamp() : 0;
        const auto cached = m_routes.constFind(edge.id());
        if (cached != m_routes.cend() && cached->reference && cached->obstacleStamp == edgeStamp &&
            samePoint(cached->controlOffset, offset) && sameRect(cached->source, slots[s].source) &&
            sameRect(cached->target, slots[s].target)) {
            routes[s] = cached->route;
        } else if (!avoids) {
            routes[s] = EdgeLayout::connection(slots[s].source, slots[s].target,
                                               {.controlOffset = offset, .reference = true});
            ++m_computedLastUpdate;
        } else {
            const ReferenceCandidates both =
                EdgeLayout::referenceCandidates(slots[s].source, slots[s].target, {});
            routes[s] = both.preferred;
            if (both.alternative) {
                pending.append({s, both});
                candidates.append({both.preferred, edge.fromNodeId(), edge.toNodeId()});
                candidates.append({*both.alternative, edge.fromNodeId(), edge.toNodeId()});
            }
            ++m_computedLastUpdate;
        }
        kept.insert(edge.id(), {slots[s].source, slots[s].target, offset, true, false, edgeStamp, routes[s]});
    }
    if (!pending.isEmpty()) {
        // Scored together, in one pass over the obstacles.
        const EdgeObstacleField field(nodeBoxes, hierarchyRoutes);
        const QList<qint64> scores = field.scores(candidates);
        for (qsizetype k = 0; k < pending.size(); ++k) {
            if (scores[2 * k + 1] < scores[2 * k]) {
                const qsizetype s = pending[k].first;
                routes[s] = *pending[k].second.alternative;
                kept[m_input.edges.at(slots[s].edgeIndex).id()].route = routes[s];
            }
        }
    }
    m_routes = std::move(kept);

    m_painted.clear();
    m_painted.reserve(slots.size());
    for (qsizetype s = 0; s < slots.size(); ++s)
        m_painted.append(painted(slots[s].edgeIndex, m_input.edges.at(slots[s].edgeIndex), routes[s]));
}

const QList<PaintedEdge>& EdgePainter::edges() {
    update();
    return m_painted;
}

void EdgePainter::paint(QPainter& painter, const QRectF& exposed) {
    update();
    QColor color = m_input.edgeColor.isValid() ? m_input.edgeColor : SheetStyle::edgeColor();
    color.setAlphaF(color.alphaF() * m_look.opacity);
    const QPen pen(color, m_look.strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const bool all = exposed.isEmpty();
    const bool opaque = color.alpha() == 255;
    for (const PaintedEdge& item : m_painted) {
        if (!all && !item.bounds.intersects(exposed))
            continue;
        if (opaque || item.head.isEmpty()) {
            painter.drawPath(item.path);
            if (!item.head.isEmpty())
                painter.drawPath(item.head);
        } else {
            // One stroke, so a translucent route and its arrowhead do not darken where they meet.
            QPainterPath both = item.path;
            both.addPath(item.head);
            painter.drawPath(both);
        }
        if (!m_look.labels)
            continue;
        const ZarnEdge& edge = m_input.edges.at(item.edgeIndex);
        const QString label = edge.isReference() ? edge.label().trimmed() : QString();
        if (label.isEmpty())
            continue;
        const QRectF box = labelBox(item.route);
        if (!all && !box.intersects(exposed))
            continue;
        const QFontMetricsF metrics(m_look.labelFont);
        painter.setFont(m_look.labelFont);
        painter.setPen(m_look.labelColor);
        const double baseline =
            box.top() + (box.height() - (metrics.ascent() + metrics.descent())) / 2 + metrics.ascent();
        painter.drawText(QPointF(box.left(), baseline), SheetText::singleLine(label, metrics, box.width()));
        painter.setPen(pen);
    }
    painter.restore();
}
