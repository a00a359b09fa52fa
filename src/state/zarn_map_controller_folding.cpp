// Folding and unfolding branches: each change is one undo step and re-arranges the map.
#include "state/map_tree.h"
#include "state/zarn_map_controller.h"

// Flips the fold state of one node in the open map and commits the result through commitArranged.
// It returns without change when no map is open, the id is not in it, or a node without children
// would be folded. An already collapsed leaf can still be unfolded. If the selected node lies
// inside the branch being folded, the selection moves to the folded node in the same commit, so it
// never points at a hidden node.
void ZarnMapController::toggleCollapsed(const QString& nodeId) {
    const std::optional<ZarnMap> open = selectedMap();
    if (!open)
        return;
    const qsizetype index = map_tree::indexOfNode(*open, nodeId);
    if (index < 0)
        return;
    const ZarnNode& node = open->nodes()[index];
    const bool fold = !node.isCollapsed();
    if (fold && map_tree::childCount(*open, nodeId) == 0)
        return;
    QList<ZarnNode> nodes = open->nodes();
    nodes[index] = map_tree::withCollapsed(node, fold);
    if (fold && m_selectedNodeId && map_tree::descendantsOf(*open, nodeId).contains(*m_selectedNodeId))
        m_selectedNodeId = nodeId;
    commitArranged(open->copyWith({.nodes = nodes}));
}

void ZarnMapController::unfoldAll() {
    const std::optional<ZarnMap> open = selectedMap();
    if (!open)
        return;
    // Gathers every collapsed node. When there are none, nothing is committed, so unfolding an
    // already open map changes nothing.
    QList<QString> folds;
    for (const ZarnNode& node : open->nodes()) {
        if (node.isCollapsed())
            folds.append(node.id());
    }
    if (!folds.isEmpty())
        commitArranged(open->copyWith({.nodes = map_tree::unfolded(open->nodes(), folds)}));
}

void ZarnMapController::revealNode(const QString& nodeId) {
    const std::optional<ZarnMap> open = selectedMap();
    if (!open || !open->findNode(nodeId))
        return;
    // Only the collapsed ancestors are unfolded. When none are collapsed the node is already
    // visible, so it is just selected and no commit is made.
    const QList<QString> folds = map_tree::collapsedAncestorsOf(*open, nodeId);
    if (folds.isEmpty()) {
        selectNode(nodeId);
        return;
    }
    // The selection moves with the same commit, so views hear of both at once.
    m_selectedNodeId = nodeId;
    commitArranged(open->copyWith({.nodes = map_tree::unfolded(open->nodes(), folds)}));
}
