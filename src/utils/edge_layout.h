#pragma once

#include "models/zarn_edge.h"
#include "models/zarn_node.h"
#include "utils/edge_connection.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

// Where a route touches a box: a point on its outline and the outward normal of that side.
struct EdgeAnchor {
    QPointF point;
    QPointF normal;
};

struct EdgeRouteOptions {
    // The user's displacement of a reference arrow's bend; hierarchy and right-angle routes ignore it.
    QPointF controlOffset;
    // Rectangles a reference arrow should keep clear of (scored by a plain scan of the list).
    QList<QRectF> obstacles;
    bool reference = false;
    // Three-segment orthogonal connector; wins over `reference`.
    bool rightAngle = false;
};

// The edges of one displayed map, as the canvas and the exports see them.
struct EdgeRoutingInput {
    QList<ZarnNode> nodes;                    // displayed nodes
    QList<ZarnEdge> edges;                    // displayed edges, routed in this order
    QHash<QString, QSizeF> sizes;             // node id -> size; missing ids count as 188 x 76
    QHash<QString, QPointF> displayPositions; // node id -> shown position when it differs from the stored one
    QPointF sceneOffset;                      // subtracted from every position
    bool rightAngle = false;                  // hierarchy edges only; reference arrows stay curved
    bool avoidObstacles = true;               // reference arrows with no control offset bow around the rest
};

// The two ways a reference arrow may go; the alternative wins only when it scores strictly lower.
struct ReferenceCandidates {
    EdgeConnection preferred;
    std::optional<EdgeConnection> alternative; // none when the control offset picks the side
};

struct RoutedEdge {
    qsizetype edgeIndex = -1; // index into EdgeRoutingInput::edges
    EdgeConnection route;
};

// Pure geometry of edges between node boxes.
class EdgeLayout {
public:
    static constexpr double defaultNodeWidth = 188;
    static constexpr double defaultNodeHeight = 76;

    // The route of one edge from the source box to the target box.
    static EdgeConnection connection(const QRectF& source, const QRectF& target,
                                     const EdgeRouteOptions& options = {});
    // A reference route whose candidates are compared by `score` (the alternative must score
    // strictly lower). `connection` calls this with a scan of its obstacle list.
    static EdgeConnection referenceConnection(const QRectF& source, const QRectF& target,
                                              QPointF controlOffset,
                                              const std::function<qint64(const EdgeConnection&)>& score);

    // The bowed curves on either side, or the side loops on the right and the left.
    static ReferenceCandidates referenceCandidates(const QRectF& source, const QRectF& target,
                                                   QPointF controlOffset);

    // Routes every displayed edge whose two nodes are displayed, in edge order. Reference arrows
    // without a control offset are scored against the reference-arrow obstacles (see
    // EdgeObstacleField) when `avoidObstacles` is set.
    static QList<RoutedEdge> routeEdges(const EdgeRoutingInput& input);

    // A node's box in the input's coordinates: display or stored position minus the scene offset,
    // size from the table (188 x 76 when missing).
    static QRectF nodeBox(const ZarnNode& node, const EdgeRoutingInput& input);

    // Building blocks, public for the painter and for tests.
    static EdgeAnchor anchorOnRect(const QRectF& rect, QPointF toward);
    static bool shouldUseSideLoop(const QRectF& source, const QRectF& target);
    // Score of a candidate against plain obstacle rectangles (lower is better).
    static qint64 referenceScore(const EdgeConnection& candidate, const QList<QRectF>& obstacles);
    // Cost of one sample point against one obstacle already grown by the scoring margin.
    static int sampleCost(QPointF sample, const QRectF& grownObstacle) {
        const double x = sample.x();
        const double y = sample.y();
        const double left = grownObstacle.left();
        const double top = grownObstacle.top();
        const double right = grownObstacle.right();
        const double bottom = grownObstacle.bottom();
        if (x >= left && x < right && y >= top && y < bottom)
            return insidePenalty;
        // Nearest point of the outline; std::min/max rather than clamp, which asserts left <= right.
        const double dx = x - std::min(std::max(x, left), right);
        const double dy = y - std::min(std::max(y, top), bottom);
        const double squared = dx * dx + dy * dy;
        // The square root is monotonic and exact at 34^2: skipping it here changes no cost.
        if (!(squared < nearDistance * nearDistance))
            return 0;
        const double distance = std::sqrt(squared);
        return distance < nearDistance ? int(std::lround(nearDistance - distance)) : 0;
    }

    static constexpr int scoreSampleCount = 17;  // samples at t = i / 18, i = 1 … 17
    static constexpr double obstacleGrowth = 12; // each obstacle grows by this on every side
    static constexpr int insidePenalty = 100;
    static constexpr double nearDistance = 34;        // closer samples cost 34 - distance
    static constexpr double hierarchySampleSize = 22; // squares along hierarchy edges, as obstacles
};
