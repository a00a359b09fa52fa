#pragma once

#include "models/zarn_node.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <span>
#include <vector>

class ZarnMap;

// The tree of one node list by positions in the list: the first node with an id owns it, a parent id
// naming no node makes a top-level node, children keep the list's order. Parent links then form one
// tree per top-level node, plus loops that no top-level node reaches; the walks below end on those.
// Immutable once built, so threads share it freely.
class MapIndex {
public:
    explicit MapIndex(QList<ZarnNode> nodes);

    // The index of the map's nodes, built on first use, kept in the map's data and shared by every copy
    // of the map; a changed map (new data) gets its own. Threads may ask at once: one index is kept.
    static std::shared_ptr<const MapIndex> of(const ZarnMap& map);
    // The map's shared index if one was built, else nullptr.
    static std::shared_ptr<const MapIndex> ifShared(const ZarnMap& map);

    int count() const { return int(m_parent.size()); }
    const QList<ZarnNode>& nodes() const { return m_nodes; }
    const ZarnNode& node(int i) const { return m_nodes[i]; }
    // Position of the first node with this id, or -1.
    int indexOf(const QString& id) const { return m_indexById.value(id, -1); }
    bool contains(const QString& id) const { return m_indexById.contains(id); }
    // The first node with this id, or nullptr; valid while this index lives.
    const ZarnNode* find(const QString& id) const {
        const int i = indexOf(id);
        return i < 0 ? nullptr : &m_nodes[i];
    }
    // Position of the parent, or -1 for a top-level node.
    int parentOf(int i) const { return m_parent[size_t(i)]; }
    std::span<const int> childrenOf(int i) const {
        return {m_children.data() + m_childStart[size_t(i)], m_children.data() + m_childStart[size_t(i) + 1]};
    }
    // Top-level nodes in list order.
    std::span<const int> topLevel() const { return m_topLevel; }

    // The node and every node below it, the node first, breadth first; ends on a loop.
    std::vector<int> subtreeOf(int i) const;
    // Pre-order from `start`, children in order, appended to `order`; `seen` (one flag per node) keeps
    // each node once across calls, and through a loop.
    template <typename Out> void preorder(int start, std::vector<bool>& seen, Out& order) const;

private:
    QList<ZarnNode> m_nodes; // shares the map's list
    QHash<QString, int> m_indexById;
    std::vector<int> m_parent;
    std::vector<int> m_childStart;
    std::vector<int> m_children;
    std::vector<int> m_topLevel;
};

// Where a map's data keeps its index. The index shares the node list, never the map's data, so the
// two cannot keep each other alive.
struct MapIndexSlot {
    std::shared_ptr<const MapIndex> index;
};

// Pre-order from `start` over any children (`childrenOf(i)` gives a range of positions), appended to
// `order`; `seen` keeps each node once across calls and through a loop. Iterative, so a deep damaged
// tree cannot exhaust the stack.
template <typename ChildrenOf, typename Out>
void preorderWalk(int start, const ChildrenOf& childrenOf, std::vector<bool>& seen, Out& order) {
    std::vector<int> stack{start};
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        if (seen[size_t(i)])
            continue;
        seen[size_t(i)] = true;
        order.push_back(i);
        const auto& below = childrenOf(i);
        for (auto it = below.rbegin(); it != below.rend(); ++it)
            stack.push_back(*it);
    }
}

template <typename Out> void MapIndex::preorder(int start, std::vector<bool>& seen, Out& order) const {
    preorderWalk(
        start, [this](int i) { return childrenOf(i); }, seen, order);
}
