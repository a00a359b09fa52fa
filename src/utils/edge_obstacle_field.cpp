#include "utils/edge_obstacle_field.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

constexpr double growth = EdgeLayout::obstacleGrowth;
constexpr int firstHierarchySample = 3;
constexpr int lastHierarchySample = 15;
constexpr int squaresPerRoute = lastHierarchySample - firstHierarchySample + 1;
constexpr int samplesPerCandidate = EdgeLayout::scoreSampleCount;
// Grid cells: about as large as a node's reach, at most 4096 along a side, about one per sample.
constexpr double minCellSize = 256;
constexpr double maxGridSide = 4096;
// Beyond this a route's samples may overflow, or leave the box of its four points by rounding.
constexpr double moderateLimit = 1e150;

bool isFinite(const QRectF& r) {
    return std::isfinite(r.left()) && std::isfinite(r.top()) && std::isfinite(r.right()) &&
           std::isfinite(r.bottom());
}

QRectF grown(const QRectF& r) {
    return r.adjusted(-growth, -growth, growth, growth);
}

QRectF hierarchySquare(QPointF centre) {
    const double half = EdgeLayout::hierarchySampleSize / 2;
    return QRectF(centre.x() - half, centre.y() - half, EdgeLayout::hierarchySampleSize,
                  EdgeLayout::hierarchySampleSize);
}

QPointF hierarchySample(const EdgeConnection& route, int k) {
    return route.pointAt(k / 18.0);
}

// Every point that may cost anything against what lies within `extra` of the box x0…x1, y0…y1
// (in any order): the near distance plus slack for rounding, so culling never changes a score.
QRectF reachAround(double x0, double x1, double y0, double y1, double extra) {
    const double magnitude = std::max({std::abs(x0), std::abs(x1), std::abs(y0), std::abs(y1)});
    const double margin = extra + EdgeLayout::nearDistance + 1 + magnitude * 1e-9;
    return QRectF(QPointF(std::min(x0, x1) - margin, std::min(y0, y1) - margin),
                  QPointF(std::max(x0, x1) + margin, std::max(y0, y1) + margin));
}

// A route's points stay within the box of its four points, curve and polyline alike.
std::optional<QRectF> routeReach(const EdgeConnection& route) {
    const std::array<QPointF, 4> points{route.start(), route.control1(), route.control2(), route.end()};
    double x0 = points[0].x(), x1 = x0, y0 = points[0].y(), y1 = y0;
    for (const QPointF& p : points) {
        if (!(std::abs(p.x()) < moderateLimit && std::abs(p.y()) < moderateLimit))
            return std::nullopt;
        x0 = std::min(x0, p.x());
        x1 = std::max(x1, p.x());
        y0 = std::min(y0, p.y());
        y1 = std::max(y1, p.y());
    }
    return reachAround(x0, x1, y0, y1, EdgeLayout::hierarchySampleSize / 2 + growth);
}

std::optional<QRectF> nodeReach(const QRectF& box) {
    const QRectF g = grown(box);
    if (!isFinite(g))
        return std::nullopt;
    const QRectF reach = reachAround(g.left(), g.right(), g.top(), g.bottom(), 0);
    return isFinite(reach) ? std::optional(reach) : std::nullopt;
}

bool reaches(const QRectF& reach, QPointF p) {
    return p.x() >= reach.left() && p.x() <= reach.right() && p.y() >= reach.top() && p.y() <= reach.bottom();
}

// Working memory kept from one scoring to the next on the same thread: arrows are routed on every
// change, and memory handed back to the system costs a page fault per page when taken again.
struct ScoringBuffers {
    std::vector<QPointF> samples;
    std::vector<int> cells;
    std::vector<int> cellStart;
    std::vector<int> cellPoints;
    std::vector<int> fill;
};

ScoringBuffers& scoringBuffers() {
    thread_local ScoringBuffers buffers;
    return buffers;
}

// Uniform grid over the finite sample points, each point in exactly one cell.
class SampleGrid {
public:
    SampleGrid(const std::vector<QPointF>& points, ScoringBuffers& buffers)
        : m_cellStart(buffers.cellStart), m_cellPoints(buffers.cellPoints) {
        // Kept as four numbers: a QRectF would recompute its right edge from a rounded width.
        qsizetype count = 0;
        for (const QPointF& p : points) {
            if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
                continue;
            m_left = count == 0 ? p.x() : std::min(m_left, p.x());
            m_right = count == 0 ? p.x() : std::max(m_right, p.x());
            m_top = count == 0 ? p.y() : std::min(m_top, p.y());
            m_bottom = count == 0 ? p.y() : std::max(m_bottom, p.y());
            ++count;
        }
        if (count == 0)
            return; // finite obstacles cost nothing at points that are not finite
        const double width = m_right - m_left;
        const double height = m_bottom - m_top;
        if (std::isfinite(width) && std::isfinite(height)) {
            // Square roots taken apart: the product of the sides may not be representable.
            const double cellSize = std::max({std::sqrt(width) * std::sqrt(height) / std::sqrt(double(count)),
                                              std::max(width, height) / maxGridSide, minCellSize});
            m_cellsPerUnit = 1 / cellSize;
            m_columns = int(width * m_cellsPerUnit) + 1;
            m_rows = int(height * m_cellsPerUnit) + 1;
        } else {
            // The points span more than a double holds: one cell for all of them.
            m_columns = 1;
            m_rows = 1;
        }
        // Counting sort of the points by cell.
        m_cellStart.assign(size_t(m_columns) * m_rows + 1, 0);
        std::vector<int>& cells = buffers.cells;
        cells.assign(points.size(), -1);
        for (size_t i = 0; i < points.size(); ++i) {
            const QPointF& p = points[i];
            if (std::isfinite(p.x()) && std::isfinite(p.y())) {
                cells[i] = row(p.y()) * m_columns + column(p.x());
                ++m_cellStart[cells[i] + 1];
            }
        }
        for (size_t c = 1; c < m_cellStart.size(); ++c)
            m_cellStart[c] += m_cellStart[c - 1];
        m_cellPoints.resize(m_cellStart.back());
        std::vector<int>& fill = buffers.fill;
        fill.assign(m_cellStart.begin(), m_cellStart.end() - 1);
        for (size_t i = 0; i < points.size(); ++i) {
            if (cells[i] >= 0)
                m_cellPoints[fill[cells[i]]++] = int(i);
        }
    }

    // Calls `visit(point index)` for every finite point that may lie inside `reach`.
    template <typename Visit> void forEachNear(const QRectF& reach, Visit&& visit) const {
        if (m_columns == 0 || reach.right() < m_left || reach.left() > m_right || reach.bottom() < m_top ||
            reach.top() > m_bottom)
            return;
        const int column0 = column(reach.left()), column1 = column(reach.right());
        const int row0 = row(reach.top()), row1 = row(reach.bottom());
        for (int r = row0; r <= row1; ++r) {
            for (int c = column0; c <= column1; ++c) {
                const size_t cell = size_t(r) * m_columns + c;
                for (int k = m_cellStart[cell]; k < m_cellStart[cell + 1]; ++k)
                    visit(m_cellPoints[k]);
            }
        }
    }

private:
    // Clamped while still a double, so huge values cannot overflow the conversion; monotonic, so
    // a rectangle's cell range holds the cell of every point inside it.
    int column(double x) const {
        if (m_columns == 1)
            return 0;
        const double c = (x - m_left) * m_cellsPerUnit;
        return c >= 0 ? (c < m_columns ? int(c) : m_columns - 1) : 0;
    }
    int row(double y) const {
        if (m_rows == 1)
            return 0;
        const double r = (y - m_top) * m_cellsPerUnit;
        return r >= 0 ? (r < m_rows ? int(r) : m_rows - 1) : 0;
    }

    double m_left = 0;
    double m_top = 0;
    double m_right = 0;
    double m_bottom = 0;
    double m_cellsPerUnit = 1;
    int m_columns = 0;
    int m_rows = 0;
    std::vector<int>& m_cellStart; // cell c holds m_cellPoints[m_cellStart[c] … m_cellStart[c + 1])
    std::vector<int>& m_cellPoints;
};

} // namespace

EdgeObstacleField::EdgeObstacleField(const QList<NodeBox>& nodeBoxes,
                                     const QList<EdgeConnection>& hierarchyRoutes)
    : m_routes(hierarchyRoutes) {
    m_boxes.reserve(nodeBoxes.size());
    m_boxKeys.reserve(nodeBoxes.size());
    for (const NodeBox& node : nodeBoxes) {
        auto key = m_keys.constFind(node.id);
        if (key == m_keys.cend())
            key = m_keys.insert(node.id, int(m_keys.size()));
        m_boxes.append(node.box);
        m_boxKeys.append(*key);
    }
}

EdgeObstacleField::EdgeObstacleField(QHash<QString, int> keys, QList<QRectF> boxes, QList<int> boxKeys,
                                     QList<EdgeConnection> hierarchyRoutes)
    : m_keys(std::move(keys)), m_boxes(std::move(boxes)), m_boxKeys(std::move(boxKeys)),
      m_routes(std::move(hierarchyRoutes)) {}

EdgeObstacleField EdgeObstacleField::forMap(const EdgeRoutingInput& input) {
    QHash<QString, QRectF> boxes;
    QList<NodeBox> nodeBoxes;
    nodeBoxes.reserve(input.nodes.size());
    for (const ZarnNode& node : input.nodes) {
        const QRectF box = EdgeLayout::nodeBox(node, input);
        nodeBoxes.append({node.id(), box});
        if (!boxes.contains(node.id()))
            boxes.insert(node.id(), box);
    }
    QList<EdgeConnection> hierarchyRoutes;
    for (const ZarnEdge& edge : input.edges) {
        const auto from = boxes.constFind(edge.fromNodeId());
        const auto to = boxes.constFind(edge.toNodeId());
        if (edge.isReference() || from == boxes.cend() || to == boxes.cend())
            continue;
        hierarchyRoutes.append(EdgeLayout::connection(*from, *to, {.rightAngle = input.rightAngle}));
    }
    return EdgeObstacleField(nodeBoxes, hierarchyRoutes);
}

QList<qint64> EdgeObstacleField::scores(const QList<KeyedCandidate>& candidates) const {
    ScoringBuffers& buffers = scoringBuffers();
    std::vector<QPointF>& samples = buffers.samples;
    samples.clear();
    samples.reserve(size_t(candidates.size()) * samplesPerCandidate);
    for (const KeyedCandidate& candidate : candidates) {
        for (int i = 1; i <= samplesPerCandidate; ++i)
            samples.push_back(candidate.route.cubicPointAt(i / 18.0));
    }
    QList<qint64> totals(candidates.size(), 0);
    if (samples.empty())
        return totals;
    const SampleGrid grid(samples, buffers);

    // Obstacles that are not finite (damaged boxes) are looked at for every sample, the way a full
    // scan would; finite ones only for the samples near them, since farther ones cost nothing.
    const auto forEachSample = [&](const std::optional<QRectF>& reach, auto&& cost) {
        if (reach) {
            grid.forEachNear(*reach, [&](int s) {
                if (reaches(*reach, samples[s]))
                    cost(s);
            });
        } else {
            for (int s = 0; s < int(samples.size()); ++s)
                cost(s);
        }
    };
    for (qsizetype b = 0; b < m_boxes.size(); ++b) {
        const QRectF obstacle = grown(m_boxes[b]);
        const int key = m_boxKeys[b];
        forEachSample(nodeReach(m_boxes[b]), [&](int s) {
            const KeyedCandidate& candidate = candidates[s / samplesPerCandidate];
            if (key != candidate.fromKey && key != candidate.toKey)
                totals[s / samplesPerCandidate] += EdgeLayout::sampleCost(samples[s], obstacle);
        });
    }
    for (int r = 0; r < int(m_routes.size()); ++r) {
        const std::optional<QRectF> reach = routeReach(m_routes[r]);
        // From its centre, a square reaches no further than half its grown side plus the near
        // distance; the slack covers rounding. Without a reach the exact path is taken.
        const double magnitude = reach ? std::max({std::abs(reach->left()), std::abs(reach->right()),
                                                   std::abs(reach->top()), std::abs(reach->bottom())})
                                       : 0;
        const double limit = reach ? EdgeLayout::hierarchySampleSize / 2 + growth + EdgeLayout::nearDistance +
                                         1 + magnitude * 1e-9
                                   : std::numeric_limits<double>::infinity();
        // The route's square centres, worked out when the first sample comes near: most routes have none.
        std::array<QPointF, squaresPerRoute> squares;
        bool squaresReady = false;
        forEachSample(reach, [&](int s) {
            const QPointF sample = samples[s];
            if (!squaresReady) {
                for (int k = 0; k < squaresPerRoute; ++k)
                    squares[k] = hierarchySample(m_routes[r], firstHierarchySample + k);
                squaresReady = true;
            }
            qint64 cost = 0;
            for (const QPointF& square : squares) {
                if (std::abs(sample.x() - square.x()) > limit || std::abs(sample.y() - square.y()) > limit)
                    continue;
                cost += EdgeLayout::sampleCost(sample, grown(hierarchySquare(square)));
            }
            totals[s / samplesPerCandidate] += cost;
        });
    }
    return totals;
}

QList<qint64> EdgeObstacleField::scores(const QList<Candidate>& candidates) const {
    QList<KeyedCandidate> keyed;
    keyed.reserve(candidates.size());
    for (const Candidate& candidate : candidates)
        keyed.append({candidate.route, keyOf(candidate.fromNodeId), keyOf(candidate.toNodeId)});
    return scores(keyed);
}

QList<QRectF> EdgeObstacleField::obstaclesFor(const QString& fromNodeId, const QString& toNodeId) const {
    const int skip1 = keyOf(fromNodeId);
    const int skip2 = keyOf(toNodeId);
    QList<QRectF> obstacles;
    obstacles.reserve(m_boxes.size() + m_routes.size() * squaresPerRoute);
    for (qsizetype i = 0; i < m_boxes.size(); ++i) {
        if (m_boxKeys[i] != skip1 && m_boxKeys[i] != skip2)
            obstacles.append(m_boxes[i]);
    }
    for (const EdgeConnection& route : m_routes) {
        for (int k = firstHierarchySample; k <= lastHierarchySample; ++k)
            obstacles.append(hierarchySquare(hierarchySample(route, k)));
    }
    return obstacles;
}

EdgeConnection EdgeObstacleField::referenceRoute(const QRectF& source, const QRectF& target,
                                                 const QString& fromNodeId, const QString& toNodeId) const {
    const ReferenceCandidates candidates = EdgeLayout::referenceCandidates(source, target, {});
    if (!candidates.alternative)
        return candidates.preferred;
    const int from = keyOf(fromNodeId);
    const int to = keyOf(toNodeId);
    const QList<qint64> both =
        scores(QList<KeyedCandidate>{{candidates.preferred, from, to}, {*candidates.alternative, from, to}});
    return both[1] < both[0] ? *candidates.alternative : candidates.preferred;
}
