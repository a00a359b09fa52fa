// Node drags, the switch to automatic arrangement, and per-map undo and redo.
#include "state/map_tree.h"
#include "state/zarn_map_controller.h"
#include "utils/layout_utils.h"

#include <cmath>

namespace {

QList<ZarnMap> trimmedHistory(QList<ZarnMap> history) {
    if (history.size() > ZarnMapController::kMaxUndoSnapshots)
        history.remove(0, history.size() - ZarnMapController::kMaxUndoSnapshots);
    return history;
}

// A snapshot taken while the map was in the trash (a rename there) must not send the open map back.
ZarnMap keptOutOfTrash(const ZarnMap& snapshot) {
    return snapshot.isTrashed() ? snapshot.copyWith({.clearDeletedAt = true}) : snapshot;
}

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
    const std::optional<ZarnMap> open = selectedMap();
    if (!open || !open->findNode(nodeId) || m_moveStartSnapshots.contains(open->id()))
        return;
    m_moveStartSnapshots.insert(open->id(), *open);
}

void ZarnMapController::moveNode(const QString& nodeId, double x, double y) {
    const std::optional<ZarnMap> open = selectedMap();
    if (!open || !std::isfinite(x) || !std::isfinite(y))
        return;
    const ZarnNode* node = open->findNode(nodeId);
    if (!node)
        return;
    if (m_autoArrangeNodes) {
        commitMove(LayoutUtils::moveNodeInSmartLayout(*open, nodeId, QPointF(x, y)));
        return;
    }
    const double dx = x - node->positionX();
    const double dy = y - node->positionY();
    if (dx == 0 && dy == 0)
        return;
    const QSet<QString> branch = branchOf(*open, nodeId);
    ZarnMap moved = movedBranch(*open, nodeId, branch, x, y, dx, dy);
    const bool dragging = m_moveStartSnapshots.contains(open->id());
    if (m_preventNodeOverlap && !dragging)
        moved = LayoutUtils::resolveOverlaps(moved, branch);
    commitMove(moved);
}

void ZarnMapController::commitMove(const ZarnMap& moved) {
    const bool dragging = m_moveStartSnapshots.contains(moved.id());
    if (dragging)
        m_mapsMovedDuringDrag.insert(moved.id());
    // Drag steps leave the library order alone; the drag's end puts the map in place once.
    replaceSelectedMap(moved, {.autosave = !dragging, .recordHistory = !dragging, .resort = !dragging});
}

void ZarnMapController::endNodeMove(const QString& nodeId) {
    const std::optional<ZarnMap> open = selectedMap();
    if (!open)
        return;
    const std::optional<ZarnMap> start = m_moveStartSnapshots.contains(open->id())
                                             ? std::optional<ZarnMap>(m_moveStartSnapshots.take(open->id()))
                                             : std::nullopt;
    const bool moved = m_mapsMovedDuringDrag.remove(open->id());
    if (!start || !moved)
        return;
    if (m_preventNodeOverlap && !m_autoArrangeNodes) {
        replaceSelectedMap(LayoutUtils::resolveOverlaps(*open, branchOf(*open, nodeId)),
                           {.autosave = false, .recordHistory = false, .resort = false, .notify = false});
    }
    resortEntry(indexOfMap(open->id()));
    recordUndoSnapshot(*start);
    // The save is not waited for; a failure reaches the user through saveFailed().
    flushPendingChanges();
    notify();
}

// --- Switching arrangement on --------------------------------------------------------------------

bool ZarnMapController::rearrangeOpenMapForAutoArrange() {
    const std::optional<ZarnMap> open = selectedMap();
    if (!open)
        return false;
    const ZarnMap reordered = LayoutUtils::reorderAllSiblingsByCurrentPosition(*open);
    replaceSelectedMap(LayoutUtils::arrangeHierarchically(reordered));
    return true;
}

// --- Undo and redo -------------------------------------------------------------------------------

bool ZarnMapController::undo() {
    const std::optional<ZarnMap> open = selectedMap();
    if (!open)
        return false;
    QList<ZarnMap>& undoList = m_undoHistory[open->id()];
    if (undoList.isEmpty()) {
        m_undoHistory.remove(open->id());
        return false;
    }
    const ZarnMap snapshot = undoList.takeLast();
    m_redoHistory[open->id()] = trimmedHistory(m_redoHistory.value(open->id()) << *open);
    replaceSelectedMap(keptOutOfTrash(snapshot), {.autosave = true, .recordHistory = false});
    return true;
}

bool ZarnMapController::redo() {
    const std::optional<ZarnMap> open = selectedMap();
    if (!open)
        return false;
    QList<ZarnMap>& redoList = m_redoHistory[open->id()];
    if (redoList.isEmpty()) {
        m_redoHistory.remove(open->id());
        return false;
    }
    const ZarnMap snapshot = redoList.takeLast();
    m_undoHistory[open->id()] = trimmedHistory(m_undoHistory.value(open->id()) << *open);
    replaceSelectedMap(keptOutOfTrash(snapshot), {.autosave = true, .recordHistory = false});
    return true;
}

bool ZarnMapController::canUndo() const {
    return m_selectedMapId && !m_undoHistory.value(*m_selectedMapId).isEmpty();
}

bool ZarnMapController::canRedo() const {
    return m_selectedMapId && !m_redoHistory.value(*m_selectedMapId).isEmpty();
}
