#include "utils/layout_graph.h"

#include "utils/node_layout.h"

LayoutGraph::LayoutGraph(const ZarnMap& map)
    : m_index(MapIndex::ifShared(map)), m_sizes(map.nodes().size()), m_measured(map.nodes().size(), false) {
    // A map about to be arranged is mostly a passing version (an edit or an import on its way): its
    // index is not kept among the shared ones, which would hold the whole map alive.
    if (!m_index)
        m_index = std::make_shared<const MapIndex>(map.nodes());
    m_geometry.reserve(map.nodes().size());
    for (const ZarnNode& node : map.nodes())
        m_geometry.push_back(
            {node.positionX(), node.positionY(), node.manualOffsetX(), node.manualOffsetY()});
}

QSizeF LayoutGraph::size(int i) const {
    if (!m_measured[i]) {
        m_sizes[i] = NodeLayout::sizeFor(m_index->node(i));
        m_measured[i] = true;
    }
    return m_sizes[i];
}
