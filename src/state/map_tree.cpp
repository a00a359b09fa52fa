#include "state/map_tree.h"

#include "models/ids.h"

#include <QHash>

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

ZarnEdge hierarchyEdge(const QString& parentId, const QString& childId) {
    return ZarnEdge(newZarnId(), parentId, childId);
}

QList<ZarnEdge> withoutHierarchyEdgesTo(const QList<ZarnEdge>& edges, const QString& nodeId) {
    QList<ZarnEdge> result = edges;
    result.removeIf([&](const ZarnEdge& edge) { return !edge.isReference() && edge.toNodeId() == nodeId; });
    return result;
}

} // namespace map_tree
