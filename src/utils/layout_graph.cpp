#include "utils/layout_graph.h"

#include "utils/node_layout.h"

LayoutGraph::LayoutGraph(const ZarnMap& map) : m_index(MapIndex::ifShared(map)) {
    // A map about to be arranged is mostly a passing version (an edit or an import on its way): its
    // index is not kept among the shared ones, which would hold the whole map alive.
    if (!m_index)
        m_index = std::make_shared<const MapIndex>(map.nodes());
    m_places->reserve(size_t(map.nodes().size()));
    for (const ZarnNode& node : map.nodes())
        m_places->push_back(
            {node.positionX(), node.positionY(), node.manualOffsetX(), node.manualOffsetY(), {}, false});
}

QSizeF LayoutGraph::measure(int i) const {
    Place& place = (*m_places)[size_t(i)];
    place.size = NodeLayout::sizeFor(m_index->node(i));
    place.measured = true;
    return place.size;
}

void LayoutGraph::measureAll() const {
    ScratchVector<QSizeF> sizes;
    sizes->resize(size_t(count()));
    const QList<ZarnNode>& nodes = m_index->nodes();
    NodeLayout::sizesFor(std::span(nodes.constData(), size_t(nodes.size())), *sizes);
    for (size_t i = 0; i < sizes->size(); ++i) {
        (*m_places)[i].size = (*sizes)[i];
        (*m_places)[i].measured = true;
    }
}
