#include "models/map_index.h"

#include "models/zarn_map.h"

ZarnMap::Data::~Data() {
    delete index.load(std::memory_order_acquire);
}

std::shared_ptr<const MapIndex> MapIndex::ifShared(const ZarnMap& map) {
    const MapIndexSlot* slot = map.d->index.load(std::memory_order_acquire);
    return slot ? slot->index : nullptr;
}

std::shared_ptr<const MapIndex> MapIndex::of(const ZarnMap& map) {
    std::atomic<MapIndexSlot*>& published = map.d->index;
    if (const MapIndexSlot* slot = published.load(std::memory_order_acquire))
        return slot->index;
    // Built without a lock; threads racing here each build one and the first published is kept.
    auto built = std::make_unique<MapIndexSlot>(std::make_shared<const MapIndex>(map.nodes()));
    MapIndexSlot* winner = nullptr;
    if (published.compare_exchange_strong(winner, built.get(), std::memory_order_acq_rel,
                                          std::memory_order_acquire))
        return built.release()->index;
    return winner->index;
}

MapIndex::MapIndex(QList<ZarnNode> list)
    : m_nodes(std::move(list)), m_parent(size_t(m_nodes.size()), -1),
      m_childStart(size_t(m_nodes.size()) + 1, 0) {
    const QList<ZarnNode>& nodes = m_nodes;
    const int n = int(nodes.size());
    m_indexById.reserve(n);
    for (int i = n - 1; i >= 0; --i) // backwards, so the first node with an id wins
        m_indexById.insert(nodes[i].id(), i);
    for (int i = 0; i < n; ++i) {
        const std::optional<QString>& parentId = nodes[i].parentId();
        const int parent = parentId ? indexOf(*parentId) : -1;
        m_parent[size_t(i)] = parent;
        if (parent >= 0)
            ++m_childStart[size_t(parent) + 1];
        else
            m_topLevel.push_back(i);
    }
    for (int i = 0; i < n; ++i)
        m_childStart[size_t(i) + 1] += m_childStart[size_t(i)];
    m_children.resize(size_t(m_childStart[size_t(n)]));
    // Fill each parent's run by advancing its start, then shift the starts back into place.
    for (int i = 0; i < n; ++i) {
        if (m_parent[size_t(i)] >= 0)
            m_children[size_t(m_childStart[size_t(m_parent[size_t(i)])]++)] = i;
    }
    for (int p = n; p > 0; --p)
        m_childStart[size_t(p)] = m_childStart[size_t(p) - 1];
    m_childStart[0] = 0;
}

std::vector<int> MapIndex::subtreeOf(int i) const {
    // Every node has one parent, so a walk down the children can only come back to where it started
    // (when that node lies on a loop); stopping there is enough.
    std::vector<int> result{i};
    for (size_t next = 0; next < result.size(); ++next) {
        for (int child : childrenOf(result[next])) {
            if (child != i)
                result.push_back(child);
        }
    }
    return result;
}
