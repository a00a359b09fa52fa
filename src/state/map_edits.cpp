/*
 * Each edit looks nodes up by id, copies the node and edge lists, changes the copies and returns
 * map.copyWith with the new lists and the id to select. A parent link is held twice, as the node's
 * parentId and as a hierarchy edge made by map_tree::hierarchyEdge, and each edit that sets or
 * clears one also adds or removes the other. New nodes come from newNode with a fresh id, and
 * their colour index lies in 0 to 5.
 */
#include "state/map_edits.h"

#include "models/ids.h"
#include "state/map_tree.h"
#include "utils/layout_utils.h"
#include "utils/node_layout.h"

#include <cmath>

namespace {

// Where a new parent goes, left of the node it is put above.
constexpr double kNewParentOffsetX = -310;

ZarnNode newNode(double x, double y, int colorIndex, std::optional<QString> parentId = std::nullopt) {
    return ZarnNode({.id = newZarnId(),
                     .positionX = x,
                     .positionY = y,
                     .colorIndex = colorIndex,
                     .parentId = std::move(parentId)});
}

// Rejects NaN and infinities, which would otherwise end up in node positions.
bool isFinitePoint(double x, double y) {
    return std::isfinite(x) && std::isfinite(y);
}

} // namespace

namespace map_edits {

std::optional<Edit> addChild(const ZarnMap& map, const QString& parentId, std::optional<QPointF> position,
                             bool arranged) {
    const ZarnNode* parent = map.findNode(parentId);
    if (!parent)
        return std::nullopt;
    QPointF at;
    if (arranged)
        at = QPointF(parent->positionX() + NodeLayout::minWidth, parent->positionY()); // re-placed later
    else if (position && isFinitePoint(position->x(), position->y()))
        at = *position;
    else
        at = LayoutUtils::nextChildPosition(map, parentId);
    // The child count is taken before the child is added: a parent with 2 children gives the new
    // one colour 3, and one with 5 children gives 0.
    const int colorIndex = int((map_tree::childCount(map, parentId) + 1) % 6);
    const ZarnNode child = newNode(at.x(), at.y(), colorIndex, parentId);

    // The new child is selected and edited, so it must be in sight: folds above it open.
    QList<QString> folds = map_tree::collapsedAncestorsOf(map, parentId);
    // collapsedAncestorsOf covers only the folds above the parent, so a collapsed parent is added
    // to the list by hand.
    if (parent->isCollapsed())
        folds.append(parentId);
    QList<ZarnNode> nodes = map_tree::unfolded(map.nodes(), folds);
    nodes.append(child);
    QList<ZarnEdge> edges = map.edges();
    edges.append(map_tree::hierarchyEdge(parentId, child.id()));
    return Edit{.map = map.copyWith({.nodes = nodes, .edges = edges}), .select = child.id()};
}

// Falls back to addChild on the node itself when there is no parent, when the node is the root, or
// when the parent id names no node.
std::optional<Edit> addSibling(const ZarnMap& map, const QString& nodeId, bool arranged) {
    const qsizetype index = map_tree::indexOfNode(map, nodeId);
    if (index < 0)
        return std::nullopt;
    const ZarnNode& node = map.nodes()[index];
    const std::optional<QString> parentId = node.parentId();
    if (!parentId || nodeId == map.rootNodeId() || !map.findNode(*parentId))
        return addChild(map, nodeId, std::nullopt, arranged);
    // Right below the node, so it keeps the node's side and comes next among its siblings.
    const double below = node.positionY() + NodeLayout::sizeFor(node).height() + LayoutUtils::siblingGap;
    const ZarnNode sibling =
        newNode(node.positionX(), below, int((map_tree::childCount(map, *parentId) + 1) % 6), parentId);
    QList<QString> folds = map_tree::collapsedAncestorsOf(map, *parentId);
    if (map.findNode(*parentId)->isCollapsed())
        folds.append(*parentId);
    QList<ZarnNode> nodes = map_tree::unfolded(map.nodes(), folds);
    // Inserting right after the node, rather than at the end, places the sibling next in list
    // order.
    nodes.insert(index + 1, sibling);
    QList<ZarnEdge> edges = map.edges();
    edges.append(map_tree::hierarchyEdge(*parentId, sibling.id()));
    return Edit{.map = map.copyWith({.nodes = nodes, .edges = edges}), .select = sibling.id()};
}

// The new parent takes the node's colour and its old parent. The hierarchy edges into the node are
// replaced by grandparent to parent (when a grandparent id is set) and parent to node. The node
// keeps its place in the list and the parent goes at the end.
std::optional<Edit> addParent(const ZarnMap& map, const QString& nodeId) {
    const qsizetype index = map_tree::indexOfNode(map, nodeId);
    if (index < 0)
        return std::nullopt;
    const ZarnNode& node = map.nodes()[index];
    const std::optional<QString> grandparent = node.parentId();
    const ZarnNode parent =
        newNode(node.positionX() + kNewParentOffsetX, node.positionY(), node.colorIndex(), grandparent);

    QList<ZarnNode> nodes = map.nodes();
    nodes[index] = node.copyWith({.parentId = parent.id()});
    nodes.append(parent);
    QList<ZarnEdge> edges = map_tree::withoutHierarchyEdgesTo(map.edges(), node.id());
    if (grandparent)
        edges.append(map_tree::hierarchyEdge(*grandparent, parent.id()));
    edges.append(map_tree::hierarchyEdge(parent.id(), node.id()));

    ZarnMapChanges changes{.nodes = nodes, .edges = edges};
    if (node.id() == map.rootNodeId())
        changes.rootNodeId = parent.id();
    return Edit{.map = map.copyWith(changes), .select = parent.id()};
}

// extra is applied after the defaults, so it may override colour or position; the colour is the
// node count modulo 6.
std::optional<Edit> addFreeNode(const ZarnMap& map, double x, double y, const ZarnNodeChanges& extra) {
    if (!isFinitePoint(x, y))
        return std::nullopt;
    const ZarnNode node = newNode(x, y, int(map.nodes().size() % 6)).copyWith(extra);
    QList<ZarnNode> nodes = map.nodes();
    nodes.append(node);
    return Edit{.map = map.copyWith({.nodes = nodes}), .select = node.id()};
}

std::optional<Edit> deleteNode(const ZarnMap& map, const QString& nodeId, bool keepChildren,
                               const std::optional<QString>& selected) {
    if (nodeId == map.rootNodeId())
        return std::nullopt;
    const ZarnNode* node = map.findNode(nodeId);
    if (!node)
        return std::nullopt;
    Edit result{.map = map};
    const std::optional<QString> parentId = node->parentId();
    // A parent that names nothing (or the node itself) in a damaged map counts as none, so children
    // never inherit a dangling parent.
    const bool parentExists = parentId && *parentId != nodeId && map.findNode(*parentId);

    QList<ZarnNode> nodes;
    QList<ZarnEdge> edges;
    // With children kept, every edge that touches the deleted node goes, not only hierarchy edges.
    // New parent-to-child edges are added only when the parent exists.
    if (keepChildren) {
        std::optional<QString> firstChild;
        QList<QString> children;
        nodes.reserve(map.nodes().size());
        for (const ZarnNode& n : map.nodes()) {
            if (n.id() == nodeId)
                continue;
            if (n.parentId() == nodeId) {
                children.append(n.id());
                nodes.append(parentExists ? n.copyWith({.parentId = *parentId})
                                          : n.copyWith({.clearParentId = true}));
            } else {
                nodes.append(n);
            }
        }
        edges = map.edges();
        edges.removeIf([&](const ZarnEdge& e) { return e.fromNodeId() == nodeId || e.toNodeId() == nodeId; });
        if (parentExists) {
            for (const QString& child : std::as_const(children))
                edges.append(map_tree::hierarchyEdge(*parentId, child));
        }
        // The selection changes only when the deleted node was the selected one: to the parent,
        // else to the first child in list order, else it is cleared.
        if (selected == nodeId) {
            if (parentExists)
                result.select = parentId;
            else if (!children.isEmpty())
                result.select = children.first();
            else
                result.clearSelection = true;
        }
    } else {
        // The whole branch is removed, together with every edge that has an end in it. The
        // selection always moves to the parent when it exists, else to the root.
        QSet<QString> removed = map_tree::descendantsOf(map, nodeId);
        removed.insert(nodeId);
        // In a damaged map the root may hang below the node; it stays, cut loose from the branch.
        const bool rootWasBelow = removed.remove(map.rootNodeId());
        nodes.reserve(map.nodes().size());
        for (const ZarnNode& n : map.nodes()) {
            if (removed.contains(n.id()))
                continue;
            nodes.append(rootWasBelow && n.id() == map.rootNodeId() ? n.copyWith({.clearParentId = true})
                                                                    : n);
        }
        edges = map.edges();
        edges.removeIf([&](const ZarnEdge& e) {
            return removed.contains(e.fromNodeId()) || removed.contains(e.toNodeId());
        });
        result.select = parentExists ? *parentId : map.rootNodeId();
    }
    result.map = map.copyWith({.nodes = nodes, .edges = edges});
    return result;
}

// Returns only the map, with the edited node in its old list position; edit must keep the node's
// id, since nothing here restores it.
std::optional<ZarnMap> editNode(const ZarnMap& map, const QString& nodeId,
                                const std::function<ZarnNode(const ZarnNode&)>& edit) {
    const qsizetype index = map_tree::indexOfNode(map, nodeId);
    if (index < 0)
        return std::nullopt;
    QList<ZarnNode> nodes = map.nodes();
    nodes[index] = edit(nodes[index]);
    return map.copyWith({.nodes = nodes});
}

std::optional<Edit> linkToParent(const ZarnMap& map, const QString& nodeId, const QString& newParentId) {
    if (nodeId == newParentId || nodeId == map.rootNodeId())
        return std::nullopt;
    const qsizetype index = map_tree::indexOfNode(map, nodeId);
    if (index < 0 || !map.findNode(newParentId))
        return std::nullopt;
    const ZarnNode& node = map.nodes()[index];
    // Refusing descendants keeps the parent links free of cycles: linking a node below its own
    // grandchild would make it its own ancestor.
    if (node.parentId() == newParentId || map_tree::descendantsOf(map, nodeId).contains(newParentId))
        return std::nullopt;
    QList<ZarnNode> nodes = map.nodes();
    // clearManualOffset drops any manual offset the node kept from its old place.
    nodes[index] = node.copyWith({.parentId = newParentId, .clearManualOffset = true});
    QList<ZarnEdge> edges = map_tree::withoutHierarchyEdgesTo(map.edges(), nodeId);
    edges.append(map_tree::hierarchyEdge(newParentId, nodeId));
    return Edit{.map = map.copyWith({.nodes = nodes, .edges = edges}), .select = nodeId};
}

// Only the node's parentId and the hierarchy edges into it are cleared; its descendants keep their
// parents, so the whole branch moves out with it.
std::optional<Edit> unlink(const ZarnMap& map, const QString& nodeId) {
    if (nodeId == map.rootNodeId())
        return std::nullopt;
    const qsizetype index = map_tree::indexOfNode(map, nodeId);
    if (index < 0 || !map.nodes()[index].parentId())
        return std::nullopt;
    QList<ZarnNode> nodes = map.nodes();
    nodes[index] = nodes[index].copyWith({.clearParentId = true});
    const QList<ZarnEdge> edges = map_tree::withoutHierarchyEdgesTo(map.edges(), nodeId);
    return Edit{.map = map.copyWith({.nodes = nodes, .edges = edges}), .select = nodeId};
}

} // namespace map_edits
