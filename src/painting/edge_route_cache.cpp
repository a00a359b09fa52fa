/*
 * Routes a map's edges and keeps them between inputs, rebuilding only what changed. `setInput`
 * marks the cache dirty, and the next `edges` or `takeChangedArea` call runs `update`.
 * `updateBoxes` records node boxes and the areas where obstacles moved. `routeTreeEdges` routes
 * hierarchy edges, which become obstacles. `routeArrows` re-routes reference arrows whose ends,
 * offset or nearby obstacles changed. `updateStrokes` rebuilds the painted form of changed entries
 * and adds their old and new bounds to the changed area. Every entry kept is stamped with the
 * pass's generation, and unstamped entries are erased at the end.
 */
#include "painting/edge_route_cache.h"

#include "painting/sheet_style.h"
#include "utils/edge_layout.h"
#include "utils/edge_obstacle_field.h"

#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

// Exact comparison, unlike QPointF's fuzzy `==`, so any movement however small counts as a change.
bool samePoint(QPointF a, QPointF b) {
    return a.x() == b.x() && a.y() == b.y();
}

bool sameRect(const QRectF& a, const QRectF& b) {
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

bool isFinitePoint(QPointF p) {
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

QPointF lerp(QPointF a, QPointF b, double t) {
    return a + (b - a) * t;
}

// The part of a cubic between t0 and t1, by de Casteljau.
EdgePiece cubicPiece(const EdgeConnection& c, double t0, double t1) {
    // De Casteljau split at `t`: `keepRight` returns the control points of the [t, 1] part,
    // otherwise of the [0, t] part.
    const auto split = [](QPointF p0, QPointF p1, QPointF p2, QPointF p3, double t, bool keepRight) {
        const QPointF a = lerp(p0, p1, t), b = lerp(p1, p2, t), d = lerp(p2, p3, t);
        const QPointF e = lerp(a, b, t), f = lerp(b, d, t);
        const QPointF m = lerp(e, f, t);
        return keepRight ? std::array<QPointF, 4>{m, f, d, p3} : std::array<QPointF, 4>{p0, a, e, m};
    };
    std::array<QPointF, 4> right = split(c.start(), c.control1(), c.control2(), c.end(), t0, true);
    // Rescales `t1` into the right part's own parameter: t0 = 0.25, t1 = 0.5 gives 0.25 / 0.75 =
    // 1/3. The `t0 < 1` test avoids dividing by zero.
    const double local = t0 < 1 ? (t1 - t0) / (1 - t0) : 1;
    const std::array<QPointF, 4> part = split(right[0], right[1], right[2], right[3], local, false);
    return {part[0], part[1], part[2], part[3], false, {}};
}

double polygonLength(const QList<QPointF>& points) {
    double length = 0;
    for (qsizetype i = 1; i < points.size(); ++i)
        length += std::hypot(points[i].x() - points[i - 1].x(), points[i].y() - points[i - 1].y());
    return length;
}

QList<EdgePiece> piecesOf(const EdgeConnection& route, double grow, double lookLength) {
    QList<EdgePiece> pieces;
    const QList<QPointF> points{route.start(), route.control1(), route.control2(), route.end()};
    const double length = polygonLength(points);
    // At most two million pieces, whatever the look asks.
    const double pieceLength = std::max(lookLength, length / 2e6);
    // An empty result, used for routes no longer than one piece and for non-finite or huge
    // lengths, makes the painter stroke the whole path. The negated comparisons also reject NaN.
    if (!(pieceLength > 0) || !(length > pieceLength) || !std::isfinite(length) || length > 1e9)
        return pieces;
    if (route.isPolyline()) {
        for (int s = 0; s < 3; ++s) {
            const QPointF a = points[s], b = points[s + 1];
            // Each of the three polyline segments is cut separately, with at least one piece so
            // zero-length segments still appear: 1100 long at 512 gives 3 straight pieces.
            const int n = std::max(1, int(std::ceil(polygonLength({a, b}) / pieceLength)));
            for (int i = 0; i < n; ++i) {
                const QPointF p = lerp(a, b, double(i) / n), q = lerp(a, b, double(i + 1) / n);
                pieces.append({p, p, q, q, true, {}});
            }
        }
    } else {
        // Curves are cut evenly in parameter, not in arc length, so their pieces can differ in
        // length.
        const int n = int(std::ceil(length / pieceLength));
        for (int i = 0; i < n; ++i)
            pieces.append(cubicPiece(route, double(i) / n, double(i + 1) / n));
    }
    for (EdgePiece& piece : pieces) {
        const double left =
            std::min({piece.start.x(), piece.control1.x(), piece.control2.x(), piece.end.x()});
        const double right =
            std::max({piece.start.x(), piece.control1.x(), piece.control2.x(), piece.end.x()});
        const double top = std::min({piece.start.y(), piece.control1.y(), piece.control2.y(), piece.end.y()});
        const double bottom =
            std::max({piece.start.y(), piece.control1.y(), piece.control2.y(), piece.end.y()});
        // Bounds use the piece's control points, which hold the piece, grown by `grow` (stroke
        // width + 2) so the stroke's width lies inside.
        piece.bounds = QRectF(QPointF(left - grow, top - grow), QPointF(right + grow, bottom + grow));
    }
    return pieces;
}

QList<QRectF> pieceRunsOf(const QList<EdgePiece>& pieces) {
    QList<QRectF> runs;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        // A new run starts at every multiple of `kPieceRun`, so run `i / kPieceRun` covers piece
        // `i`, as `exposedPieces` expects.
        if (i % PaintedEdge::kPieceRun == 0)
            runs.append(pieces.at(i).bounds);
        else
            runs.last() |= pieces.at(i).bounds;
    }
    return runs;
}

// The box around a route's end and control points, which holds the whole curve.
QRectF controlRect(const EdgeConnection& route) {
    // A cubic lies in the convex hull of its four points, so their box holds the whole curve.
    const std::array<QPointF, 4> p{route.start(), route.control1(), route.control2(), route.end()};
    double left = p[0].x(), right = left, top = p[0].y(), bottom = top;
    for (const QPointF& q : p) {
        left = std::min(left, q.x());
        right = std::max(right, q.x());
        top = std::min(top, q.y());
        bottom = std::max(bottom, q.y());
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

} // namespace

EdgeLook EdgeLook::canvas(bool stageMode, double stageFontScale) {
    EdgeLook look;
    if (stageMode) {
        // Font scales below 1 are ignored, so stage arrowheads never shrink below 14 / 7.
        const double s = stageFontScale > 1 ? stageFontScale : 1;
        look.strokeWidth = 4;
        look.opacity = 0.72;
        look.arrowLength = 14 * s;
        look.arrowHalfWidth = 7 * s;
    }
    return look;
}

void EdgeRouteCache::setInput(EdgePaintInput input) {
    m_input = std::move(input);
    m_dirty = true;
}

bool EdgeRouteCache::shouldRepaint(const EdgePaintInput& next) const {
    const auto sameList = [](const auto& a, const auto& b) {
        // Lists match only when they share the same data and size, so equal contents in separate
        // buffers still count as a change and cause a repaint.
        return a.constData() == b.constData() && a.size() == b.size();
    };
    return !sameList(m_input.nodes, next.nodes) || !sameList(m_input.edges, next.edges) ||
           !m_input.sizes.isSharedWith(next.sizes) ||
           !m_input.displayPositions.isSharedWith(next.displayPositions) ||
           m_input.stageMode != next.stageMode || m_input.stageFontScale != next.stageFontScale ||
           m_input.rightAngle != next.rightAngle || !samePoint(m_input.sceneOffset, next.sceneOffset) ||
           m_input.edgeColor != next.edgeColor;
}

const EdgeLook& EdgeRouteCache::look() {
    // A look given to the constructor is fixed; otherwise it is rebuilt from the current input's
    // mode on every call.
    if (!m_lookSet)
        m_look = EdgeLook::canvas(m_input.stageMode, m_input.stageFontScale);
    return m_look;
}

QRectF EdgeRouteCache::nodeBox(const ZarnNode& node, const EdgePaintInput& input) {
    // A display position overrides the node's stored position; the scene offset is subtracted in
    // both cases.
    const auto position = input.displayPositions.constFind(node.id());
    const QPointF topLeft =
        position != input.displayPositions.cend() ? *position : QPointF(node.positionX(), node.positionY());
    const auto size = input.sizes.constFind(node.id());
    return {topLeft - input.sceneOffset,
            size != input.sizes.cend() ? *size
                                       : QSizeF(EdgeLayout::defaultNodeWidth, EdgeLayout::defaultNodeHeight)};
}

QRectF EdgeRouteCache::labelBox(const EdgeConnection& route) {
    const QPointF mid = route.pointAt(0.5);
    return QRectF(mid.x() + 8, mid.y() - 24, SheetStyle::kLabelMaxWidth, 24);
}

QPainterPath EdgeRouteCache::arrowHead(const EdgeConnection& route, double length, double halfWidth) {
    const QPointF end = route.end();
    // The head points along control2 → end; when the two coincide, `l` is 0 and the head is empty.
    const QPointF v = end - route.control2();
    const double l = std::hypot(v.x(), v.y());
    QPainterPath head;
    if (!(l > 0) || !std::isfinite(l) || !isFinitePoint(end))
        return head;
    const QPointF u = v / l;
    const QPointF n(-u.y(), u.x());
    // The wings end `length` back from the tip, `halfWidth` to either side along the normal, e.g.
    // 11 back and 5.5 aside.
    const QPointF base = end - u * length;
    // Two strokes from the tip: an open V, not a filled triangle.
    head.moveTo(end);
    head.lineTo(base + n * halfWidth);
    head.moveTo(end);
    head.lineTo(base - n * halfWidth);
    return head;
}

QPainterPath EdgeRouteCache::sheetArrowHead(const EdgeConnection& route) {
    // Direction for polylines is their last segment; curves use the chord from t = 0.92 to the
    // end.
    const QPointF from = route.isPolyline() ? route.control2() : route.pointAt(0.92);
    const QPointF end = route.end();
    const double a = std::atan2(end.y() - from.y(), end.x() - from.x());
    const double spread = std::numbers::pi / 7;
    const double length = SheetStyle::kArrowHeadLength;
    const QPointF wing1 = end - length * QPointF(std::cos(a - spread), std::sin(a - spread));
    const QPointF wing2 = end - length * QPointF(std::cos(a + spread), std::sin(a + spread));
    QPainterPath head;
    // Any non-finite wing or tip gives an empty head, not a partial one.
    for (const QPointF& p : {wing1, end, wing2}) {
        if (!isFinitePoint(p))
            return head;
    }
    head.moveTo(wing1);
    head.lineTo(end);
    head.lineTo(wing2);
    return head;
}

PaintedEdge EdgeRouteCache::painted(qsizetype index, const ZarnEdge& edge,
                                    const EdgeConnection& route) const {
    PaintedEdge item;
    item.edgeIndex = index;
    item.route = route;
    QPainterPath head;
    // Only reference edges get a head; hierarchy edges keep an empty one.
    if (edge.isReference())
        head = m_look.sheetArrowHead ? sheetArrowHead(route)
                                     : arrowHead(route, m_look.arrowLength, m_look.arrowHalfWidth);
    item.head = head;
    const double grow = m_look.strokeWidth + 2;
    // A route with a point the path cannot hold is not drawn (see EdgeConnection::toPath).
    constexpr double limit = 1e128;
    bool drawable = true;
    QRectF routeRect;
    // A route with a non-finite or huge point keeps a null `routeRect`, and `united` then takes
    // the head's rect alone.
    for (const QPointF& p : {route.start(), route.control1(), route.control2(), route.end()}) {
        drawable = drawable && std::isfinite(p.x()) && std::isfinite(p.y()) && std::abs(p.x()) < limit &&
                   std::abs(p.y()) < limit;
    }
    if (drawable)
        routeRect = controlRect(route);
    QRectF bounds = routeRect.united(head.controlPointRect());
    bounds = bounds.adjusted(-grow, -grow, grow, grow);
    // The label box is added only in the cases where `EdgePainter::paint` draws a label, so
    // repaints cover it.
    if (m_look.labels && edge.isReference() && !edge.label().trimmed().isEmpty())
        bounds = bounds.united(labelBox(route).adjusted(-2, -2, 2, 2));
    item.bounds = bounds;
    return item;
}

void EdgeRouteCache::prepareStroke(PaintedEdge& item) const {
    // Built at most once per `PaintedEdge`; a fresh one from `painted` starts with `strokeReady`
    // false.
    if (item.strokeReady)
        return;
    item.strokeReady = true;
    item.path = item.route.toPath();
    // An empty path leaves `pieces` empty, so the painter falls back to the (empty) path.
    if (!item.path.isEmpty()) {
        item.pieces = piecesOf(item.route, m_look.strokeWidth + 2, m_look.pieceLength);
        item.pieceRuns = pieceRunsOf(item.pieces);
    }
}

namespace {

// How far an obstacle reaches the samples it costs: a node box grown by the scoring margin and the
// near distance, or the same around the squares on a hierarchy route.
constexpr double kBoxReach = EdgeLayout::obstacleGrowth + EdgeLayout::nearDistance + 1;
// A route's reach adds half a hierarchy sample square to the box reach.
constexpr double kRouteReach = EdgeLayout::hierarchySampleSize / 2 + kBoxReach;
// Past this many changed obstacles, arrows test the changes' bounding box instead.
constexpr qsizetype kMaxChangedObstacles = 64;

// Where obstacles moved since the last update; an arrow whose samples lie elsewhere keeps its score.
class ChangedObstacles {
public:
    // `m_bounds` always grows, but the list stops at kMaxChangedObstacles + 1 entries; past that,
    // `meets` tests only the bounds.
    void add(const QRectF& area) {
        m_bounds |= area;
        if (m_areas.size() <= kMaxChangedObstacles)
            m_areas.append(area);
    }
    bool meets(const QRectF& reach) const {
        // With no recorded change, nothing meets.
        if (m_areas.isEmpty() || !m_bounds.intersects(reach))
            return false;
        if (m_areas.size() > kMaxChangedObstacles)
            return true;
        for (const QRectF& area : m_areas) {
            if (area.intersects(reach))
                return true;
        }
        return false;
    }

private:
    QList<QRectF> m_areas;
    QRectF m_bounds;
};

} // namespace

void EdgeRouteCache::setRoute(CachedRoute& entry, const EdgeConnection& route, bool known) {
    // A known, unchanged route with a valid drawing is left alone, so its painted form is reused.
    if (known && entry.paintedValid && entry.route == route)
        return;
    // The old drawing's place must be repainted, since the route moved.
    if (known && entry.paintedValid)
        m_changedArea |= entry.painted.bounds;
    entry.route = route;
    // Clearing `paintedValid` makes `updateStrokes` build the drawing again.
    entry.paintedValid = false;
}

// One update's working state, handed from phase to phase.
struct EdgeRouteCache::Pass {
    struct Slot {
        qsizetype edgeIndex;
        CachedRoute* entry; // null for a repeated edge id, routed on its own
        bool known;         // the entry holds this edge's previous route
    };

    // Stamps every box and entry seen in this pass; entries left unstamped are removed at the end
    // of `update`.
    quint32 generation = 0;
    ChangedObstacles changed;
    // Holds every node, duplicate ids included, as obstacles for scoring.
    QList<EdgeObstacleField::NodeBox> nodeBoxes;
    QList<Slot> slots;
    // Every hierarchy route of this pass, whether cached or new, stands as an obstacle for the
    // arrows.
    QList<EdgeConnection> hierarchyRoutes;
};

namespace {

QRectF grownBox(const QRectF& r) {
    return r.adjusted(-kBoxReach, -kBoxReach, kBoxReach, kBoxReach);
}

QRectF grownRoute(const EdgeConnection& route) {
    return controlRect(route).adjusted(-kRouteReach, -kRouteReach, kRouteReach, kRouteReach);
}

} // namespace

const QRectF* EdgeRouteCache::boxOf(const QString& nodeId) const {
    const auto found = m_boxes.constFind(nodeId);
    return found == m_boxes.cend() ? nullptr : &found->box;
}

void EdgeRouteCache::update() {
    // Only `setInput` sets `m_dirty`, so repeated calls without new input do no work.
    if (!m_dirty)
        return;
    m_dirty = false;
    // Fills `m_look` before `painted` and `prepareStroke` read it.
    look();
    m_computedLastUpdate = 0;
    Pass pass;
    // Generations start at 1, so 0 marks an entry never stamped.
    pass.generation = ++m_generation;
    updateBoxes(pass);
    routeTreeEdges(pass);
    routeArrows(pass);
    updateStrokes(pass);
    // Done after all phases, which have already counted the leaving entries' areas.
    for (auto it = m_routes.begin(); it != m_routes.end();) {
        if (it->generation == pass.generation)
            ++it;
        else
            it = m_routes.erase(it);
    }
}

// Boxes: nodes by id, the first of equal ids winning, as the router does. Kept between updates, so a
// small change is found without comparing whole maps and costs no new tables.
void EdgeRouteCache::updateBoxes(Pass& pass) {
    pass.nodeBoxes.reserve(m_input.nodes.size());
    for (const ZarnNode& node : m_input.nodes) {
        const QRectF box = nodeBox(node, m_input);
        pass.nodeBoxes.append({node.id(), box});
        // `operator[]` inserts a default box with generation 0 for a node not seen before.
        KnownBox& known = m_boxes[node.id()];
        // A second node with the same id still enters `nodeBoxes` but does not replace the first
        // box.
        if (known.generation == pass.generation)
            continue; // a duplicated id: the first one counts
        // New or moved boxes mark both the old and the new grown area as changed, so arrows near
        // either are routed again.
        if (known.generation == 0 || !sameRect(known.box, box)) {
            if (known.generation != 0)
                pass.changed.add(grownBox(known.box));
            pass.changed.add(grownBox(box));
            known.box = box;
        }
        known.generation = pass.generation;
    }
    for (auto it = m_boxes.begin(); it != m_boxes.end();) {
        if (it->generation == pass.generation) {
            ++it;
        } else {
            // A node gone from the input counts as a change where it stood.
            pass.changed.add(grownBox(it->box));
            it = m_boxes.erase(it);
        }
    }
}

// Tree edges: every shown edge gets its slot and cache entry; hierarchy edges are routed again only
// when their boxes or the right-angle setting changed.
void EdgeRouteCache::routeTreeEdges(Pass& pass) {
    // Entries are made first: inserting into the table may move its entries, so pointers are taken
    // only once every entry exists (and nothing is erased until the end).
    for (const ZarnEdge& edge : m_input.edges) {
        // Entries exist only for edges with both ends shown, matching the loop below.
        if (boxOf(edge.fromNodeId()) && boxOf(edge.toNodeId()))
            (void)m_routes[edge.id()];
    }
    pass.slots.reserve(m_input.edges.size());
    for (qsizetype i = 0; i < m_input.edges.size(); ++i) {
        const ZarnEdge& edge = m_input.edges.at(i);
        const QRectF* from = boxOf(edge.fromNodeId());
        const QRectF* to = boxOf(edge.toNodeId());
        if (!from || !to)
            continue; // an end is hidden or missing
        // Cannot miss: the first loop inserted an entry for every edge that reaches this line.
        CachedRoute& entry = *m_routes.find(edge.id());
        // Already stamped in this pass means a repeated edge id; it gets a slot with no entry and
        // is routed on its own in `updateStrokes`.
        if (entry.generation == pass.generation) {
            pass.slots.append({i, nullptr, false});
            continue;
        }
        // An edge that changed kind is treated as new: its drawing is repainted and, if it was a
        // hierarchy route, its obstacle area changes.
        const bool known = entry.generation != 0 && entry.reference == edge.isReference();
        if (!known) {
            if (entry.generation != 0 && entry.paintedValid)
                m_changedArea |= entry.painted.bounds;
            if (entry.generation != 0 && !entry.reference)
                pass.changed.add(grownRoute(entry.route));
            entry = CachedRoute();
            entry.reference = edge.isReference();
        }
        entry.generation = pass.generation;
        pass.slots.append({i, &entry, known});
        if (edge.isReference())
            continue;
        // Hierarchy routes are recomputed when either end box or the right-angle setting changed,
        // or when the entry is new.
        if (!known || entry.rightAngle != m_input.rightAngle || !sameRect(entry.source, *from) ||
            !sameRect(entry.target, *to)) {
            const EdgeConnection route =
                EdgeLayout::connection(*from, *to, {.rightAngle = m_input.rightAngle});
            ++m_computedLastUpdate;
            // Obstacles change only when the route really differs, so arrows near a re-routed but
            // identical route keep their scores.
            if (!known || !(entry.route == route)) {
                if (known)
                    pass.changed.add(grownRoute(entry.route));
                pass.changed.add(grownRoute(route));
            }
            setRoute(entry, route, known);
            entry.source = *from;
            entry.target = *to;
            entry.rightAngle = m_input.rightAngle;
        }
        pass.hierarchyRoutes.append(entry.route);
    }
    // Edges that left no longer draw, nor stand in the way of arrows.
    for (auto it = m_routes.cbegin(); it != m_routes.cend(); ++it) {
        // Entries not stamped in this pass are leaving; `update` erases them later.
        if (it->generation == pass.generation || it->generation == 0)
            continue;
        if (it->paintedValid)
            m_changedArea |= it->painted.bounds;
        if (!it->reference)
            pass.changed.add(grownRoute(it->route));
    }
}

// Arrows: those with no control offset bow around the other boxes and the hierarchy edges; one is
// routed again only when its own boxes moved or an obstacle changed where its candidates run.
void EdgeRouteCache::routeArrows(Pass& pass) {
    QList<EdgeObstacleField::Candidate> candidates;
    struct Routed {
        CachedRoute* entry;
        bool known;
        EdgeConnection route;
        std::optional<EdgeConnection> alternative;
    };
    QList<Routed> routed;
    for (const Pass::Slot& slot : std::as_const(pass.slots)) {
        const ZarnEdge& edge = m_input.edges.at(slot.edgeIndex);
        if (!edge.isReference() || !slot.entry)
            continue;
        CachedRoute& entry = *slot.entry;
        const QRectF& source = *boxOf(edge.fromNodeId());
        const QRectF& target = *boxOf(edge.toNodeId());
        const QPointF offset(edge.controlOffsetX(), edge.controlOffsetY());
        // Only arrows with no control offset avoid obstacles, and only when the look allows it.
        const bool avoids = m_look.avoidObstacles && offset.x() == 0 && offset.y() == 0;
        const bool same = slot.known && entry.avoids == avoids && samePoint(entry.controlOffset, offset) &&
                          sameRect(entry.source, source) && sameRect(entry.target, target);
        // Skipped when its own inputs are unchanged and, for an avoiding arrow, no changed
        // obstacle lies within its candidates' reach.
        if (same && (!avoids || !pass.changed.meets(entry.reach)))
            continue;
        entry.avoids = avoids;
        entry.controlOffset = offset;
        entry.source = source;
        entry.target = target;
        ++m_computedLastUpdate;
        if (!avoids) {
            setRoute(entry,
                     EdgeLayout::connection(source, target, {.controlOffset = offset, .reference = true}),
                     slot.known);
            continue;
        }
        const ReferenceCandidates both = EdgeLayout::referenceCandidates(source, target, {});
        // Reach covers both candidates, so a later change near either one triggers re-routing.
        entry.reach = controlRect(both.preferred);
        // Only arrows with an alternative are scored; the others take the preferred route
        // directly.
        if (both.alternative) {
            entry.reach |= controlRect(*both.alternative);
            candidates.append({both.preferred, edge.fromNodeId(), edge.toNodeId()});
            candidates.append({*both.alternative, edge.fromNodeId(), edge.toNodeId()});
        }
        routed.append({&entry, slot.known, both.preferred, both.alternative});
    }
    if (!candidates.isEmpty()) {
        // Scored together, in one pass over the obstacles.
        const EdgeObstacleField field(pass.nodeBoxes, pass.hierarchyRoutes);
        const QList<qint64> scores = field.scores(candidates);
        qsizetype k = 0;
        for (Routed& each : routed) {
            if (!each.alternative)
                continue;
            // Candidates were appended in pairs in the order of `routed`, and `k` counts only
            // arrows with an alternative. The lower score wins and a tie keeps the preferred
            // route: scores 7 and 3 pick the alternative.
            if (scores[2 * k + 1] < scores[2 * k])
                each.route = *each.alternative;
            ++k;
        }
    }
    // Routes are stored only after scoring, because `setRoute` compares them with the cached
    // route.
    for (const Routed& each : routed)
        setRoute(*each.entry, each.route, each.known);
}

// Strokes: only routes that changed get a new path, head, pieces and bounds.
void EdgeRouteCache::updateStrokes(const Pass& pass) {
    const QList<Pass::Slot>& slots = pass.slots;
    // One painted edge per slot, in edge order.
    if (m_painted.size() != slots.size())
        m_painted.resize(slots.size());
    for (qsizetype s = 0; s < slots.size(); ++s) {
        const qsizetype index = slots[s].edgeIndex;
        const ZarnEdge& edge = m_input.edges.at(index);
        CachedRoute* entry = slots[s].entry;
        // A repeated edge id has no cache entry, so it is routed and built again each update and
        // always marked as changed.
        if (!entry) {
            const QRectF& from = *boxOf(edge.fromNodeId());
            const QRectF& to = *boxOf(edge.toNodeId());
            const EdgeConnection route =
                edge.isReference() ? EdgeLayout::connection(from, to,
                                                            {.controlOffset = QPointF(edge.controlOffsetX(),
                                                                                      edge.controlOffsetY()),
                                                             .reference = true})
                                   : EdgeLayout::connection(from, to, {.rightAngle = m_input.rightAngle});
            m_painted[s] = painted(index, edge, route);
            m_changedArea |= m_painted[s].bounds;
            continue;
        }
        // With labels on, every entry is rebuilt, because `painted` bounds depend on the label
        // text, which the entry does not track.
        if (!entry->paintedValid || m_look.labels) {
            entry->painted = painted(index, edge, entry->route);
            entry->paintedValid = true;
            m_changedArea |= entry->painted.bounds;
            m_painted[s] = entry->painted;
        } else if (m_painted[s].edgeIndex != index || !(m_painted[s].route == entry->route) ||
                   m_painted[s].head.isEmpty() != entry->painted.head.isEmpty()) {
            entry->painted.edgeIndex = index;
            m_painted[s] = entry->painted;
        }
    }
}

QRectF EdgeRouteCache::takeChangedArea() {
    // Updates first, so the area returned includes this update's changes.
    update();
    // Reset to empty so each change is reported once.
    return std::exchange(m_changedArea, QRectF());
}

QList<PaintedEdge>& EdgeRouteCache::edges() {
    // The returned list is changed in place by `prepareStroke` while painting.
    update();
    return m_painted;
}
