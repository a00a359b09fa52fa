/*
 * Holds the rules for which links may be made and the state of link mode. PendingLink keeps a mode
 * and a source node from start() until a tap. tapNode then checks the rule for that mode and
 * returns the link to make, if it is allowed.
 */
#include "widgets/canvas_menus/pending_link.h"

#include "models/zarn_map.h"
#include "state/map_tree.h"

bool canLinkNodeToParent(const ZarnMap& map, const QString& childId, const QString& parentId) {
    const ZarnNode* child = map.findNode(childId);
    if (!child || !map.findNode(parentId))
        return false;
    if (childId == map.rootNodeId() || childId == parentId)
        return false;
    if (child->parentId() && *child->parentId() == parentId)
        return false;
    // Refusing a parent that lies below the child keeps the tree free of cycles.
    return !map_tree::descendantsOf(map, childId).contains(parentId);
}

bool canCreateReferenceEdge(const ZarnMap& map, const QString& fromId, const QString& toId) {
    if (fromId == toId)
        return false;
    // Only reference edges count. The reverse direction, and edges of other kinds, do not block a
    // new arrow.
    for (const ZarnEdge& edge : map.edges()) {
        if (edge.isReference() && edge.fromNodeId() == fromId && edge.toNodeId() == toId)
            return false;
    }
    return true;
}

std::optional<LinkRequest> PendingLink::tapNode(const ZarnMap& map, const QString& tappedId) {
    if (!m_mode || tappedId == m_sourceId)
        return std::nullopt;
    const PendingLinkMode mode = *m_mode;
    // Mode and source are copied before cancel() clears them. A tap on any other node ends link
    // mode even when the link is refused.
    const QString source = m_sourceId;
    cancel();
    const bool allowed = mode == PendingLinkMode::hierarchy ? canLinkNodeToParent(map, tappedId, source)
                                                            : canCreateReferenceEdge(map, source, tappedId);
    if (!allowed)
        return std::nullopt;
    return LinkRequest{mode, source, tappedId};
}
