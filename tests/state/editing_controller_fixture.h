/*
 * Builds one controller over a temporary directory holding a single map, for the editing tests.
 * The constructor writes the map and the two arrangement preferences to storage, waiting for each
 * write. It then creates the controller, loads the library and opens the map. Only after that does
 * it attach the two spies, so their counts start from zero for the test's own edits. The accessors
 * read the open map back through the controller.
 */
#pragma once

// A controller over a temporary library holding one open map, for the editing tests.
#include "services/file_dialogs.h"
#include "services/formats/interchange_service.h"
#include "services/store/storage_service.h"
#include "state/zarn_map_controller.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Spins the event loop in 5 ms slices until the future finishes, so that queued continuations on
// this thread can run. A plain blocking wait would stall them.
template <typename T> T waitFor(QFuture<T> future) {
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if constexpr (!std::is_void_v<T>)
        return future.result();
    else
        future.waitForFinished(); // rethrows a failure
}

class EditingControllerFixture {
public:
    explicit EditingControllerFixture(const ZarnMap& map, bool autoArrange = false,
                                      bool preventOverlap = true)
        : storage(dir.path()), interchange(dialogs) {
        // Both writes must finish before the controller loads, or loadMaps could read a library
        // without the map or with other preferences.
        waitFor(storage.saveAllMaps({map}, {}));
        waitFor(
            storage.savePreferences({.autoArrangeNodes = autoArrange, .preventNodeOverlap = preventOverlap}));
        controller = std::make_unique<ZarnMapController>(
            ZarnMapController::Services{.storage = &storage,
                                        .fileDialogs = &dialogs,
                                        .clock = [] { return QDateTime::currentDateTime(); },
                                        .interchange = &interchange});
        waitFor(controller->loadMaps());
        controller->openMap(map.id());
        // The spies are created after load and open, so those notifications are not counted and
        // tests can compare counts against exact small numbers.
        changes = std::make_unique<QSignalSpy>(controller.get(), &ZarnMapController::changed);
        saves = std::make_unique<QSignalSpy>(controller.get(), &ZarnMapController::savingLibrary);
    }

    // Requires an open map; the constructor opened one, and the result is dereferenced without a
    // check.
    ZarnMap map() const { return *controller->selectedMap(); }
    ZarnNode node(const QString& id) const {
        const std::optional<ZarnNode> found = map().nodeById(id);
        // An unknown id gives a default-constructed node rather than failing, so tests can query
        // deleted nodes.
        return found ? *found : ZarnNode();
    }
    // Counts the undo entries recorded for the open map.
    qsizetype undoSteps() const { return controller->undoHistoryOf(map().id()).size(); }
    // The map's content without the update stamp, to tell whether an edit changed anything.
    QByteArray content() const { return map().copyWith({.updatedAt = QDateTime()}).toJsonBytes(false); }

    // Declaration order is construction order: dir exists before storage takes its path, and
    // dialogs exists before interchange takes it. The controller, declared later, is destroyed
    // before the services it points to.
    QTemporaryDir dir;
    StorageService storage;
    ScriptedFileDialogs dialogs;
    InterchangeService interchange;
    std::unique_ptr<ZarnMapController> controller;
    std::unique_ptr<QSignalSpy> changes;
    std::unique_ptr<QSignalSpy> saves;
};
