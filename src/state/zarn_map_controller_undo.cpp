// Node drags, the switch to automatic arrangement, and per-map undo and redo.
#include "state/map_tree.h"
#include "state/zarn_map_controller.h"
#include "utils/layout_utils.h"

#include <cmath>

namespace {

// Collects the node together with all its descendants, so the whole branch moves as one.
QSet<QString> branchOf(const ZarnMap& map, const QString& nodeId) {
    QSet<QString> branch = map_tree::descendantsOf(map, nodeId);
    branch.insert(nodeId);
    return branch;
}

// Puts the dragged node at (x, y) and moves the rest of its branch by the same step. Where a damaged
// file's coordinates make that step infinite or undefined, the rest of the branch stays, so nothing
// becomes NaN or infinite.
ZarnMap movedBranch(const ZarnMap& map, const QString& nodeId, const QSet<QString>& branch, double x,
                    double y, double dx, double dy) {
    // A non-finite step counts as zero, and a non-finite result keeps the old coordinate. For
    // example, p = 10 with d = inf stays 10, and p = 1e308 with d = 1e308 overflows to inf and so
    // stays 1e308.
    const auto follow = [](double p, double d) {
        const double moved = p + (std::isfinite(d) ? d : 0);
        return std::isfinite(moved) ? moved : p;
    };
    QList<ZarnNode> nodes = map.nodes();
    for (ZarnNode& node : nodes) {
        if (node.id() == nodeId)
            node = node.copyWith({.positionX = x, .positionY = y});
        else if (branch.contains(node.id()))
            node = node.copyWith(
                {.positionX = follow(node.positionX(), dx), .positionY = follow(node.positionY(), dy)});
    }
    return map.copyWith({.nodes = nodes});
}

} // namespace

// --- Dragging ------------------------------------------------------------------------------------

void ZarnMapController::beginNodeMove(const QString& nodeId) {
    // Starts the drag record only for a node that exists. operator[] creates the map's history on
    // its first drag.
    const std::optional<ZarnMap> open = selectedMap();
    if (open && open->findNode(nodeId))
        m_histories[open->id()].beginDrag(*open);
}

void ZarnMapController::moveNode(const QString& nodeId, double x, double y) {
    const std::optional<ZarnMap> open = selectedMap();
    if (!open || !std::isfinite(x) || !std::isfinite(y))
        return;
    const ZarnNode* node = open->findNode(nodeId);
    if (!node)
        return;
    // With automatic arrangement on, placement is left to the smart layout, and the branch step
    // below is skipped.
    if (m_preferences.autoArrangeNodes) {
        commitMove(LayoutUtils::moveNodeInSmartLayout(*open, nodeId, QPointF(x, y)));
        return;
    }
    // The step is measured from the node's current position, so repeated calls during a drag move
    // the branch by each increment. A zero step commits nothing.
    const double dx = x - node->positionX();
    const double dy = y - node->positionY();
    if (dx == 0 && dy == 0)
        return;
    const QSet<QString> branch = branchOf(*open, nodeId);
    ZarnMap moved = movedBranch(*open, nodeId, branch, x, y, dx, dy);
    // Overlaps are resolved only outside a drag. During a drag, endNodeMove resolves them once at
    // the end.
    if (m_preferences.preventNodeOverlap && !historyOf(open->id()).isDragging())
        moved = LayoutUtils::resolveOverlaps(moved, branch);
    commitMove(moved);
}

void ZarnMapController::commitMove(const ZarnMap& moved) {
    // While a drag is open, each move is a drag step and dragMoved records it. Otherwise the move
    // commits as a normal edit.
    const auto history = m_histories.find(moved.id());
    const bool dragging = history != m_histories.end() && history->isDragging();
    if (dragging)
        history->dragMoved();
    replaceSelectedMap(moved, dragging ? CommitKind::dragStep : CommitKind::edit);
}

void ZarnMapController::endNodeMove(const QString& nodeId) {
    const std::optional<ZarnMap> open = selectedMap();
    if (!open)
        return;
    // When there is no history, or endDrag reports false, nothing more is done.
    const auto history = m_histories.find(open->id());
    // The drag's start becomes one undo step.
    if (history == m_histories.end() || !history->endDrag())
        return;
    // The quiet commit resolves the overlaps the drag left behind. It uses the map as it was
    // before that commit.
    if (m_preferences.preventNodeOverlap && !m_preferences.autoArrangeNodes)
        replaceSelectedMap(LayoutUtils::resolveOverlaps(*open, branchOf(*open, nodeId)), CommitKind::quiet);
    // The library entry is re-sorted once the drag ends, using the selected map's index.
    resortEntry(indexOfMap(open->id()));
    // The save is not waited for; a failure reaches the user through saveFailed().
    flushPendingChanges();
    notify();
}

// --- Switching arrangement on --------------------------------------------------------------------

bool ZarnMapController::rearrangeOpenMapForAutoArrange() {
    // Returns false when no map is open, so setAutoArrangeNodes sends the notify itself. Siblings
    // are reordered by their current positions before the hierarchical layout.
    const std::optional<ZarnMap> open = selectedMap();
    if (!open)
        return false;
    const ZarnMap reordered = LayoutUtils::reorderAllSiblingsByCurrentPosition(*open);
    replaceSelectedMap(LayoutUtils::arrangeHierarchically(reordered));
    return true;
}

// --- Undo and redo -------------------------------------------------------------------------------

const MapHistory& ZarnMapController::historyOf(const QString& mapId) const {
    // Maps with no history get a shared empty one, so this const lookup never inserts into
    // m_histories.
    static const MapHistory none;
    const auto found = m_histories.constFind(mapId);
    return found == m_histories.cend() ? none : *found;
}

// Returns false when no map is open, when the map has no history, or when there is nothing to
// undo. The earlier map is committed with CommitKind::restore.
bool ZarnMapController::undo() {
    const std::optional<ZarnMap> open = selectedMap();
    if (!open)
        return false;
    const auto history = m_histories.find(open->id());
    if (history == m_histories.end())
        return false;
    const std::optional<ZarnMap> earlier = history->undo(*open);
    if (!earlier)
        return false;
    replaceSelectedMap(*earlier, CommitKind::restore);
    return true;
}

// Mirrors undo, asking the history for the later map instead.
bool ZarnMapController::redo() {
    const std::optional<ZarnMap> open = selectedMap();
    if (!open)
        return false;
    const auto history = m_histories.find(open->id());
    if (history == m_histories.end())
        return false;
    const std::optional<ZarnMap> later = history->redo(*open);
    if (!later)
        return false;
    replaceSelectedMap(*later, CommitKind::restore);
    return true;
}

// False when no map is selected.
bool ZarnMapController::canUndo() const {
    return m_selectedMapId && historyOf(*m_selectedMapId).canUndo();
}

bool ZarnMapController::canRedo() const {
    return m_selectedMapId && historyOf(*m_selectedMapId).canRedo();
}
