#include "utils/layout_graph.h"

#include "utils/node_layout.h"

LayoutGraph::LayoutGraph(const QList<ZarnNode>& nodes)
    : m_nodes(nodes), m_parent(nodes.size(), -1), m_childStart(nodes.size() + 1, 0), m_sizes(nodes.size()),
      m_measured(nodes.size(), false) {
    const int n = int(nodes.size());
    m_indexById.reserve(n);
    for (int i = n - 1; i >= 0; --i) // backwards, so the first node with an id wins
        m_indexById.insert(nodes[i].id(), i);
    m_geometry.reserve(n);
    for (int i = 0; i < n; ++i) {
        const ZarnNode& node = nodes[i];
        m_geometry.push_back(
            {node.positionX(), node.positionY(), node.manualOffsetX(), node.manualOffsetY()});
        const std::optional<QString>& parentId = node.parentId();
        if (parentId) {
            m_parent[i] = indexOf(*parentId);
            if (m_parent[i] >= 0)
                ++m_childStart[m_parent[i] + 1];
        }
    }
    for (int i = 0; i < n; ++i)
        m_childStart[i + 1] += m_childStart[i];
    m_children.resize(m_childStart[n]);
    // Fill each parent's run by advancing its start, then shift the starts back into place.
    for (int i = 0; i < n; ++i) {
        if (m_parent[i] >= 0)
            m_children[m_childStart[m_parent[i]]++] = i;
    }
    for (int p = n; p > 0; --p)
        m_childStart[p] = m_childStart[p - 1];
    m_childStart[0] = 0;
}

QSizeF LayoutGraph::size(int i) const {
    if (!m_measured[i]) {
        m_sizes[i] = NodeLayout::sizeFor(m_nodes[i]);
        m_measured[i] = true;
    }
    return m_sizes[i];
}

std::vector<int> LayoutGraph::subtreeOf(int i) const {
    // Every node has one parent, so a walk down the children can only come back to where it started
    // (when that node lies on a cycle); stopping there is enough.
    std::vector<int> result{i};
    for (size_t next = 0; next < result.size(); ++next) {
        for (int child : childrenOf(result[next])) {
            if (child != i)
                result.push_back(child);
        }
    }
    return result;
}
