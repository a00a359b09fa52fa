#include "utils/layout_utils.h"

#include "utils/layout_graph.h"
#include "utils/scratch_vector.h"

#include <algorithm>
#include <vector>

namespace {

double stackHeight(double sum, int count) {
    return count == 0 ? 0 : sum + LayoutUtils::siblingGap * (count - 1);
}

// One run of the tree arrangement over working arrays of positions. Subtree heights are computed once
// per node: below a top-level node every node has one side, inherited from the top-level node's child.
class TreeArranger {
public:
    TreeArranger(const LayoutGraph& graph, bool applyOffsets, int rootIndex, std::vector<double>& x,
                 std::vector<double>& y)
        : m_graph(graph), m_applyOffsets(applyOffsets), m_root(rootIndex), m_x(x), m_y(y) {
        m_slots->resize(size_t(graph.count()));
    }

    double offsetX(int i) const { return m_applyOffsets ? m_graph.offsetX(i) : 0; }
    double offsetY(int i) const { return m_applyOffsets ? m_graph.offsetY(i) : 0; }
    bool isPlaced(int i) const { return slot(i).placed; }

    // Collects the tree under `top` (a top-level node or the root) and returns its height.
    double measureTree(int top) {
        m_order->assign(1, top);
        slot(top).side = 0;
        for (size_t next = 0; next < m_order->size(); ++next) {
            const int i = (*m_order)[next];
            for (int child : m_graph.childrenOf(i)) {
                if (!isTreeChild(child))
                    continue;
                slot(child).side = i == top ? sideRelative(child, i) : slot(i).side;
                m_order->push_back(child);
            }
        }
        for (auto it = m_order->rbegin(); it != m_order->rend(); ++it) {
            const int i = *it;
            double sums[2] = {0, 0};
            int counts[2] = {0, 0};
            for (int child : m_graph.childrenOf(i)) {
                if (!isTreeChild(child))
                    continue;
                const int lane = slot(child).side > 0 ? 1 : 0;
                sums[lane] += slot(child).subtree;
                ++counts[lane];
            }
            // A folded branch takes no room: its hidden nodes gather behind the folded node.
            slot(i).subtree = m_graph.node(i).isCollapsed()
                                  ? m_graph.size(i).height()
                                  : std::max({m_graph.size(i).height(), stackHeight(sums[0], counts[0]),
                                              stackHeight(sums[1], counts[1])});
        }
        return slot(top).subtree;
    }

    // Places the tree last measured, its band starting at bandTop.
    void placeTree(double columnX, double bandTop) {
        const int top = m_order->front();
        slot(top).columnX = columnX;
        slot(top).bandTop = bandTop;
        for (int i : *m_order) { // parents before children
            const QSizeF size = m_graph.size(i);
            const double h = size.height();
            const double autoY = slot(i).bandTop + slot(i).subtree / 2 - h / 2;
            m_x[i] = slot(i).columnX + offsetX(i);
            m_y[i] = autoY + offsetY(i);
            slot(i).placed = true;
            // The children's stack is centred on the node without its vertical offset, so that offset
            // moves the node alone while a horizontal one carries the whole subtree.
            for (int side : {-1, 1}) {
                double sum = 0;
                int count = 0;
                for (int child : m_graph.childrenOf(i)) {
                    if (isTreeChild(child) && slot(child).side == side) {
                        sum += slot(child).subtree;
                        ++count;
                    }
                }
                double bandTop = autoY + h / 2 - stackHeight(sum, count) / 2;
                for (int child : m_graph.childrenOf(i)) {
                    if (!isTreeChild(child) || slot(child).side != side)
                        continue;
                    slot(child).columnX =
                        side > 0 ? m_x[i] + size.width() + LayoutUtils::horizontalGap
                                 : m_x[i] - m_graph.size(child).width() - LayoutUtils::horizontalGap;
                    slot(child).bandTop = bandTop;
                    bandTop += slot(child).subtree + LayoutUtils::siblingGap;
                }
            }
        }
    }

private:
    // The root always heads its own tree, even when a file gives it a parent (or a parent cycle).
    bool isTreeChild(int child) const { return child != m_root && child != m_order->front(); }

    int sideRelative(int i, int reference) const {
        return LayoutGraph::sideOf(m_graph.x(i), m_graph.size(i).width(), m_graph.x(reference),
                                   m_graph.size(reference).width());
    }

    const LayoutGraph& m_graph;
    bool m_applyOffsets;
    int m_root;
    std::vector<double>& m_x;
    std::vector<double>& m_y;
    // Working state per node, kept together: one allocation, and one cache line per node touched.
    struct Slot {
        double subtree = 0; // height of the node's band
        double columnX = 0;
        double bandTop = 0;
        int side = 0; // -1 left, +1 right, 0 for the head of a tree
        bool placed = false;
    };
    Slot& slot(int i) { return (*m_slots)[size_t(i)]; }
    const Slot& slot(int i) const { return (*m_slots)[size_t(i)]; }

    ScratchVector<int> m_order;
    ScratchVector<Slot> m_slots;
};

// Pushes same-side siblings apart where manual offsets made them overlap, taking each pushed node's
// subtree along. Compares positions from the start of each pass. Only arranged nodes take part: nodes on
// parent cycles keep their places, and the root heads its own tree even when a file gives it a parent.
void separateSiblingSubtrees(const LayoutGraph& graph, const TreeArranger& arranger, int root,
                             std::vector<double>& x, std::vector<double>& y) {
    const int n = graph.count();
    if (n <= 1)
        return;
    // Groups are runs of one flat list: for each parent, its left children then its right children, in
    // list order. Their order does not matter: moves only add up, and comparisons read the snapshot.
    ScratchVector<int> memberList;
    ScratchVector<std::pair<size_t, size_t>> groupList;
    std::vector<int>& members = *memberList;
    std::vector<std::pair<size_t, size_t>>& groups = *groupList;
    for (int parent = 0; parent < n; ++parent) {
        if (!arranger.isPlaced(parent) || graph.childrenOf(parent).size() < 2)
            continue;
        for (int side : {-1, 1}) {
            const size_t begin = members.size();
            for (int child : graph.childrenOf(parent)) {
                if (child != root && arranger.isPlaced(child) &&
                    LayoutGraph::sideOf(x[child], graph.size(child).width(), x[parent],
                                        graph.size(parent).width()) == side)
                    members.push_back(child);
            }
            if (members.size() - begin >= 2)
                groups.emplace_back(begin, members.size());
            else
                members.resize(begin);
        }
    }
    if (groups.empty())
        return;

    ScratchVector<double> snapshot;
    std::vector<double>& snapshotY = *snapshot;
    for (int pass = 0; pass < LayoutUtils::separationPasses; ++pass) {
        snapshotY.assign(y.begin(), y.end());
        bool changed = false;
        for (const auto& [begin, end] : groups) {
            std::stable_sort(members.begin() + begin, members.begin() + end,
                             [&](int a, int b) { return LayoutGraph::lessY(snapshotY[a], snapshotY[b]); });
            for (size_t k = begin; k + 1 < end; ++k) {
                const int upper = members[k];
                const int lower = members[k + 1];
                const double overlap = snapshotY[upper] + graph.size(upper).height() +
                                       LayoutUtils::siblingGap - snapshotY[lower];
                if (overlap > 0) {
                    for (int d : graph.subtreeOf(lower))
                        y[d] += overlap;
                    changed = true;
                }
            }
        }
        if (!changed)
            break;
    }
}

// The arranged position of every node, into x and y. The graph and its index are gone before the caller
// builds the arranged nodes, which can then take their memory.
void arrangedPositions(const ZarnMap& map, bool applyManualOffsets, std::vector<double>& x,
                       std::vector<double>& y) {
    const LayoutGraph graph(map);
    graph.measureAll(); // in list order, which reads the node records in the order they were made
    const int n = graph.count();
    const int root = graph.indexOf(map.rootNodeId());
    const int anchor = root >= 0 ? root : 0;
    x.resize(size_t(n));
    y.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        x[i] = graph.x(i);
        y[i] = graph.y(i);
    }
    TreeArranger arranger(graph, applyManualOffsets, root, x, y);
    const double columnX = graph.x(anchor) - arranger.offsetX(anchor);
    double nextBandTop = graph.y(anchor) - arranger.offsetY(anchor);

    if (root >= 0) {
        // The root's band is centred on the root, so the root keeps its place.
        const double height = arranger.measureTree(root);
        const double bandTop =
            graph.y(root) - arranger.offsetY(root) + graph.size(root).height() / 2 - height / 2;
        arranger.placeTree(columnX, bandTop);
        nextBandTop = bandTop + height + LayoutUtils::treeGap;
    }
    for (int i = 0; i < n; ++i) {
        if (graph.parentOf(i) >= 0 || arranger.isPlaced(i))
            continue;
        const double height = arranger.measureTree(i);
        arranger.placeTree(columnX, nextBandTop);
        nextBandTop += height + LayoutUtils::treeGap;
    }
    separateSiblingSubtrees(graph, arranger, root, x, y);
}

// Unchanged nodes are shared, not copied; the list is built in one pass over the nodes.
QList<ZarnNode> withPositions(const QList<ZarnNode>& nodes, const std::vector<double>& x,
                              const std::vector<double>& y) {
    QList<ZarnNode> result;
    result.reserve(nodes.size());
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        const ZarnNode& node = nodes[i];
        const double nx = finiteOr(x[i], node.positionX());
        const double ny = finiteOr(y[i], node.positionY());
        if (nx != node.positionX() || ny != node.positionY())
            result.append(node.copyWith({.positionX = nx, .positionY = ny}));
        else
            result.append(node);
    }
    return result;
}

// Writes each group back into the list slots it occupies, sorted by y (stable).
ZarnMap sortGroupsByY(const ZarnMap& map, std::vector<std::vector<int>> groups) {
    const QList<ZarnNode>& nodes = map.nodes();
    QList<ZarnNode> result = nodes;
    for (std::vector<int>& group : groups) {
        const std::vector<int> slots = group; // collected in list order
        std::stable_sort(group.begin(), group.end(), [&](int a, int b) {
            return LayoutGraph::lessY(nodes[a].positionY(), nodes[b].positionY());
        });
        for (size_t k = 0; k < slots.size(); ++k)
            result[slots[k]] = nodes[group[k]];
    }
    return map.copyWith({.nodes = result});
}

int sideInGraph(const LayoutGraph& graph, int i, int reference) {
    return LayoutGraph::sideOf(graph.x(i), graph.size(i).width(), graph.x(reference),
                               graph.size(reference).width());
}

} // namespace

ZarnMap LayoutUtils::arrangeHierarchically(const ZarnMap& map, bool applyManualOffsets) {
    if (map.nodes().isEmpty())
        return map;
    ScratchVector<double> x, y;
    arrangedPositions(map, applyManualOffsets, *x, *y);
    return map.copyWith({.nodes = withPositions(map.nodes(), *x, *y)});
}

QPointF LayoutUtils::automaticPositionFor(const ZarnMap& map, const QString& nodeId) {
    if (!map.findNode(nodeId))
        return {0, 0};
    const ZarnMap arranged = arrangeHierarchically(map, false);
    const ZarnNode* node = arranged.findNode(nodeId);
    return node ? QPointF(node->positionX(), node->positionY()) : QPointF(0, 0);
}

ZarnMap LayoutUtils::reorderSiblingsForSmartLayout(const ZarnMap& map, const QString& nodeId) {
    const LayoutGraph graph(map);
    const int i = graph.indexOf(nodeId);
    if (i < 0)
        return map;
    const int parent = graph.parentOf(i);
    if (parent < 0)
        return map;
    const int side = sideInGraph(graph, i, parent);
    std::vector<int> group;
    for (int sibling : graph.childrenOf(parent)) {
        if (sideInGraph(graph, sibling, parent) == side)
            group.push_back(sibling);
    }
    if (group.size() < 2)
        return map;
    return sortGroupsByY(map, {group});
}

ZarnMap LayoutUtils::reorderAllSiblingsByCurrentPosition(const ZarnMap& map) {
    const LayoutGraph graph(map);
    const int n = graph.count();
    std::vector<int> groupOf(2 * size_t(n), -1);
    std::vector<std::vector<int>> groups;
    for (int i = 0; i < n; ++i) {
        const int parent = graph.parentOf(i);
        if (parent < 0)
            continue;
        int& group = groupOf[2 * size_t(parent) + (sideInGraph(graph, i, parent) > 0 ? 1 : 0)];
        if (group < 0) {
            group = int(groups.size());
            groups.emplace_back();
        }
        groups[group].push_back(i);
    }
    std::erase_if(groups, [](const std::vector<int>& g) { return g.size() < 2; });
    if (groups.empty())
        return map;
    return sortGroupsByY(map, std::move(groups));
}

bool LayoutUtils::requestSwitchesChildSide(const ZarnMap& map, const QString& nodeId,
                                           const QPointF& requested) {
    const LayoutGraph graph(map);
    const int i = graph.indexOf(nodeId);
    if (i < 0 || graph.parentOf(i) < 0)
        return false;
    const int parent = graph.parentOf(i);
    const int current = sideInGraph(graph, i, parent);
    const double centre = requested.x() + graph.size(i).width() / 2;
    const double parentCentre = graph.x(parent) + graph.size(parent).width() / 2;
    int wanted = current;
    if (centre < parentCentre - sideDeadBand)
        wanted = -1;
    else if (centre > parentCentre + sideDeadBand)
        wanted = 1;
    return wanted != current;
}
