#include "state/map_tree.h"

#include "models/ids.h"

#include <QHash>

#include <algorithm>

namespace map_tree {
namespace {

// Child ids by parent id, in node order; built once per walk so deep or wide maps stay linear.
QHash<QString, QList<QString>> childIndex(const ZarnMap& map) {
    QHash<QString, QList<QString>> children;
    for (const ZarnNode& node : map.nodes()) {
        if (node.parentId())
            children[*node.parentId()].append(node.id());
    }
    return children;
}

void collectDescendants(const QHash<QString, QList<QString>>& children, const QString& nodeId,
                        QSet<QString>& found) {
    QList<QString> stack = {nodeId};
    QSet<QString> expanded;
    while (!stack.isEmpty()) {
        const QString id = stack.takeLast();
        if (expanded.contains(id))
            continue;
        expanded.insert(id);
        const auto it = children.constFind(id);
        if (it == children.constEnd())
            continue;
        for (const QString& child : *it) {
            if (child != nodeId)
                found.insert(child);
            stack.append(child);
        }
    }
}

} // namespace

qsizetype indexOfNode(const ZarnMap& map, const QString& nodeId) {
    const QList<ZarnNode>& nodes = map.nodes();
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        if (nodes[i].id() == nodeId)
            return i;
    }
    return -1;
}

qsizetype childCount(const ZarnMap& map, const QString& parentId) {
    return std::count_if(map.nodes().cbegin(), map.nodes().cend(),
                         [&](const ZarnNode& node) { return node.parentId() == parentId; });
}

QSet<QString> descendantsOf(const ZarnMap& map, const QString& nodeId) {
    QSet<QString> found;
    collectDescendants(childIndex(map), nodeId, found);
    return found;
}

QSet<QString> hiddenByCollapse(const ZarnMap& map) {
    QSet<QString> hidden;
    QHash<QString, QList<QString>> children;
    for (const ZarnNode& node : map.nodes()) {
        if (!node.isCollapsed())
            continue;
        if (children.isEmpty())
            children = childIndex(map);
        collectDescendants(children, node.id(), hidden);
    }
    return hidden;
}

QHash<QString, int> hiddenCounts(const ZarnMap& map) {
    QHash<QString, int> counts;
    if (std::none_of(map.nodes().cbegin(), map.nodes().cend(),
                     [](const ZarnNode& node) { return node.isCollapsed(); }))
        return counts;
    const QHash<QString, QList<QString>> children = childIndex(map);
    QSet<QString> hidden;
    for (const ZarnNode& node : map.nodes()) {
        if (node.isCollapsed())
            collectDescendants(children, node.id(), hidden);
    }
    // Folds inside a hidden branch show no mark, so each hidden node is counted once.
    for (const ZarnNode& node : map.nodes()) {
        if (!node.isCollapsed() || hidden.contains(node.id()) || counts.contains(node.id()))
            continue;
        QSet<QString> branch;
        collectDescendants(children, node.id(), branch);
        if (!branch.isEmpty())
            counts.insert(node.id(), int(branch.size()));
    }
    return counts;
}

QList<QString> collapsedAncestorsOf(const ZarnMap& map, const QString& nodeId) {
    QHash<QString, const ZarnNode*> byId;
    for (const ZarnNode& node : map.nodes()) {
        if (!byId.contains(node.id()))
            byId.insert(node.id(), &node);
    }
    QList<QString> found;
    QSet<QString> seen = {nodeId};
    const ZarnNode* current = byId.value(nodeId);
    while (current && current->parentId() && !seen.contains(*current->parentId())) {
        seen.insert(*current->parentId());
        current = byId.value(*current->parentId());
        if (current && current->isCollapsed())
            found.append(current->id());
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
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        if (nodes[i].isCollapsed() && open.contains(nodes[i].id()))
            result[i] = withCollapsed(nodes[i], false);
    }
    return result;
}

ZarnEdge hierarchyEdge(const QString& parentId, const QString& childId) {
    return ZarnEdge(newZarnId(), parentId, childId);
}

QList<ZarnEdge> withoutHierarchyEdgesTo(const QList<ZarnEdge>& edges, const QString& nodeId) {
    QList<ZarnEdge> result = edges;
    result.removeIf([&](const ZarnEdge& edge) { return !edge.isReference() && edge.toNodeId() == nodeId; });
    return result;
}

} // namespace map_tree
