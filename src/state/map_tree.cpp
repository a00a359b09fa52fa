/*
 * Answers tree questions about a map, mostly through the shared MapIndex from MapIndex::of, and
 * builds folded nodes and hierarchy edges. Fold state comes only from each node's isCollapsed
 * flag. Hidden sets, per-fold hidden counts and the folds above a node are all derived from that
 * flag through the index's subtree and parent walks. unfolded returns a new node list with the
 * chosen folds opened.
 */
#include "state/map_tree.h"

#include "models/ids.h"
#include "models/map_index.h"

#include <QHash>

#include <algorithm>

namespace map_tree {
namespace {

// Adds the ids below the node with the id (not its own) to `found`.
void collectDescendants(const ZarnMap& map, const MapIndex& index, const QString& id, QSet<QString>& found) {
    // An id that the index does not know adds nothing.
    const int i = index.indexOf(id);
    if (i < 0)
        return;
    const std::vector<int> branch = index.subtreeOf(i);
    for (size_t k = 1; k < branch.size(); ++k)
        found.insert(map.nodes()[branch[k]].id());
}

} // namespace

// The node's position is found by pointer subtraction, which relies on findNode returning a
// pointer into the nodes() array.
qsizetype indexOfNode(const ZarnMap& map, const QString& nodeId) {
    const ZarnNode* node = map.findNode(nodeId);
    return node ? node - map.nodes().constData() : -1;
}

qsizetype childCount(const ZarnMap& map, const QString& parentId) {
    return map.childrenOf(parentId).size();
}

QSet<QString> descendantsOf(const ZarnMap& map, const QString& nodeId) {
    QSet<QString> found;
    collectDescendants(map, *MapIndex::of(map), nodeId, found);
    return found;
}

QSet<QString> hiddenByCollapse(const ZarnMap& map) {
    QSet<QString> hidden;
    const QList<ZarnNode>& nodes = map.nodes();
    // The index is fetched only when the first collapsed node turns up, so a map without folds
    // never asks for one.
    std::shared_ptr<const MapIndex> index;
    for (int i = 0; i < nodes.size(); ++i) {
        if (!nodes[i].isCollapsed())
            continue;
        if (!index)
            index = MapIndex::of(map);
        collectDescendants(map, *index, nodes[i].id(), hidden);
    }
    return hidden;
}

QHash<QString, int> hiddenCounts(const ZarnMap& map) {
    QHash<QString, int> counts;
    const QList<ZarnNode>& nodes = map.nodes();
    // Returns early without fetching the index when nothing is folded.
    if (std::none_of(nodes.cbegin(), nodes.cend(), [](const ZarnNode& node) { return node.isCollapsed(); }))
        return counts;
    const std::shared_ptr<const MapIndex> indexHolder = MapIndex::of(map);
    const MapIndex& index = *indexHolder;
    QSet<QString> hidden;
    for (int i = 0; i < nodes.size(); ++i) {
        if (nodes[i].isCollapsed())
            collectDescendants(map, index, nodes[i].id(), hidden);
    }
    // Folds inside a hidden branch show no mark, so each hidden node is counted once.
    for (int i = 0; i < nodes.size(); ++i) {
        const ZarnNode& node = nodes[i];
        // A fold inside a hidden branch is skipped, and so is a repeated id that already has a
        // count. For example, if A is folded over B, and B is folded over C, then hidden is {B,
        // C}, A gets 2 and B gets nothing.
        if (!node.isCollapsed() || hidden.contains(node.id()) || counts.contains(node.id()))
            continue;
        // The count is the subtree size minus the node itself. A fold without children gives 0 and
        // no entry.
        if (const int size = int(index.subtreeOf(index.indexOf(node.id())).size()) - 1; size > 0)
            counts.insert(node.id(), size);
    }
    return counts;
}

QList<QString> collapsedAncestorsOf(const ZarnMap& map, const QString& nodeId) {
    const std::shared_ptr<const MapIndex> indexHolder = MapIndex::of(map);
    const MapIndex& index = *indexHolder;
    QList<QString> found;
    const int start = index.indexOf(nodeId);
    if (start < 0)
        return found;
    // A parent chain in a damaged map may loop: it is followed until it comes back.
    std::vector<bool> seen(size_t(index.count()), false);
    seen[size_t(start)] = true;
    for (int i = index.parentOf(start); i >= 0 && !seen[size_t(i)]; i = index.parentOf(i)) {
        seen[size_t(i)] = true;
        if (map.nodes()[i].isCollapsed())
            found.append(map.nodes()[i].id());
    }
    return found;
}

ZarnNode withCollapsed(const ZarnNode& node, bool collapsed) {
    ZarnNodeFields fields = node.fields();
    fields.isCollapsed = collapsed;
    return ZarnNode(std::move(fields));
}

QList<ZarnNode> unfolded(const QList<ZarnNode>& nodes, const QList<QString>& ids) {
    if (ids.isEmpty())
        return nodes;
    const QSet<QString> open(ids.cbegin(), ids.cend());
    QList<ZarnNode> result = nodes;
    // Only nodes that are collapsed and named in ids are replaced; every other entry is kept as it
    // was. All nodes that share a named id are opened.
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        if (nodes[i].isCollapsed() && open.contains(nodes[i].id()))
            result[i] = withCollapsed(nodes[i], false);
    }
    return result;
}

ZarnEdge hierarchyEdge(const QString& parentId, const QString& childId) {
    // Every call draws a fresh edge id from newZarnId.
    return ZarnEdge(newZarnId(), parentId, childId);
}

QList<ZarnEdge> withoutHierarchyEdgesTo(const QList<ZarnEdge>& edges, const QString& nodeId) {
    QList<ZarnEdge> result = edges;
    // Reference edges to the node are kept; only the non-reference edges that point at it are
    // removed.
    result.removeIf([&](const ZarnEdge& edge) { return !edge.isReference() && edge.toNodeId() == nodeId; });
    return result;
}

} // namespace map_tree
