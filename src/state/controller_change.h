#pragma once

#include <QSet>
#include <QString>
#include <optional>

// What the last notification of the controller was about, so views update only what changed.
// Read it from a slot connected to `ZarnMapController::changed()`; it describes that one
// notification and is replaced by the next.
struct ControllerChange {
    // Anything may have changed (a load finished, another map opened or the open one closed, the
    // nodes reordered): rebuild every view. The other fields are filled as far as known.
    bool everything = true;

    // Library level: maps whose stored value changed (title, tags, trash mark, content), maps
    // added or removed, and whether the library order changed.
    QSet<QString> mapsChanged;
    QSet<QString> mapsAdded;
    QSet<QString> mapsRemoved;
    bool libraryOrderChanged = false;
    // A setting or the tag catalogue changed.
    bool settingsChanged = false;

    // Inside the open map `mapId` (empty when none is open): the node and edge ids that were added,
    // changed (any field) or removed.
    QString mapId;
    QSet<QString> nodesAdded;
    QSet<QString> nodesChanged;
    QSet<QString> nodesRemoved;
    QSet<QString> edgesAdded;
    QSet<QString> edgesChanged;
    QSet<QString> edgesRemoved;
    // Map-level fields of the open map (title, documents, root...) changed.
    bool mapFieldsChanged = false;

    // Selection: true when nothing but the selection (node, document or panel toggles) changed.
    bool selectionOnly = false;
    // The selected node as of the previous notification and now, given with every description
    // (equal when the selection stayed), so a view repaints just these two.
    std::optional<QString> previousSelectedNodeId;
    std::optional<QString> selectedNodeId;
};
