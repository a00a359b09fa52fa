// Pasting: branches from the clipboard join the open map under one node.
#include "models/ids.h"
#include "services/formats/map_fragment.h"
#include "state/map_tree.h"
#include "state/zarn_map_controller.h"
#include "utils/layout_utils.h"
#include "utils/node_layout.h"

#include <QHash>
#include <QSet>

std::optional<QString> ZarnMapController::pasteFragment(const QString& parentId,
                                                        const MapFragment& fragment) {
    const std::optional<ZarnMap> open = selectedMap();
    if (!open || fragment.isEmpty() || fragment.nodes.size() > map_fragment::kMaxNodes)
        return std::nullopt;
    if (!open->findNode(parentId))
        return std::nullopt;
    // Repeated ids, cycles and stray arrows never reach the map, whoever built the fragment.
    const MapFragment pasted = map_fragment::normalized(fragment);

    QHash<QString, QString> newIds;
    newIds.reserve(pasted.nodes.size());
    for (const ZarnNode& node : pasted.nodes)
        newIds.insert(node.id(), newZarnId());

    // The branches keep their shape; the first one starts where a new child of the parent would.
    const ZarnNode& first = pasted.nodes.first();
    const ZarnNode* parent = open->findNode(parentId);
    const QPointF anchor = m_preferences.autoArrangeNodes
                               ? QPointF(parent->positionX() + NodeLayout::minWidth, parent->positionY())
                               : LayoutUtils::nextChildPosition(*open, parentId);
    const QPointF shift = anchor - QPointF(first.positionX(), first.positionY());

    // The pasted branch is selected, so it must be in sight: folds above it open, as for a new child.
    QList<QString> folds = map_tree::collapsedAncestorsOf(*open, parentId);
    if (parent->isCollapsed())
        folds.append(parentId);
    QList<ZarnNode> nodes = map_tree::unfolded(open->nodes(), folds);
    QList<ZarnEdge> edges = open->edges();
    nodes.reserve(nodes.size() + pasted.nodes.size());
    QSet<QString> pastedIds;
    pastedIds.reserve(pasted.nodes.size());
    std::optional<QString> firstId;
    for (const ZarnNode& node : pasted.nodes) {
        ZarnNodeFields fields = node.fields();
        fields.id = newIds.value(node.id());
        const bool top = !fields.parentId;
        fields.parentId = top ? parentId : newIds.value(*fields.parentId);
        if (top) {
            // An offset from a place in another map means nothing here.
            fields.manualOffsetX = 0;
            fields.manualOffsetY = 0;
        }
        fields.positionX += shift.x();
        fields.positionY += shift.y();
        fields.textStyles = normalizedTextStyles(fields.text, fields.textStyles);
        edges.append(map_tree::hierarchyEdge(*fields.parentId, fields.id));
        if (!firstId)
            firstId = fields.id;
        pastedIds.insert(fields.id);
        nodes.append(ZarnNode(std::move(fields)));
    }
    for (const ZarnEdge& edge : pasted.references) {
        edges.append(ZarnEdge(newZarnId(), newIds.value(edge.fromNodeId()), newIds.value(edge.toNodeId()),
                              true, edge.label(), edge.controlOffsetX(), edge.controlOffsetY()));
    }

    ZarnMap result = open->copyWith({.nodes = nodes, .edges = edges});
    if (m_preferences.autoArrangeNodes)
        result = LayoutUtils::arrangeHierarchically(result);
    else if (m_preferences.preventNodeOverlap)
        result = LayoutUtils::resolveOverlaps(result, pastedIds);
    m_selectedNodeId = firstId;
    replaceSelectedMap(result);
    return firstId;
}
