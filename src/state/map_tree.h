#pragma once

#include "models/zarn_map.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

// Tree queries and edge edits shared by the controller's node operations, over the map's shared index
// (whose walks end on the parent loops, dangling parents and repeated ids of damaged files).
namespace map_tree {

// Index of the first node with the id, or -1.
qsizetype indexOfNode(const ZarnMap& map, const QString& nodeId);
qsizetype childCount(const ZarnMap& map, const QString& parentId);
// The ids reached by following parent links downwards from the node, without the node itself.
QSet<QString> descendantsOf(const ZarnMap& map, const QString& nodeId);
// Descendants of every collapsed node.
QSet<QString> hiddenByCollapse(const ZarnMap& map);
// For each folded node that is itself shown, how many nodes its fold hides.
QHash<QString, int> hiddenCounts(const ZarnMap& map);
// The collapsed nodes on the parent chain above the node (cycle-safe), nearest first.
QList<QString> collapsedAncestorsOf(const ZarnMap& map, const QString& nodeId);
// The node, rebuilt with another fold (copyWith cannot change it).
ZarnNode withCollapsed(const ZarnNode& node, bool collapsed);
// The nodes with every fold among `ids` opened; the list is shared untouched when none is.
QList<ZarnNode> unfolded(const QList<ZarnNode>& nodes, const QList<QString>& ids);
// A new hierarchy edge parent to child.
ZarnEdge hierarchyEdge(const QString& parentId, const QString& childId);
QList<ZarnEdge> withoutHierarchyEdgesTo(const QList<ZarnEdge>& edges, const QString& nodeId);

} // namespace map_tree
