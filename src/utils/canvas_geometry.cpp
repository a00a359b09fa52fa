/*
 * Computes canvas geometry from node lists, size and position hashes, and a scale-plus-translation
 * view: content and scene bounds, spread-out stage positions, fitted, centred, gliding and zoomed
 * views, hit tests and the re-parenting check. Every lookup falls back the same way: a display
 * position overrides the stored one, and a missing size becomes the default node size. Rectangles
 * with non-finite or huge coordinates are left out of bounds, and a zero or non-finite view scale
 * is read as 1 wherever the view is inverted.
 */
#include "utils/canvas_geometry.h"

#include "models/map_index.h"

#include <algorithm>
#include <cmath>

namespace {

// Coordinates beyond this are damage, not layout: they would swamp the view and the painter.
constexpr double kLargestUsableCoordinate = 1e9;

// A rectangle counts only when all four edges are finite and within ±1e9, so a NaN or infinite
// edge excludes it.
bool isUsable(const QRectF& rect) {
    for (double v : {rect.left(), rect.top(), rect.right(), rect.bottom()}) {
        if (!std::isfinite(v) || std::abs(v) > kLargestUsableCoordinate)
            return false;
    }
    return true;
}

} // namespace

bool CanvasViewMatrix::isFinite() const {
    return std::isfinite(scale) && std::isfinite(translation.x()) && std::isfinite(translation.y());
}

// A damaged translation is taken as the origin and a damaged scale as 1; with scale 2 and
// translation (10, 20), viewport (30, 60) maps back to (10, 20).
QPointF CanvasViewMatrix::inverted(QPointF viewport) const {
    const double s = CanvasGeometry::safeScale(*this);
    const QPointF t = isFinite() ? translation : QPointF();
    return (viewport - t) / s;
}

QPointF CanvasGeometry::positionOf(const ZarnNode& node, const Positions* display) {
    if (display) {
        const auto found = display->constFind(node.id());
        if (found != display->constEnd())
            return *found;
    }
    return {node.positionX(), node.positionY()};
}

QRectF CanvasGeometry::contentBounds(const QList<ZarnNode>& nodes, const Sizes& sizes,
                                     const Positions* display, bool includePadding) {
    // The extremes start from the first usable rectangle, not from zero, so content lying wholly
    // away from the origin is not stretched to include it.
    double left = 0, top = 0, right = 0, bottom = 0;
    bool any = false;
    for (const ZarnNode& node : nodes) {
        const QRectF rect = nodeRect(node, sizes, display);
        if (!isUsable(rect))
            continue;
        if (!any) {
            left = rect.left(), top = rect.top(), right = rect.right(), bottom = rect.bottom();
            any = true;
            continue;
        }
        left = std::min(left, rect.left());
        top = std::min(top, rect.top());
        right = std::max(right, rect.right());
        bottom = std::max(bottom, rect.bottom());
    }
    // With no usable node the result is one default node centred on the origin, (-94, -38) to (94,
    // 38), returned without padding.
    if (!any)
        return {-defaultNodeWidth / 2, -defaultNodeHeight / 2, defaultNodeWidth, defaultNodeHeight};
    QRectF bounds(QPointF(left, top), QPointF(right, bottom));
    if (includePadding)
        bounds.adjust(-contentPaddingX, -contentPaddingY, contentPaddingX, contentPaddingY);
    return bounds;
}

QRectF CanvasGeometry::sceneRect(const QList<ZarnNode>& nodes, const Sizes& sizes, const Positions* display) {
    // The padded content plus margin is united with the fixed extent, so the scene never shrinks
    // below ±100000 and grows only where content reaches past it.
    if (nodes.isEmpty())
        return fixedExtent();
    const QRectF content =
        contentBounds(nodes, sizes, display).adjusted(-sceneMargin, -sceneMargin, sceneMargin, sceneMargin);
    return fixedExtent().united(content);
}

CanvasGeometry::Positions CanvasGeometry::displayPositions(const QList<ZarnNode>& nodes,
                                                           const Sizes& baseSizes, const Sizes& displaySizes,
                                                           bool stageMode, double stageFontScale) {
    Positions positions;
    // Empty unless stage mode is on with a scale above 1; the negated comparison also sends a NaN
    // scale to the empty case.
    if (!stageMode || !(stageFontScale > 1) || nodes.isEmpty())
        return positions;
    const QPointF centre = contentBounds(nodes, baseSizes, nullptr, false).center();
    const double factor = stageSpreadFactor(stageFontScale);
    positions.reserve(nodes.size());
    for (const ZarnNode& node : nodes) {
        const QSizeF base = sizeOf(baseSizes, node.id());
        const QSizeF shown = sizeOf(displaySizes, node.id());
        const QPointF baseCentre =
            QPointF(node.positionX(), node.positionY()) + QPointF(base.width(), base.height()) / 2;
        // At font scale 2 the spread factor is 1.5, so a node whose centre lies 100 units right of
        // the content centre ends up 150 units right.
        const QPointF newCentre = centre + (baseCentre - centre) * factor;
        // The enlarged display size is centred on the new centre, so a node grows equally in every
        // direction.
        positions.insert(node.id(), newCentre - QPointF(shown.width(), shown.height()) / 2);
    }
    resolveStageOverlaps(nodes, displaySizes, positions);
    return positions;
}

void CanvasGeometry::resolveStageOverlaps(const QList<ZarnNode>& nodes, const Sizes& displaySizes,
                                          Positions& positions) {
    const qsizetype count = nodes.size();
    // Work on plain arrays: the pairs loop is quadratic and runs up to 120 times.
    QList<QPointF> at(count);
    QList<QSizeF> size(count);
    for (qsizetype i = 0; i < count; ++i) {
        at[i] = positionOf(nodes[i], &positions);
        size[i] = sizeOf(displaySizes, nodes[i].id());
    }
    const double m = stageOverlapMargin;
    // Positions are updated in place, so later pairs in a pass see earlier pushes; the passes stop
    // early once one finds no overlap.
    for (int pass = 0; pass < stageOverlapPasses; ++pass) {
        bool moved = false;
        for (qsizetype i = 0; i < count; ++i) {
            for (qsizetype j = i + 1; j < count; ++j) {
                const QRectF a = QRectF(at[i], size[i]).adjusted(-m, -m, m, m);
                const QRectF b = QRectF(at[j], size[j]).adjusted(-m, -m, m, m);
                const double left = std::max(a.left(), b.left());
                const double right = std::min(a.right(), b.right());
                const double top = std::max(a.top(), b.top());
                const double bottom = std::min(a.bottom(), b.bottom());
                if (!(left < right) || !(top < bottom))
                    continue;
                QPointF d = b.center() - a.center();
                const double length = std::hypot(d.x(), d.y());
                // Coincident centres have no direction, so node j is pushed right or down and node
                // i the opposite way.
                d = length > 0 ? d / length : QPointF(1, 0);
                QPointF push;
                // The push runs along the axis of smaller overlap, by that overlap plus 1 so the
                // pair clears it: a 10-wide, 30-tall overlap moves each node 5.5 units sideways.
                if (right - left >= bottom - top)
                    push = {0, (bottom - top + 1) * (d.y() >= 0 ? 1 : -1)};
                else
                    push = {(right - left + 1) * (d.x() >= 0 ? 1 : -1), 0};
                at[i] -= push / 2;
                at[j] += push / 2;
                moved = true;
            }
        }
        if (!moved)
            break;
    }
    for (qsizetype i = 0; i < count; ++i)
        positions.insert(nodes[i].id(), at[i]);
}

CanvasViewMatrix CanvasGeometry::resetView(QSizeF viewport, const QRectF& bounds) {
    const double w = viewport.width();
    const double h = viewport.height();
    // An empty viewport, empty or inverted bounds, or unusable coordinates give the identity view,
    // so no division by zero can occur.
    if (!(w > 0) || !(h > 0) || !(bounds.width() > 0) || !(bounds.height() > 0) || !isUsable(bounds))
        return {};
    const double cw = bounds.width();
    const double ch = bounds.height();
    // Fits the tighter axis with 18% left free, capped at 1.25: a 1000 x 800 viewport and 500 x
    // 400 bounds give 1.64, capped to 1.25, with translation (187.5, 150).
    const double s = std::min(std::min(w / cw, h / ch) * resetFillFactor, resetMaxScale);
    return {s, QPointF((w - cw * s) / 2 - bounds.left() * s, (h - ch * s) / 2 - bounds.top() * s)};
}

CanvasViewMatrix CanvasGeometry::centredOn(QSizeF viewport, QPointF point, double scale,
                                           double keyboardInset) {
    const double h = viewport.height();
    // The inset is clamped to the viewport height and the usable height kept at least 1: an
    // 800-tall viewport with a 300 inset puts the point at y = 250.
    const double usable = std::max(1.0, h - std::clamp(keyboardInset, 0.0, std::max(0.0, h)));
    return {scale, QPointF(viewport.width() / 2 - point.x() * scale, usable / 2 - point.y() * scale)};
}

CanvasViewMatrix CanvasGeometry::viewBetween(const CanvasViewMatrix& from, const CanvasViewMatrix& to,
                                             QSizeF viewport, double t) {
    const QPointF middle(viewport.width() / 2, viewport.height() / 2);
    const double s0 = safeScale(from);
    const double s1 = safeScale(to);
    // The scale changes geometrically: from 1 to 4, t = 0.5 gives 2 rather than 2.5. Safe scales
    // keep the ratio from going NaN.
    const double scale = s0 * std::pow(s1 / s0, t);
    const QPointF p0 = from.inverted(middle);
    const QPointF p1 = to.inverted(middle);
    const QPointF focus = p0 + (p1 - p0) * t;
    return {scale, middle - focus * scale};
}

CanvasViewMatrix CanvasGeometry::zoomedAbout(const CanvasViewMatrix& view, QPointF viewportPoint,
                                             double factor, double minScale, double maxScale) {
    if (!std::isfinite(factor) || !(factor > 0))
        return view;
    const QPointF anchor = view.inverted(viewportPoint);
    // A view already beyond a limit (a fitted huge map) is a limit of its own: zooming out never
    // enlarges, zooming in never shrinks.
    const double current = safeScale(view);
    // The limits widen to include the current scale: at 0.05 with limits 0.2 to 2.8, factor 2
    // gives 0.1, while factor 0.5 gives 0.025, clamped back to 0.05.
    const double scale =
        std::clamp(current * factor, std::min(minScale, current), std::max(maxScale, current));
    return {scale, viewportPoint - anchor * scale};
}

double CanvasGeometry::safeScale(const CanvasViewMatrix& view) {
    return std::isfinite(view.scale) && view.scale > 0 ? view.scale : 1.0;
}

bool CanvasGeometry::contentIntersectsViewport(const CanvasViewMatrix& view, QSizeF viewport,
                                               const QRectF& content) {
    if (!(viewport.width() > 0) || !(viewport.height() > 0))
        return true;
    const QRectF grown =
        content.adjusted(-visibilityMargin, -visibilityMargin, visibilityMargin, visibilityMargin);
    const QPointF topLeft = view.inverted({0, 0});
    const QPointF bottomRight = view.inverted({viewport.width(), viewport.height()});
    const double overlapX = std::min(grown.right(), bottomRight.x()) - std::max(grown.left(), topLeft.x());
    const double overlapY = std::min(grown.bottom(), bottomRight.y()) - std::max(grown.top(), topLeft.y());
    return overlapX > 0 && overlapY > 0;
}

std::optional<QString> CanvasGeometry::nodeAt(const QList<ZarnNode>& nodes, const Sizes& sizes,
                                              const Positions* display, QPointF p) {
    // Walking from the end makes later nodes count as on top; half-open edges give a shared border
    // to only one of two touching nodes.
    for (qsizetype i = nodes.size() - 1; i >= 0; --i) {
        const QRectF r = nodeRect(nodes[i], sizes, display);
        if (r.left() <= p.x() && p.x() < r.right() && r.top() <= p.y() && p.y() < r.bottom())
            return nodes[i].id();
    }
    return std::nullopt;
}

bool CanvasGeometry::isEmptyCanvasPosition(const QList<ZarnNode>& nodes, const Sizes& sizes, QPointF p) {
    for (const ZarnNode& node : nodes) {
        const QRectF r = nodeRect(node, sizes);
        if (r.left() <= p.x() && p.x() <= r.right() && r.top() <= p.y() && p.y() <= r.bottom())
            return false;
    }
    return true;
}

std::optional<QString> CanvasGeometry::catchingNodeAt(const QList<ZarnNode>& nodes, const Sizes& sizes,
                                                      const Positions* display, QPointF p,
                                                      const QSet<QString>& excluded) {
    const double m = dropCatchMargin;
    // Each rectangle is grown by the catch margin on every side, so a point just beside a node
    // still hits it.
    for (qsizetype i = nodes.size() - 1; i >= 0; --i) {
        if (excluded.contains(nodes[i].id()))
            continue;
        const QRectF r = nodeRect(nodes[i], sizes, display);
        if (r.left() - m <= p.x() && p.x() < r.right() + m && r.top() - m <= p.y() && p.y() < r.bottom() + m)
            return nodes[i].id();
    }
    return std::nullopt;
}

QSet<QString> CanvasGeometry::subtreeIds(const ZarnMap& map, const QString& nodeId) {
    QSet<QString> result{nodeId};
    const std::shared_ptr<const MapIndex> index = MapIndex::of(map);
    if (const int i = index->indexOf(nodeId); i >= 0) {
        for (const int k : index->subtreeOf(i))
            result.insert(index->node(k).id());
    }
    return result;
}

bool CanvasGeometry::canLinkNodeToParent(const ZarnMap& map, const QString& childId,
                                         const QString& parentId) {
    const ZarnNode* child = map.findNode(childId);
    if (!child || !map.findNode(parentId))
        return false;
    // Rejects the root as child, a node as its own parent, the current parent again, and any
    // parent inside the child's subtree, which would form a cycle.
    if (childId == map.rootNodeId() || childId == parentId)
        return false;
    if (child->parentId() && *child->parentId() == parentId)
        return false;
    return !subtreeIds(map, childId).contains(parentId);
}

CanvasGeometry::NodeIndex CanvasGeometry::indexNodes(const ZarnMap& map) {
    return MapIndex::of(map);
}

bool CanvasGeometry::addChildButtonShouldBeOnLeft(const NodeIndex& index, const QString& rootId,
                                                  const ZarnNode& node, const Sizes& sizes) {
    if (!node.parentId() || node.id() == rootId)
        return false;
    const ZarnNode* root = index->find(rootId);
    if (!root)
        return false;
    const auto centreX = [&](const ZarnNode& n) { return n.positionX() + sizeOf(sizes, n.id()).width() / 2; };
    const double cx = centreX(node);
    const double rx = centreX(*root);
    // Centres more than 1 unit apart decide by the root's side; a node aligned with the root
    // follows its parent's side, or stays right if the parent is missing.
    if (std::abs(cx - rx) > 1)
        return cx < rx;
    const ZarnNode* parent = index->find(*node.parentId());
    return parent && cx < centreX(*parent);
}

QSizeF CanvasGeometry::resizedSize(QSizeF current, QPointF delta, double scale) {
    // Screen deltas become map units by dividing by the scale: at scale 2 a 40-unit drag widens a
    // 200-wide node to 220, kept within 132 to 560.
    const double s = scale == 0 || !std::isfinite(scale) ? 1.0 : scale;
    return {std::clamp(current.width() + delta.x() / s, minResizeWidth, maxResizeWidth),
            std::clamp(current.height() + delta.y() / s, minResizeHeight, maxResizeHeight)};
}
