#pragma once

#include "models/zarn_map.h"

#include <QList>
#include <QSet>
#include <QString>

// Tree queries and edge edits shared by the controller's node operations. Maps read from files may
// hold parent cycles, dangling parents and repeated ids: every walk here keeps a visited set and ends.
namespace map_tree {

// Index of the first node with the id, or -1.
qsizetype indexOfNode(const ZarnMap& map, const QString& nodeId);
qsizetype childCount(const ZarnMap& map, const QString& parentId);
// The ids reached by following parent links downwards from the node, without the node itself.
QSet<QString> descendantsOf(const ZarnMap& map, const QString& nodeId);
// Descendants of every collapsed node.
QSet<QString> hiddenByCollapse(const ZarnMap& map);
// A new hierarchy edge parent to child.
ZarnEdge hierarchyEdge(const QString& parentId, const QString& childId);
QList<ZarnEdge> withoutHierarchyEdgesTo(const QList<ZarnEdge>& edges, const QString& nodeId);

} // namespace map_tree
