#include "models/map_index.h"

#include "models/zarn_map.h"

#include <array>
#include <mutex>

namespace {

// The indexes of the maps last asked for. An entry holds a copy of its map, so no other map's data can
// take the same address while the entry lives; the lock is taken once per walk, never per lookup.
class IndexCache {
public:
    std::shared_ptr<const MapIndex> find(const ZarnMap& map) {
        const std::lock_guard lock(m_mutex);
        for (Entry& entry : m_entries) {
            if (entry.index && entry.map.isSameAs(map)) {
                entry.lastUse = ++m_clock;
                return entry.index;
            }
        }
        return nullptr;
    }

    // Publishes `built` unless another thread published one for the map first; returns the one kept.
    std::shared_ptr<const MapIndex> publish(const ZarnMap& map, std::shared_ptr<const MapIndex> built) {
        // Whatever the entry held is released after the lock.
        ZarnMap evictedMap;
        std::shared_ptr<const MapIndex> evictedIndex;
        const std::lock_guard lock(m_mutex);
        Entry* oldest = &m_entries.front();
        for (Entry& entry : m_entries) {
            if (entry.index && entry.map.isSameAs(map))
                return entry.index;
            if (entry.lastUse < oldest->lastUse)
                oldest = &entry;
        }
        std::swap(evictedMap, oldest->map);
        std::swap(evictedIndex, oldest->index);
        oldest->map = map;
        oldest->index = std::move(built);
        oldest->lastUse = ++m_clock;
        return oldest->index;
    }

private:
    struct Entry {
        ZarnMap map;
        std::shared_ptr<const MapIndex> index;
        quint64 lastUse = 0;
    };
    std::mutex m_mutex;
    quint64 m_clock = 0;
    // The open map, its last versions and a stage or export reading on a worker fit.
    std::array<Entry, 8> m_entries;
};

IndexCache& cache() {
    static IndexCache instance;
    return instance;
}

} // namespace

std::shared_ptr<const MapIndex> MapIndex::ifShared(const ZarnMap& map) {
    return cache().find(map);
}

std::shared_ptr<const MapIndex> MapIndex::of(const ZarnMap& map) {
    if (std::shared_ptr<const MapIndex> found = cache().find(map))
        return found;
    // Built outside the lock; threads racing here each build one and the first published is kept.
    return cache().publish(map, std::make_shared<const MapIndex>(map.nodes()));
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
