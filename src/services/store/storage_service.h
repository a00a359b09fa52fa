#pragma once

#include "models/zarn_map.h"
#include "services/store/library_load_result.h"
#include "services/store/preferences.h"
#include "services/store/storage_error.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// Keeps the map library, the tag catalogue and the preferences as JSON files in the documents
// folder. Holds no data of its own: every call finds its files again. All file work runs off the
// calling thread; every operation returns at once with a future.
//
// Loads never fail (damaged or missing files give fallbacks and defaults). Saves fail with
// StorageError. Library saves run one at a time in the order asked; a save asked for while an
// earlier one is still waiting to start replaces it, and the replaced save's future finishes with
// the one that replaced it (that save writes the newer library, which is what its caller wanted).
// Preference saves and loads also run one at a time in the order asked, so each sees the keys the
// previous ones wrote.
class StorageService {
public:
    // An empty folder means the user's documents folder.
    explicit StorageService(QString documentsFolder = {});
    // Waits for the saves already asked for: nothing queued is lost at shut-down.
    ~StorageService();

    // Returns once everything already asked of the workers has run and reported, continuations
    // included: whoever attached them may then go away safely.
    void waitForPendingWork();

    StorageService(const StorageService&) = delete;
    StorageService& operator=(const StorageService&) = delete;

    const QString& documentsFolder() const;

    // Library: "zarn_maps.json", falling back to its ".tmp" file, then to the backup, then empty.
    QFuture<LibraryLoadResult> loadAllMaps();
    // Writes `maps` in order, then `unreadableMaps` unchanged (pass back what loadAllMaps gave).
    QFuture<void> saveAllMaps(const QList<ZarnMap>& maps, const QList<QByteArray>& unreadableMaps);

    // "zarn_map_prefs.json": read in one go; a missing or damaged file gives the defaults.
    QFuture<Preferences> loadPreferences();
    // Writes every preference, keeping the file's other keys.
    QFuture<void> savePreferences(const Preferences& preferences);

    // The files, for tests and diagnostics.
    QString storageFile() const;
    QString tempStorageFile() const;
    QString backupFile() const;
    QString prefsFile() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
