// Node editing: adding, deleting, resizing, relinking and restyling nodes of the open map.
#include "state/map_edits.h"
#include "state/map_tree.h"
#include "state/zarn_map_controller.h"
#include "utils/layout_utils.h"
#include "utils/node_layout.h"

#include <algorithm>
#include <cmath>

namespace {

// Returns the trimmed text, or nullopt when nothing is left after trimming. For example, "  a "
// gives "a", while "   " gives nullopt. The callers use nullopt to clear notes or links instead of
// storing a blank string.
std::optional<QString> trimmedOrNone(const QString& value) {
    const QString trimmed = value.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace

// When autoArrangeNodes is off, the map comes back unchanged. When it is on, the whole map gets a
// fresh hierarchical layout.
ZarnMap ZarnMapController::autoArranged(const ZarnMap& map) const {
    return m_preferences.autoArrangeNodes ? LayoutUtils::arrangeHierarchically(map) : map;
}

void ZarnMapController::commitArranged(const ZarnMap& map) {
    replaceSelectedMap(autoArranged(map));
}

// Does nothing when no map is open or when map_edits::editNode yields no map. Resize and text
// edits pass arrange = true. Colour, notes, link and image edits pass false, so positions stay as
// they are.
void ZarnMapController::editNode(const QString& nodeId, const std::function<ZarnNode(const ZarnNode&)>& edit,
                                 bool arrange) {
    const std::optional<ZarnMap> open = selectedMap();
    if (!open)
        return;
    if (const std::optional<ZarnMap> edited = map_edits::editNode(*open, nodeId, edit))
        replaceSelectedMap(arrange ? autoArranged(*edited) : *edited);
}

// A null edit means nothing changed: there is no commit and nullopt is returned. A given select
// wins over clearSelection. With neither flag, the current selection is kept. The selection is set
// before the map is committed, so the commit runs with it in place. Returns the id to select, if
// any.
std::optional<QString> ZarnMapController::commitEdit(const std::optional<map_edits::Edit>& edit) {
    if (!edit)
        return std::nullopt;
    if (edit->select)
        m_selectedNodeId = edit->select;
    else if (edit->clearSelection)
        m_selectedNodeId.reset();
    commitArranged(edit->map);
    return edit->select;
}

// Does not notify when no map is open or when the same id is selected again.
void ZarnMapController::selectNode(const std::optional<QString>& nodeId) {
    if (!selectedMap() || m_selectedNodeId == nodeId)
        return;
    m_selectedNodeId = nodeId;
    notify();
}

// --- Adding --------------------------------------------------------------------------------------

std::optional<QString> ZarnMapController::addChild(const QString& parentId, std::optional<QPointF> position) {
    const std::optional<ZarnMap> open = selectedMap();
    if (!open)
        return std::nullopt;
    // The arrange preference goes to map_edits for the new node's placement. commitEdit then
    // arranges the whole map again through commitArranged.
    return commitEdit(map_edits::addChild(*open, parentId, position, m_preferences.autoArrangeNodes));
}

// With nothing selected this returns nullopt and no node is added.
std::optional<QString> ZarnMapController::addChildToSelected() {
    if (!m_selectedNodeId)
        return std::nullopt;
    return addChild(*m_selectedNodeId);
}

std::optional<QString> ZarnMapController::addChildToSelectedAt(double x, double y) {
    if (!m_selectedNodeId)
        return std::nullopt;
    return addChild(*m_selectedNodeId, QPointF(x, y));
}

std::optional<QString> ZarnMapController::addSiblingOf(const QString& nodeId) {
    const std::optional<ZarnMap> open = selectedMap();
    if (!open)
        return std::nullopt;
    return commitEdit(map_edits::addSibling(*open, nodeId, m_preferences.autoArrangeNodes));
}

// Needs both an open map and a selected node. The selection afterwards follows what the returned
// edit asks for.
std::optional<QString> ZarnMapController::addParentToSelected() {
    const std::optional<ZarnMap> open = selectedMap();
    if (!open || !m_selectedNodeId)
        return std::nullopt;
    return commitEdit(map_edits::addParent(*open, *m_selectedNodeId));
}

// An empty ZarnNodeChanges adds a node with no extra fields.
std::optional<QString> ZarnMapController::addStandaloneNode(double x, double y) {
    return addFreeNode(x, y, {});
}

std::optional<QString> ZarnMapController::addStandaloneImageNode(double x, double y,
                                                                 const QByteArray& imageData,
                                                                 const QString& imageMimeType,
                                                                 const QString& imageName) {
    // Image bytes that are empty or only whitespace add no node, and the call returns nullopt.
    const QByteArray data = imageData.trimmed();
    if (data.isEmpty())
        return std::nullopt;
    return addFreeNode(
        x, y,
        {.imageData = data, .imageMimeType = imageMimeType.trimmed(), .imageName = imageName.trimmed()});
}

// Unlike commitEdit, this skips arrangement and ignores clearSelection. The selection is always
// overwritten with the edit's select, even when that is nullopt.
std::optional<QString> ZarnMapController::addFreeNode(double x, double y, const ZarnNodeChanges& extra) {
    const std::optional<ZarnMap> open = selectedMap();
    if (!open)
        return std::nullopt;
    // Free nodes are placed where asked: not arranged.
    const std::optional<map_edits::Edit> edit = map_edits::addFreeNode(*open, x, y, extra);
    if (!edit)
        return std::nullopt;
    m_selectedNodeId = edit->select;
    replaceSelectedMap(edit->map);
    return edit->select;
}

// --- Deleting ------------------------------------------------------------------------------------

void ZarnMapController::deleteNode(const QString& nodeId, bool keepChildren) {
    // The current selection is passed in so the returned edit can say whether to select another
    // node or clear the selection.
    if (const std::optional<ZarnMap> open = selectedMap())
        commitEdit(map_edits::deleteNode(*open, nodeId, keepChildren, m_selectedNodeId));
}

// --- Size, text and other fields -------------------------------------------------------------------

void ZarnMapController::resizeNode(const QString& nodeId, double width, double height) {
    // The NaN check is needed because std::clamp lets NaN through: both of its comparisons are
    // false, so it returns the value unchanged. Infinities, by contrast, are clamped to the
    // limits.
    if (std::isnan(width) || std::isnan(height))
        return;
    const double w = std::clamp(width, kMinNodeWidth, kMaxNodeWidth);
    const double h = std::clamp(height, kMinNodeHeight, kMaxNodeHeight);
    // The lambda captures w and h by reference. This works because editNode calls it before
    // returning.
    editNode(
        nodeId, [&](const ZarnNode& n) { return n.copyWith({.width = w, .height = h}); }, true);
}

// Plain text carries no style ranges, so any earlier styling of the node is replaced by an empty
// list.
void ZarnMapController::updateNodeText(const QString& nodeId, const QString& text) {
    updateNodeRichText(nodeId, text, {});
}

void ZarnMapController::updateNodeRichText(const QString& nodeId, const QString& text,
                                           const QList<ZarnTextStyleRange>& styles) {
    const QString trimmed = text.trimmed();
    // Style ranges are checked against the trimmed text, because the trimmed text is what gets
    // stored.
    const QList<ZarnTextStyleRange> normalized = normalizedTextStyles(trimmed, styles);
    editNode(
        nodeId, [&](const ZarnNode& n) { return n.copyWith({.text = trimmed, .textStyles = normalized}); },
        true);
}

QList<ZarnTextStyleRange> ZarnMapController::normalizedTextStyles(const QString& text,
                                                                  const QList<ZarnTextStyleRange>& styles) {
    // The length is capped at INT_MAX because qsizetype can be wider than int, and
    // clampedTextStyles takes an int.
    return clampedTextStyles(styles, int(std::min<qsizetype>(text.size(), std::numeric_limits<int>::max())));
}

// No range check is made on colorIndex here. The value is stored as given, with no rearrangement.
void ZarnMapController::setNodeColor(const QString& nodeId, int colorIndex) {
    editNode(
        nodeId, [&](const ZarnNode& n) { return n.copyWith({.colorIndex = colorIndex}); }, false);
}

void ZarnMapController::updateNodeNotes(const QString& nodeId, const QString& notes) {
    const std::optional<QString> value = trimmedOrNone(notes);
    // When the notes are empty after trimming, value is nullopt and clearNotes is true, so the
    // field is removed rather than set.
    editNode(
        nodeId, [&](const ZarnNode& n) { return n.copyWith({.notes = value, .clearNotes = !value}); }, false);
}

void ZarnMapController::updateNodeLink(const QString& nodeId, const QString& link) {
    const std::optional<QString> value = trimmedOrNone(link);
    // Same rule as for notes: a blank link removes the field.
    editNode(
        nodeId, [&](const ZarnNode& n) { return n.copyWith({.link = value, .clearLink = !value}); }, false);
}

void ZarnMapController::updateNodeImage(const QString& nodeId, const QByteArray& imageData,
                                        const QString& imageMimeType, const QString& imageName) {
    const QByteArray data = imageData.trimmed();
    // Whitespace-only or empty data is treated as removing the image.
    if (data.isEmpty()) {
        clearNodeImage(nodeId);
        return;
    }
    editNode(
        nodeId,
        [&](const ZarnNode& n) {
            return n.copyWith({.imageData = data,
                               .imageMimeType = imageMimeType.trimmed(),
                               .imageName = imageName.trimmed()});
        },
        false);
}

void ZarnMapController::clearNodeImage(const QString& nodeId) {
    editNode(
        nodeId, [](const ZarnNode& n) { return n.copyWith({.clearImage = true}); }, false);
}

// --- Relinking -----------------------------------------------------------------------------------

void ZarnMapController::linkNodeToParent(const QString& nodeId, const QString& newParentId) {
    // The relink result goes through commitEdit, so the selection and arrangement rules of other
    // structural edits apply here too.
    if (const std::optional<ZarnMap> open = selectedMap())
        commitEdit(map_edits::linkToParent(*open, nodeId, newParentId));
}

void ZarnMapController::unlinkNode(const QString& nodeId) {
    if (const std::optional<ZarnMap> open = selectedMap())
        commitEdit(map_edits::unlink(*open, nodeId));
}

// --- Visibility ----------------------------------------------------------------------------------

QList<ZarnNode> ZarnMapController::visibleNodes(const ZarnMap& map) {
    // When nothing is hidden, the node list is returned as is. Otherwise, collapsed-away nodes are
    // dropped and the order is kept.
    const QSet<QString> hidden = map_tree::hiddenByCollapse(map);
    if (hidden.isEmpty())
        return map.nodes();
    QList<ZarnNode> result;
    for (const ZarnNode& node : map.nodes()) {
        if (!hidden.contains(node.id()))
            result.append(node);
    }
    return result;
}

QList<ZarnEdge> ZarnMapController::visibleEdges(const ZarnMap& map) {
    // An edge is kept only when both of its ends are visible. This holds for every edge in
    // map.edges(), including those created as references.
    QSet<QString> visible;
    for (const ZarnNode& node : visibleNodes(map))
        visible.insert(node.id());
    QList<ZarnEdge> result;
    for (const ZarnEdge& edge : map.edges()) {
        if (visible.contains(edge.fromNodeId()) && visible.contains(edge.toNodeId()))
            result.append(edge);
    }
    return result;
}
