#include "utils/edge_obstacle_field.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double growth = EdgeLayout::obstacleGrowth;
constexpr int firstHierarchySample = 3;
constexpr int lastHierarchySample = 15;
// Cells per indexed item, roughly; and the most cells one item may cover before it is checked
// against every sample instead.
constexpr double cellsPerItem = 2;
constexpr qsizetype maxCellsPerItem = 64;
constexpr double maxGridSide = 4096;
// Squares along a long edge are split into several items so that each stays local.
constexpr double maxItemReach = 400;

bool isFinite(const QRectF& r) {
    return std::isfinite(r.left()) && std::isfinite(r.top()) && std::isfinite(r.right()) &&
           std::isfinite(r.bottom());
}

QRectF grown(const QRectF& r) {
    return r.adjusted(-growth, -growth, growth, growth);
}

// Every point that can cost anything against `grownRect` lies inside this rectangle. The extra
// slack covers rounding in the distance computation, so culling never changes a score.
QRectF reachOf(const QRectF& grownRect) {
    const double magnitude = std::max({std::abs(grownRect.left()), std::abs(grownRect.right()),
                                       std::abs(grownRect.top()), std::abs(grownRect.bottom())});
    const double margin = EdgeLayout::nearDistance + 1 + magnitude * 1e-9;
    return QRectF(QPointF(std::min(grownRect.left(), grownRect.right()) - margin,
                          std::min(grownRect.top(), grownRect.bottom()) - margin),
                  QPointF(std::max(grownRect.left(), grownRect.right()) + margin,
                          std::max(grownRect.top(), grownRect.bottom()) + margin));
}

QRectF unite(const QRectF& a, const QRectF& b) {
    return QRectF(QPointF(std::min(a.left(), b.left()), std::min(a.top(), b.top())),
                  QPointF(std::max(a.right(), b.right()), std::max(a.bottom(), b.bottom())));
}

bool reaches(const QRectF& reach, QPointF p) {
    return p.x() >= reach.left() && p.x() <= reach.right() && p.y() >= reach.top() && p.y() <= reach.bottom();
}

QRectF hierarchySquare(QPointF centre) {
    const double half = EdgeLayout::hierarchySampleSize / 2;
    return QRectF(centre.x() - half, centre.y() - half, EdgeLayout::hierarchySampleSize,
                  EdgeLayout::hierarchySampleSize);
}

} // namespace

EdgeObstacleField::EdgeObstacleField(const QList<NodeBox>& nodeBoxes,
                                     const QList<EdgeConnection>& hierarchyRoutes)
    : m_nodeBoxes(nodeBoxes) {
    const qsizetype squares = hierarchyRoutes.size() * (lastHierarchySample - firstHierarchySample + 1);
    m_rects.reserve(nodeBoxes.size() + squares);
    m_grownRects.reserve(nodeBoxes.size() + squares);
    m_items.reserve(nodeBoxes.size() + hierarchyRoutes.size());
    m_keys.reserve(nodeBoxes.size());
    for (const NodeBox& node : nodeBoxes) {
        auto key = m_keys.constFind(node.id);
        if (key == m_keys.cend())
            key = m_keys.insert(node.id, int(m_keys.size()));
        const int nodeKey = *key;
        m_rects.push_back(node.box);
        m_grownRects.push_back(grown(node.box));
        const bool bounded = isFinite(m_grownRects.back());
        m_items.push_back({bounded ? reachOf(m_grownRects.back()) : QRectF(), bounded,
                           int(m_rects.size() - 1), 1, nodeKey});
    }
    for (const EdgeConnection& route : hierarchyRoutes)
        addSquares(route);
    buildGrid();
}

void EdgeObstacleField::addSquares(const EdgeConnection& route) {
    Item item;
    for (int k = firstHierarchySample; k <= lastHierarchySample; ++k) {
        const int index = int(m_rects.size());
        m_rects.push_back(hierarchySquare(route.pointAt(k / 18.0)));
        m_grownRects.push_back(grown(m_rects.back()));
        const QRectF& grownRect = m_grownRects.back();
        if (!isFinite(grownRect)) {
            m_items.push_back({{}, false, index, 1, -1});
            continue;
        }
        const QRectF reach = reachOf(grownRect);
        if (item.rectCount > 0) {
            const QRectF joined = unite(item.reach, reach);
            if (joined.width() <= maxItemReach && joined.height() <= maxItemReach) {
                item.reach = joined;
                ++item.rectCount;
                continue;
            }
            m_items.push_back(item);
        }
        item = {reach, true, index, 1, -1};
    }
    if (item.rectCount > 0)
        m_items.push_back(item);
}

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

void EdgeObstacleField::buildGrid() {
    std::vector<int> indexed;
    indexed.reserve(m_items.size());
    QRectF bounds;
    for (int i = 0; i < int(m_items.size()); ++i) {
        const QRectF& reach = m_items[i].reach;
        if (!m_items[i].bounded || !isFinite(reach)) {
            m_unindexed.push_back(i);
            continue;
        }
        bounds = indexed.empty() ? reach : unite(bounds, reach);
        indexed.push_back(i);
    }
    if (indexed.empty())
        return;
    const double width = bounds.width();
    const double height = bounds.height();
    if (!std::isfinite(width) || !std::isfinite(height)) {
        m_unindexed.insert(m_unindexed.end(), indexed.begin(), indexed.end());
        std::sort(m_unindexed.begin(), m_unindexed.end());
        return;
    }
    // sqrt of each side separately: their product may not be representable.
    const double cellSize =
        std::max({std::sqrt(width) * std::sqrt(height) / std::sqrt(cellsPerItem * indexed.size()),
                  std::max(width, height) / maxGridSide, 1.0});
    m_originX = bounds.left();
    m_originY = bounds.top();
    m_cellSize = cellSize;
    m_columns = int(std::floor(width / cellSize)) + 1;
    m_rows = int(std::floor(height / cellSize)) + 1;

    // Counting sort of (cell, item) pairs: one pass to count, one to fill.
    struct Span {
        int column0, column1, row0, row1;
    };
    std::vector<Span> spans(m_items.size());
    m_cellStart.assign(size_t(m_columns) * m_rows + 1, 0);
    std::vector<int> kept;
    kept.reserve(indexed.size());
    for (int i : indexed) {
        const QRectF& reach = m_items[i].reach;
        const Span span{column(reach.left()), column(reach.right()), row(reach.top()), row(reach.bottom())};
        if (qsizetype(span.column1 - span.column0 + 1) * (span.row1 - span.row0 + 1) > maxCellsPerItem) {
            m_unindexed.push_back(i);
            continue;
        }
        spans[i] = span;
        kept.push_back(i);
        for (int r = span.row0; r <= span.row1; ++r)
            for (int c = span.column0; c <= span.column1; ++c)
                ++m_cellStart[size_t(r) * m_columns + c + 1];
    }
    std::sort(m_unindexed.begin(), m_unindexed.end());
    for (size_t c = 1; c < m_cellStart.size(); ++c)
        m_cellStart[c] += m_cellStart[c - 1];
    m_cellItems.resize(m_cellStart.back());
    std::vector<int> fill(m_cellStart.begin(), m_cellStart.end() - 1);
    for (int i : kept) {
        const Span& span = spans[i];
        for (int r = span.row0; r <= span.row1; ++r)
            for (int c = span.column0; c <= span.column1; ++c)
                m_cellItems[fill[size_t(r) * m_columns + c]++] = i;
    }
}

int EdgeObstacleField::column(double x) const {
    // Clamped while still a double: huge or infinite values must not overflow the conversion.
    const double c = std::floor((x - m_originX) / m_cellSize);
    return c >= 0 ? int(std::min(c, double(m_columns - 1))) : 0;
}

int EdgeObstacleField::row(double y) const {
    const double r = std::floor((y - m_originY) / m_cellSize);
    return r >= 0 ? int(std::min(r, double(m_rows - 1))) : 0;
}

int EdgeObstacleField::keyOf(const QString& id) const {
    return m_keys.value(id, -2);
}

void EdgeObstacleField::scoreItem(const Item& item, QPointF sample, int skipKey1, int skipKey2,
                                  qint64& total) const {
    if (item.nodeKey >= 0 && (item.nodeKey == skipKey1 || item.nodeKey == skipKey2))
        return;
    if (item.bounded && !reaches(item.reach, sample))
        return;
    for (int r = item.firstRect; r < item.firstRect + item.rectCount; ++r)
        total += EdgeLayout::sampleCost(sample, m_grownRects[r]);
}

qint64 EdgeObstacleField::score(const EdgeConnection& candidate, const QString& fromNodeId,
                                const QString& toNodeId) const {
    const int skip1 = keyOf(fromNodeId);
    const int skip2 = keyOf(toNodeId);
    qint64 total = 0;
    for (int i = 1; i <= EdgeLayout::scoreSampleCount; ++i) {
        const QPointF sample = candidate.cubicPointAt(i / 18.0);
        for (int item : m_unindexed)
            scoreItem(m_items[item], sample, skip1, skip2, total);
        // Points that are not finite cost nothing against finite obstacles.
        if (m_columns == 0 || !std::isfinite(sample.x()) || !std::isfinite(sample.y()))
            continue;
        const size_t cell = size_t(row(sample.y())) * m_columns + column(sample.x());
        for (int k = m_cellStart[cell]; k < m_cellStart[cell + 1]; ++k)
            scoreItem(m_items[m_cellItems[k]], sample, skip1, skip2, total);
    }
    return total;
}

QList<QRectF> EdgeObstacleField::obstaclesFor(const QString& fromNodeId, const QString& toNodeId) const {
    QList<QRectF> obstacles;
    obstacles.reserve(qsizetype(m_rects.size()));
    for (const NodeBox& node : m_nodeBoxes) {
        if (node.id != fromNodeId && node.id != toNodeId)
            obstacles.append(node.box);
    }
    for (size_t r = m_nodeBoxes.size(); r < m_rects.size(); ++r)
        obstacles.append(m_rects[r]);
    return obstacles;
}

EdgeConnection EdgeObstacleField::referenceRoute(const QRectF& source, const QRectF& target,
                                                 const QString& fromNodeId, const QString& toNodeId) const {
    return EdgeLayout::referenceConnection(source, target, {}, [&](const EdgeConnection& candidate) {
        return score(candidate, fromNodeId, toNodeId);
    });
}
