#include "state/map_history.h"

#include "models/map_index.h"

#include <utility>

namespace {

void push(QList<ZarnMap>& steps, const ZarnMap& map) {
    // A step keeps the map's records but not its node index: a hundred indexes of a large map would
    // weigh several times the steps themselves. An undone step builds its index again when asked.
    steps.append(MapIndex::ifShared(map) ? map.copyWith({}) : map);
    if (steps.size() > MapHistory::kMaxSteps)
        steps.remove(0, steps.size() - MapHistory::kMaxSteps);
}

// A value kept while the map was in the trash (a rename there) must not send the open map back.
ZarnMap keptOutOfTrash(const ZarnMap& step) {
    return step.isTrashed() ? step.copyWith({.clearDeletedAt = true}) : step;
}

} // namespace

void MapHistory::record(const ZarnMap& previous) {
    push(m_undo, previous);
    m_redo.clear();
}

std::optional<ZarnMap> MapHistory::undo(const ZarnMap& current) {
    if (m_undo.isEmpty())
        return std::nullopt;
    const ZarnMap step = m_undo.takeLast();
    push(m_redo, current);
    return keptOutOfTrash(step);
}

std::optional<ZarnMap> MapHistory::redo(const ZarnMap& current) {
    if (m_redo.isEmpty())
        return std::nullopt;
    const ZarnMap step = m_redo.takeLast();
    push(m_undo, current);
    return keptOutOfTrash(step);
}

bool MapHistory::beginDrag(const ZarnMap& start) {
    if (m_dragStart)
        return false;
    m_dragStart = start;
    m_dragMovedSomething = false;
    return true;
}

bool MapHistory::endDrag() {
    const std::optional<ZarnMap> start = std::exchange(m_dragStart, std::nullopt);
    const bool moved = std::exchange(m_dragMovedSomething, false);
    if (!start || !moved)
        return false;
    record(*start);
    return true;
}
