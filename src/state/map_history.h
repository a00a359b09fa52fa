#pragma once

#include "models/zarn_map.h"

#include <QList>
#include <optional>

// One map's undo and redo steps: earlier values of the map, oldest first, at most kMaxSteps each.
// A drag is one step however many moves it made: its start is kept aside and recorded once, at its
// end, when something moved.
class MapHistory {
public:
    static constexpr int kMaxSteps = 100;

    const QList<ZarnMap>& undoSteps() const { return m_undo; }
    const QList<ZarnMap>& redoSteps() const { return m_redo; }
    bool canUndo() const { return !m_undo.isEmpty(); }
    bool canRedo() const { return !m_redo.isEmpty(); }

    // A new step back to `previous`; what was undone can no longer be redone.
    void record(const ZarnMap& previous);
    // The value to go back to, with `current` kept for redo; nullopt with nothing to undo.
    std::optional<ZarnMap> undo(const ZarnMap& current);
    // The value to go forward to, with `current` kept for undo; nullopt with nothing to redo.
    std::optional<ZarnMap> redo(const ZarnMap& current);

    // Starts a drag from `start`; false (and nothing kept) while one is running.
    bool beginDrag(const ZarnMap& start);
    bool isDragging() const { return m_dragStart.has_value(); }
    // The running drag moved something.
    void dragMoved() { m_dragMovedSomething = isDragging(); }
    // Ends the drag and records its start as one step when it moved something; false otherwise.
    bool endDrag();

private:
    QList<ZarnMap> m_undo;
    QList<ZarnMap> m_redo;
    std::optional<ZarnMap> m_dragStart;
    bool m_dragMovedSomething = false;
};
