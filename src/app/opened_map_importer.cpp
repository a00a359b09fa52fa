/*
 * Queues map files for import, holds them while the controller is still loading, and then imports
 * them one at a time in the order asked. importPath adds a path to the waiting list. startWaiting
 * either starts a 50 ms poll that calls it again or passes the first waiting path to importNow.
 * finish runs after each success or failure, and it either starts the next path or signals idle.
 */
#include "app/opened_map_importer.h"

#include "l10n/app_localizations.h"
#include "services/localized_error.h"
#include "services/store/storage_error.h"
#include "state/zarn_map_controller.h"
#include "widgets/ui_context.h"

namespace {

// How often to look again while the library loads.
constexpr int kLoadPollMs = 50;

} // namespace

OpenedMapImporter::OpenedMapImporter(UiContext& context, QObject* parent)
    : QObject(parent), m_context(context) {
    m_loadPoll.setInterval(kLoadPollMs);
    connect(&m_loadPoll, &QTimer::timeout, this, &OpenedMapImporter::startWaiting);
}

void OpenedMapImporter::importPaths(const QStringList& paths) {
    for (const QString& path : paths)
        importPath(path);
}

void OpenedMapImporter::importPath(const QString& path) {
    // A path that is already waiting or being imported is dropped, so asking for it twice imports
    // it once.
    if (m_waiting.contains(path) || m_inFlight.contains(path))
        return;
    m_waiting.append(path);
    startWaiting();
}

void OpenedMapImporter::startWaiting() {
    if (m_context.controller().isLoading()) {
        if (!m_loadPoll.isActive())
            m_loadPoll.start();
        return;
    }
    // The poll stops as soon as the load is over, even when there is nothing to start.
    m_loadPoll.stop();
    // One at a time, in the order asked, so the last file named is the one left open.
    if (!m_inFlight.isEmpty() || m_waiting.isEmpty())
        return;
    importNow(m_waiting.takeFirst());
}

void OpenedMapImporter::importNow(const QString& path) {
    m_inFlight.insert(path);
    // The failure handlers are tried in order. A LocalizedError shows its own message, and a
    // StorageError reports a save failure. Anything else falls to the last handler, which names
    // the path.
    m_context.controller()
        .importMapFromPath(path)
        .then(this,
              [this, path](const ZarnMap& map) {
                  Q_EMIT mapOpened(map.id());
                  finish(path);
              })
        .onFailed(this,
                  [this, path](const LocalizedError& error) {
                      m_context.showMessage(m_context.l10n().shellOpenFileFailed(error.message()));
                      finish(path);
                  })
        .onFailed(this,
                  [this, path](const StorageError& error) {
                      // The map is in the library and open; only writing it failed.
                      m_context.showMessage(m_context.l10n().shellSaveFailed(error.reason()));
                      finish(path);
                  })
        .onFailed(this, [this, path] {
            m_context.showMessage(m_context.l10n().shellOpenFileFailed(path));
            finish(path);
        });
}

// Example: two paths are asked for during a load. The first finish starts the second path, and the
// second finish emits idle.
void OpenedMapImporter::finish(const QString& path) {
    m_inFlight.remove(path);
    if (m_waiting.isEmpty() && m_inFlight.isEmpty())
        Q_EMIT idle();
    else
        startWaiting();
}
