/*
 * Finds a free spot for a new child node and pushes overlapping nodes apart. Both functions work
 * on boxes built from node positions and LayoutGraph sizes, grown by the clearance on every side.
 * nextChildPosition scans up to candidateColumns columns right of the parent, trying rows fanned
 * out from a preferred y until a minimum-size probe hits no box. resolveOverlaps repeats pairwise
 * pushes along the axis of smaller overlap, then writes back only finite, changed positions.
 */
#include "utils/layout_utils.h"

#include "utils/layout_graph.h"
#include "utils/node_layout.h"

#include <QRectF>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Rectangles as edges; interiors must share area to overlap, touching edges do not.
struct Box {
    double left, top, right, bottom;

    // Example: x=10, y=20, size 100×40 gives {5, 15, 115, 65}.
    static Box grown(double x, double y, QSizeF size) {
        const double c = LayoutUtils::clearance;
        return {x - c, y - c, x + size.width() + c, y + size.height() + c};
    }
    bool overlaps(const Box& o) const {
        // Strict comparisons: two nodes exactly 2×clearance apart give touching boxes, which do
        // not count as overlapping.
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
};

// Rounding lets the seen list catch values that differ only by floating-point error.
double roundToThousandths(double value) {
    return std::round(value * 1000) / 1000;
}

// Rows around `base`: base, then base ± step, base ± 2 step, ... rounded to 1/1000, repeats skipped.
// Produced one at a time so that a free row near the base ends the search early.
class CandidateRows {
public:
    explicit CandidateRows(double base) : m_base(base) {}

    // Yields base, base+step, base−step, base+2·step, and so on, up to 1 + 2×rowStepsEachWay rows.
    // With base 100: 100, 182, 18, 264, −64. A repeated value, for example when the base is so
    // large that adding a step does not change it, is skipped without being returned.
    bool next(double& row) {
        while (m_step <= LayoutUtils::rowStepsEachWay) {
            double value;
            if (m_step == 0) {
                value = m_base;
                ++m_step;
            } else if (!m_downDone) {
                value = m_base + m_step * LayoutUtils::rowStep;
                m_downDone = true;
            } else {
                value = m_base - m_step * LayoutUtils::rowStep;
                m_downDone = false;
                ++m_step;
            }
            value = roundToThousandths(value);
            if (std::find(m_seen.begin(), m_seen.end(), value) != m_seen.end())
                continue;
            m_seen.push_back(value);
            row = value;
            return true;
        }
        return false;
    }

private:
    double m_base;
    int m_step = 0;
    bool m_downDone = false;
    std::vector<double> m_seen;
};

// The result moves b away from a along the axis with the smaller overlap; ties push vertically.
// Example: a {0,0,100,50}, b {90,40,190,90} overlap 10 by 10, and dy is 40, so the push is (0,
// 15).
QPointF repulsionOffset(const Box& a, const Box& b) {
    const double overlapWidth = std::min(a.right, b.right) - std::max(a.left, b.left);
    const double overlapHeight = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    const double dx = (b.left + b.right) / 2 - (a.left + a.right) / 2;
    const double dy = (b.top + b.bottom) / 2 - (a.top + a.bottom) / 2;
    if (overlapWidth >= overlapHeight)
        return {0, (dy >= 0 ? 1 : -1) * (overlapHeight + LayoutUtils::extraPush)};
    return {(dx >= 0 ? 1 : -1) * (overlapWidth + LayoutUtils::extraPush), 0};
}

} // namespace

QPointF LayoutUtils::nextChildPosition(const ZarnMap& map, const QString& parentId) {
    const LayoutGraph graph(map);
    const int parent = graph.indexOf(parentId);
    if (parent < 0)
        return {0, 0};
    const ZarnNode& p = graph.node(parent);
    const QSizeF parentSize = graph.size(parent);

    std::vector<Box> obstacles;
    obstacles.reserve(graph.count());
    for (int i = 0; i < graph.count(); ++i)
        obstacles.push_back(Box::grown(graph.node(i).positionX(), graph.node(i).positionY(), graph.size(i)));

    // With no children, centres a minimum-height node on the parent.
    double preferredY = p.positionY() + parentSize.height() / 2 - NodeLayout::minHeight / 2;
    const auto children = graph.childrenOf(parent);
    if (!children.empty()) {
        double lowest = -qInf();
        for (int child : children)
            lowest = std::max(lowest, graph.node(child).positionY() + graph.size(child).height());
        // Below the lowest existing child, even when siblings sit elsewhere.
        preferredY = lowest + siblingGap;
    }

    const double firstColumn = p.positionX() + parentSize.width() + horizontalGap;
    const QSizeF probeSize(NodeLayout::minWidth, NodeLayout::minHeight);
    for (int column = 0; column < candidateColumns; ++column) {
        const double x = firstColumn + column * columnStep;
        // Only obstacles reaching into this column can block a probe in it.
        const Box columnBox = Box::grown(x, -qInf(), QSizeF(probeSize.width(), qInf()));
        std::vector<Box> inColumn;
        for (const Box& box : obstacles) {
            if (box.left < columnBox.right && columnBox.left < box.right)
                inColumn.push_back(box);
        }
        CandidateRows rows(preferredY);
        for (double y; rows.next(y);) {
            const Box probe = Box::grown(x, y, probeSize);
            if (std::none_of(inColumn.begin(), inColumn.end(),
                             [&](const Box& b) { return probe.overlaps(b); }))
                return {finiteOr(x, 0), finiteOr(y, 0)};
        }
    }
    // Every probe blocked: just below the lowest node of the map.
    double lowest = p.positionY() + parentSize.height();
    for (const Box& box : obstacles)
        lowest = std::max(lowest, box.bottom);
    // Lowest includes the clearance of the obstacle boxes.
    return {finiteOr(firstColumn, 0), finiteOr(lowest + siblingGap, 0)};
}

ZarnMap LayoutUtils::resolveOverlaps(const ZarnMap& map, const QSet<QString>& movedIds) {
    const QList<ZarnNode>& nodes = map.nodes();
    const int n = int(nodes.size());
    if (n < 2)
        return map;
    const LayoutGraph graph(map);
    std::vector<double> x(n), y(n);
    std::vector<QSizeF> sizes(n);
    std::vector<bool> moved(n);
    for (int i = 0; i < n; ++i) {
        x[i] = nodes[i].positionX();
        y[i] = nodes[i].positionY();
        sizes[i] = graph.size(i);
        moved[i] = movedIds.contains(nodes[i].id());
    }

    // Positions change inside a pass, so later pairs in the same pass see the earlier pushes.
    for (int pass = 0; pass < overlapPasses; ++pass) {
        bool changed = false;
        for (int j = 0; j < n; ++j) {
            for (int k = j + 1; k < n; ++k) {
                if (moved[j] && moved[k])
                    continue; // the moved subtree keeps its own shape
                const Box a = Box::grown(x[j], y[j], sizes[j]);
                const Box b = Box::grown(x[k], y[k], sizes[k]);
                if (!a.overlaps(b))
                    continue;
                const QPointF push = repulsionOffset(a, b);
                // The unmoved node of a mixed pair always gives way; when neither is moved, the
                // later one in the list is pushed.
                if (moved[k]) {
                    x[j] -= push.x();
                    y[j] -= push.y();
                } else {
                    x[k] += push.x();
                    y[k] += push.y();
                }
                changed = true;
            }
        }
        if (!changed)
            break;
    }

    // Nodes whose position is unchanged keep their original entries.
    QList<ZarnNode> result = nodes;
    for (int i = 0; i < n; ++i) {
        const double nx = finiteOr(x[i], nodes[i].positionX());
        const double ny = finiteOr(y[i], nodes[i].positionY());
        if (nx != nodes[i].positionX() || ny != nodes[i].positionY())
            result[i] = nodes[i].copyWith({.positionX = nx, .positionY = ny});
    }
    return map.copyWith({.nodes = result});
}
