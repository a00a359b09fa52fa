#pragma once

#include "models/zarn_map.h"

#include <QPointF>
#include <QString>
#include <functional>
#include <optional>

// Node edits as pure functions: a map in, the edited map and the node to select out. They neither
// arrange nor stamp; the controller commits the result (arranged when arrangement is on) as one
// undo step. nullopt: the edit does not apply (unknown ids, a refused relink), nothing changes.
namespace map_edits {

struct Edit {
    ZarnMap map;
    // The node to select afterwards; nullopt leaves the selection as it is, unless `clearSelection`.
    std::optional<QString> select;
    bool clearSelection = false;
};

// A new child of `parentId` with a new id, selected; the folds above it open so it is in sight.
// Placed beside the parent for arrangement (`arranged`), else at `position` when it is finite, else
// below the parent's last child.
std::optional<Edit> addChild(const ZarnMap& map, const QString& parentId, std::optional<QPointF> position,
                             bool arranged);
// A new sibling right after `nodeId` (same parent, same side, next in order), selected; a node without
// a parent (the root, a free node) gets a child instead.
std::optional<Edit> addSibling(const ZarnMap& map, const QString& nodeId, bool arranged);
// A new node between `nodeId` and its parent; it becomes the root in place of a root.
std::optional<Edit> addParent(const ZarnMap& map, const QString& nodeId);
// A node without parent at (x, y) (finite), with `extra` fields.
std::optional<Edit> addFreeNode(const ZarnMap& map, double x, double y, const ZarnNodeChanges& extra = {});
// Never the root. `keepChildren` hands the children to the node's parent (none when it names nothing);
// otherwise the branch goes. `selected` is the selection now: what it becomes depends on it.
std::optional<Edit> deleteNode(const ZarnMap& map, const QString& nodeId, bool keepChildren,
                               const std::optional<QString>& selected);
// The node replaced by `edit(node)`.
std::optional<ZarnMap> editNode(const ZarnMap& map, const QString& nodeId,
                                const std::function<ZarnNode(const ZarnNode&)>& edit);
// Refused for the root, the node itself, its current parent and its descendants.
std::optional<Edit> linkToParent(const ZarnMap& map, const QString& nodeId, const QString& newParentId);
// The node and its branch made free-standing; refused for the root and free nodes.
std::optional<Edit> unlink(const ZarnMap& map, const QString& nodeId);

} // namespace map_edits
