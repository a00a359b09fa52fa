/*
 * Computes the drawn routes between node boxes. Hierarchy edges get a cubic leaving each box
 * through the side facing the other, or a right-angle polyline; reference arrows get two mirrored
 * candidates, bowing to either side or looping around a stacked pair, and the one with the
 * strictly lower obstacle score wins. routeEdges builds the boxes, routes hierarchy edges, then
 * routes arrows, scoring all candidate pairs in one obstacle field that knows the boxes and the
 * hierarchy routes.
 */
#include "utils/edge_layout.h"

#include "utils/edge_obstacle_field.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Bounded without asserting lo <= hi, so damaged boxes (negative sizes, NaN) cannot trap.
double clampTo(double value, double lo, double hi) {
    return std::min(std::max(value, lo), hi);
}

double length(QPointF v) {
    return std::hypot(v.x(), v.y());
}

bool isZero(QPointF p) {
    return p.x() == 0 && p.y() == 0;
}

// Hierarchy handles are 0.34 of the anchor distance within 56 to 220: anchors 300 apart give 102,
// anchors 100 apart are raised to 56.
constexpr double hierarchyHandleFactor = 0.34;
constexpr double hierarchyHandleMin = 56;
constexpr double hierarchyHandleMax = 220;
constexpr double referenceBulgeFactor = 0.42;
constexpr double referenceBulgeMin = 86;
constexpr double referenceBulgeMax = 180;
constexpr double referenceReachFactor = 0.28;
constexpr double referenceReachMin = 54;
constexpr double referenceReachMax = 150;
constexpr double sideLoopMaxGap = 220;
constexpr double sideLoopStackFactor = 0.72;
constexpr double sideLoopBulgeFactor = 0.9;
constexpr double sideLoopBulgeMin = 118;
constexpr double sideLoopBulgeMax = 220;
constexpr double sideLoopOffsetThreshold = 1;

EdgeConnection hierarchyConnection(const QRectF& source, const QRectF& target) {
    const EdgeAnchor a1 = EdgeLayout::anchorOnRect(source, target.center());
    const EdgeAnchor a2 = EdgeLayout::anchorOnRect(target, source.center());
    const double h =
        clampTo(hierarchyHandleFactor * length(a2.point - a1.point), hierarchyHandleMin, hierarchyHandleMax);
    return {a1.point, a1.point + a1.normal * h, a2.point + a2.normal * h, a2.point};
}

EdgeConnection rightAngleConnection(const QRectF& source, const QRectF& target) {
    // Both ends leave through the vertical sides facing each other at centre height, and both
    // bends share the halfway x, giving a horizontal, vertical, horizontal connector.
    const bool toRight = target.center().x() >= source.center().x();
    const QPointF start(toRight ? source.right() : source.left(), source.center().y());
    const QPointF end(toRight ? target.left() : target.right(), target.center().y());
    const double middle = (start.x() + end.x()) / 2;
    return {start, QPointF(middle, start.y()), QPointF(middle, end.y()), end, true};
}

EdgeConnection sideLoopCandidate(const QRectF& a, const QRectF& b, QPointF controlOffset, bool rightSide) {
    // The loop bows beyond the outer edge of both boxes on the chosen side, by 0.9 of the centres'
    // vertical distance within 118 to 220.
    const double x0 = rightSide ? std::max(a.right(), b.right()) : std::min(a.left(), b.left());
    double bulge = clampTo(sideLoopBulgeFactor * std::abs(a.center().y() - b.center().y()), sideLoopBulgeMin,
                           sideLoopBulgeMax);
    if (!rightSide)
        bulge = -bulge;
    const double ay = a.center().y();
    const double by = b.center().y();
    return {QPointF(rightSide ? a.right() : a.left(), ay), QPointF(x0 + bulge, ay) + controlOffset,
            QPointF(x0 + bulge, by) + controlOffset, QPointF(rightSide ? b.right() : b.left(), by)};
}

} // namespace

EdgeConnection EdgeLayout::connection(const QRectF& source, const QRectF& target,
                                      const EdgeRouteOptions& options) {
    // The right-angle option overrides reference routing; with neither flag the edge is a
    // hierarchy curve.
    if (options.rightAngle)
        return rightAngleConnection(source, target);
    if (options.reference) {
        // With no obstacles every candidate scores 0, so the preferred one is returned.
        if (options.obstacles.isEmpty())
            return referenceConnection(source, target, options.controlOffset,
                                       [](const EdgeConnection&) { return qint64(0); });
        return referenceConnection(
            source, target, options.controlOffset,
            [&](const EdgeConnection& candidate) { return referenceScore(candidate, options.obstacles); });
    }
    return hierarchyConnection(source, target);
}

EdgeConnection EdgeLayout::referenceConnection(const QRectF& source, const QRectF& target,
                                               QPointF controlOffset,
                                               const std::function<qint64(const EdgeConnection&)>& score) {
    const ReferenceCandidates candidates = referenceCandidates(source, target, controlOffset);
    // Only a strictly lower score picks the alternative.
    if (candidates.alternative && score(*candidates.alternative) < score(candidates.preferred))
        return *candidates.alternative;
    return candidates.preferred;
}

ReferenceCandidates EdgeLayout::referenceCandidates(const QRectF& source, const QRectF& target,
                                                    QPointF controlOffset) {
    // For stacked boxes the candidates are right and left loops, unless the offset's horizontal
    // part exceeds 1, which alone picks the side.
    if (shouldUseSideLoop(source, target)) {
        // A deliberate sideways drag of the bend picks the side outright.
        if (!isZero(controlOffset) && std::abs(controlOffset.x()) > sideLoopOffsetThreshold)
            return {sideLoopCandidate(source, target, controlOffset, controlOffset.x() > 0), std::nullopt};
        return {sideLoopCandidate(source, target, controlOffset, true),
                sideLoopCandidate(source, target, controlOffset, false)};
    }
    const EdgeAnchor a1 = anchorOnRect(source, target.center());
    const EdgeAnchor a2 = anchorOnRect(target, source.center());
    const QPointF v = a2.point - a1.point;
    // Holding the length at 1 or more keeps coincident anchors from dividing by zero.
    const double l = std::max(length(v), 1.0);
    const QPointF u = v / l;
    const QPointF n(-u.y(), u.x());
    // At 200 units the bulge is 84, raised to 86, and the reach 56; at 500 the bulge 210 is capped
    // to 180 and the reach is 140.
    const double bulge = clampTo(referenceBulgeFactor * l, referenceBulgeMin, referenceBulgeMax);
    const double reach = clampTo(referenceReachFactor * l, referenceReachMin, referenceReachMax);
    const auto candidate = [&](double sign) {
        return EdgeConnection(a1.point, a1.point + u * reach + n * bulge * sign + controlOffset,
                              a2.point - u * reach + n * bulge * sign + controlOffset, a2.point);
    };
    // The two candidates mirror each other across the straight line, preferring the side of the
    // normal (-u.y, u.x).
    return {candidate(1), candidate(-1)};
}

EdgeAnchor EdgeLayout::anchorOnRect(const QRectF& rect, QPointF toward) {
    const QPointF centre = rect.center();
    const QPointF d = toward - centre;
    // A target at the centre has no direction, so the right side's midpoint is used.
    if (isZero(d))
        return {QPointF(rect.right(), centre.y()), QPointF(1, 0)};
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // tx and ty are how far along d the ray reaches a vertical or horizontal side; the smaller is
    // hit first. For a 100 x 50 box at the origin toward (250, 75), tx = 0.25 and ty = 0.5, giving
    // (100, 37.5) on the right.
    const double tx = d.x() == 0 ? infinity : (rect.width() / 2) / std::abs(d.x());
    const double ty = d.y() == 0 ? infinity : (rect.height() / 2) / std::abs(d.y());
    // Through a corner (tx == ty) the ray counts as leaving by the top or bottom side.
    if (tx >= ty) {
        const bool down = d.y() > 0;
        return {QPointF(clampTo(centre.x() + d.x() * ty, rect.left(), rect.right()),
                        down ? rect.bottom() : rect.top()),
                QPointF(0, down ? 1 : -1)};
    }
    const bool right = d.x() > 0;
    return {QPointF(right ? rect.right() : rect.left(),
                    clampTo(centre.y() + d.y() * tx, rect.top(), rect.bottom())),
            QPointF(right ? 1 : -1, 0)};
}

bool EdgeLayout::shouldUseSideLoop(const QRectF& a, const QRectF& b) {
    // Boxes are stacked when they overlap horizontally or their centres lie closer than 0.72 of
    // the wider width, 135.36 for two 188-wide boxes.
    const bool overlapsHorizontally = std::min(a.right(), b.right()) > std::max(a.left(), b.left());
    const bool stacked = overlapsHorizontally || std::abs(a.center().x() - b.center().x()) <
                                                     sideLoopStackFactor * std::max(a.width(), b.width());
    if (!stacked)
        return false;
    // On equal heights the source counts as the lower box.
    const bool aIsLower = a.center().y() >= b.center().y();
    const QRectF& upper = aIsLower ? b : a;
    const QRectF& lower = aIsLower ? a : b;
    // The vertical gap must stay under 220; overlapping boxes give a negative gap and always
    // qualify.
    return lower.top() - upper.bottom() < sideLoopMaxGap;
}

qint64 EdgeLayout::referenceScore(const EdgeConnection& candidate, const QList<QRectF>& obstacles) {
    qint64 total = 0;
    // Samples are taken at t = i / 18 from i = 1, so the start point is never costed.
    for (int i = 1; i <= scoreSampleCount; ++i) {
        const QPointF sample = candidate.cubicPointAt(i / 18.0);
        for (const QRectF& obstacle : obstacles)
            total += sampleCost(
                sample, obstacle.adjusted(-obstacleGrowth, -obstacleGrowth, obstacleGrowth, obstacleGrowth));
    }
    return total;
}

QRectF EdgeLayout::nodeBox(const ZarnNode& node, const EdgeRoutingInput& input) {
    const auto position = input.displayPositions.constFind(node.id());
    const QPointF topLeft =
        position != input.displayPositions.cend() ? *position : QPointF(node.positionX(), node.positionY());
    const auto size = input.sizes.constFind(node.id());
    // A display position overrides the stored one, the box is shifted by the scene offset, and a
    // missing size becomes the default.
    return {topLeft - input.sceneOffset,
            size != input.sizes.cend() ? *size : QSizeF(defaultNodeWidth, defaultNodeHeight)};
}

QList<RoutedEdge> EdgeLayout::routeEdges(const EdgeRoutingInput& input) {
    // Nodes by id (the first of equal ids wins); the index doubles as the obstacle key of the id.
    QHash<QString, int> keys;
    keys.reserve(input.nodes.size());
    QList<QRectF> boxes;
    boxes.reserve(input.nodes.size());
    QList<int> boxKeys;
    boxKeys.reserve(input.nodes.size());
    // Each box keeps the key of its id, so boxes sharing an id share a key, while edges resolve to
    // the first box with that id.
    for (const ZarnNode& node : input.nodes) {
        auto key = keys.constFind(node.id());
        if (key == keys.cend())
            key = keys.insert(node.id(), int(boxes.size()));
        boxKeys.append(*key);
        boxes.append(nodeBox(node, input));
    }

    QList<RoutedEdge> routes;
    routes.reserve(input.edges.size());
    QList<EdgeConnection> hierarchyRoutes;
    hierarchyRoutes.reserve(input.edges.size());
    struct PendingArrow {
        qsizetype route;
        int from;
        int to;
    };
    QList<PendingArrow> arrows;
    for (qsizetype i = 0; i < input.edges.size(); ++i) {
        const ZarnEdge& edge = input.edges.at(i);
        const int from = keys.value(edge.fromNodeId(), -1);
        const int to = keys.value(edge.toNodeId(), -1);
        // Edges with an unknown end are dropped, so routes can be fewer than edges; edgeIndex
        // keeps the link.
        if (from < 0 || to < 0)
            continue;
        if (edge.isReference()) {
            // Routed below, once the hierarchy edges they avoid are known.
            arrows.append({routes.size(), from, to});
            routes.append(RoutedEdge{i, {}});
            continue;
        }
        const EdgeConnection route = connection(boxes[from], boxes[to], {.rightAngle = input.rightAngle});
        routes.append(RoutedEdge{i, route});
        hierarchyRoutes.append(route);
    }

    // Arrows without a control offset bow around the rest of the map: their candidates are scored
    // together, in one pass over the obstacles.
    QList<EdgeObstacleField::KeyedCandidate> scored;
    QList<std::pair<qsizetype, EdgeConnection>> alternatives;
    for (const PendingArrow& arrow : arrows) {
        RoutedEdge& routed = routes[arrow.route];
        const ZarnEdge& edge = input.edges.at(routed.edgeIndex);
        const QPointF offset(edge.controlOffsetX(), edge.controlOffsetY());
        // Arrows with a dragged bend, or with avoidance off, are routed at once without obstacles
        // in the options.
        if (!input.avoidObstacles || !isZero(offset)) {
            routed.route =
                connection(boxes[arrow.from], boxes[arrow.to], {.controlOffset = offset, .reference = true});
            continue;
        }
        const ReferenceCandidates candidates = referenceCandidates(boxes[arrow.from], boxes[arrow.to], {});
        // The preferred route stands unless the field scores its alternative lower.
        routed.route = candidates.preferred;
        if (candidates.alternative) {
            alternatives.append({arrow.route, *candidates.alternative});
            // Candidates go in pairs, preferred then alternative, so pair i is read at 2i and 2i +
            // 1 of the scores.
            scored.append({candidates.preferred, arrow.from, arrow.to});
            scored.append({*candidates.alternative, arrow.from, arrow.to});
        }
    }
    if (!alternatives.isEmpty()) {
        // The field is built only when some arrow has two candidates to compare.
        const EdgeObstacleField field(keys, boxes, boxKeys, hierarchyRoutes);
        const QList<qint64> scores = field.scores(scored);
        for (qsizetype i = 0; i < alternatives.size(); ++i) {
            if (scores[2 * i + 1] < scores[2 * i])
                routes[alternatives[i].first].route = alternatives[i].second;
        }
    }
    return routes;
}
