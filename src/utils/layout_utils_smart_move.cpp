#include "utils/layout_utils.h"

#include "utils/layout_graph.h"
#include "utils/node_layout.h"

#include <algorithm>
#include <cmath>

namespace {

ZarnMap withNode(const ZarnMap& map, const QString& nodeId, const ZarnNodeChanges& changes) {
    QList<ZarnNode> nodes = map.nodes();
    for (ZarnNode& node : nodes) {
        if (node.id() == nodeId) {
            node = node.copyWith(changes);
            break;
        }
    }
    return map.copyWith({.nodes = nodes});
}

// Inside the dead band around the parent's centre a drag must not change the child's side, but the
// arrangement and the sibling order read the side from the node's position. So while no switch is asked
// for, the node is put down no further than its parent's centre line on its own side; the drag distance
// is still measured from the requested position.
double sideKeepingX(const ZarnMap& map, const ZarnNode& node, double requestedX, bool switchesSide) {
    const ZarnNode* parent = node.parentId() ? map.findNode(*node.parentId()) : nullptr;
    if (switchesSide || !parent)
        return requestedX;
    const double width = NodeLayout::sizeFor(node).width();
    const double parentCentre = parent->positionX() + NodeLayout::sizeFor(*parent).width() / 2;
    const int current = LayoutGraph::sideOf(node.positionX(), width, parent->positionX(),
                                            NodeLayout::sizeFor(*parent).width());
    const double centre = requestedX + width / 2;
    if (current > 0 && centre < parentCentre)
        return parentCentre - width / 2; // equal centres count as right
    if (current < 0 && centre >= parentCentre)
        return parentCentre - width / 2 - 1;
    return requestedX;
}

} // namespace

ZarnMap LayoutUtils::moveNodeInSmartLayout(const ZarnMap& map, const QString& nodeId,
                                           const QPointF& requested) {
    const ZarnNode* node = map.findNode(nodeId);
    if (!node)
        return map;
    const bool switchesSide = requestSwitchesChildSide(map, nodeId, requested);
    const ZarnMap moved = withNode(
        map, nodeId,
        {.positionX = sideKeepingX(map, *node, requested.x(), switchesSide), .positionY = requested.y()});
    const ZarnMap reordered = reorderSiblingsForSmartLayout(moved, nodeId);

    if (switchesSide)
        return arrangeHierarchically(withNode(reordered, nodeId, {.clearManualOffset = true}));

    const QPointF drag = requested - automaticPositionFor(reordered, nodeId);
    double offsetX = 0;
    double offsetY = 0;
    // A node whose parent is missing is arranged as a free-standing tree, so it moves like one.
    const bool hasParent = node->parentId() && map.findNode(*node->parentId());
    if (hasParent) {
        // Children keep only a small nudge, and only after a long drag; anything less snaps back.
        if (std::abs(drag.x()) >= keepOffsetDragX)
            offsetX = std::clamp(drag.x(), -keptOffsetX, keptOffsetX);
        if (std::abs(drag.y()) >= keepOffsetDragY)
            offsetY = std::clamp(drag.y(), -keptOffsetY, keptOffsetY);
        if (!(std::abs(drag.y()) >= keepOffsetDragY || std::abs(offsetX) >= keptOffsetX))
            offsetX = offsetY = 0;
    } else if (std::hypot(drag.x(), drag.y()) >= keepTopLevelDrag) {
        // A drag from a damaged position must not store NaN offsets.
        offsetX = std::isfinite(drag.x()) ? drag.x() : 0;
        offsetY = std::isfinite(drag.y()) ? drag.y() : 0;
    }
    return arrangeHierarchically(
        withNode(reordered, nodeId, {.manualOffsetX = offsetX, .manualOffsetY = offsetY}));
}
