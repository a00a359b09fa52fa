#pragma once

#include "models/zarn_map.h"
#include "state/map_sort_option.h"
#include "state/maps_archive_import_mode.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class DocxOutlineImportService;
class ExportImportService;
class OpmlImportService;
class QTimer;
class StorageService;

// How the controller's commit step treats one change.
struct MapCommitOptions {
    bool autosave = true;      // restart the autosave timer
    bool recordHistory = true; // keep the replaced value as an undo step
};

// The one application-wide state object: the library, the selection, the settings and the saving
// policy. Screens read it after every `changed()` and call its operations; nothing else changes the
// library. Operations returning a QFuture complete after their file work; the in-memory change and
// the notification have happened when they return.
//
// The class is split by concern over several zarn_map_controller_*.cpp files.
class ZarnMapController : public QObject {
    Q_OBJECT

public:
    // What the controller is built with; kept for its lifetime.
    struct Services {
        StorageService* storage = nullptr;
        // The current local time; tests pin it.
        std::function<QDateTime()> clock;
        // Map files and backup archives, OPML and Word outlines; needed by the imports and exports.
        ExportImportService* exportImport = nullptr;
        OpmlImportService* opml = nullptr;
        DocxOutlineImportService* docx = nullptr;
    };

    static constexpr int kAutoSaveDelayMs = 650;
    static constexpr int kMaxUndoSnapshots = 100;

    explicit ZarnMapController(Services services, QObject* parent = nullptr);
    ~ZarnMapController() override;

    // --- State ---------------------------------------------------------------------------------

    // Every map, trashed ones included, in the order of `sortOption()`.
    const QList<ZarnMap>& library() const { return m_library; }
    // Maps of the library file that could not be read, kept as their original JSON text so that
    // every save writes them back.
    const QList<QByteArray>& unreadableMaps() const { return m_unreadableMaps; }
    // Maps not in the trash, in library order.
    QList<ZarnMap> maps() const;
    // Maps in the trash, in library order.
    QList<ZarnMap> trashedMaps() const;
    // The open map: nullopt when none is open or the id names a trashed or missing map.
    std::optional<ZarnMap> selectedMap() const;

    const std::optional<QString>& selectedMapId() const { return m_selectedMapId; }
    const std::optional<QString>& selectedNodeId() const { return m_selectedNodeId; }
    const std::optional<QString>& selectedReferenceDocumentId() const {
        return m_selectedReferenceDocumentId;
    }
    const QStringList& tagCatalog() const { return m_tagCatalog; }

    bool isLoading() const { return m_isLoading; }
    bool showOutline() const { return m_showOutline; }
    bool showReferenceDocuments() const { return m_showReferenceDocuments; }
    MapSortOption sortOption() const { return m_sortOption; }

    bool autoOpenNodeLinks() const { return m_autoOpenNodeLinks; }
    bool autoArrangeNodes() const { return m_autoArrangeNodes; }
    bool preventNodeOverlap() const { return m_preventNodeOverlap; }
    bool rightAngleEdges() const { return m_rightAngleEdges; }
    bool showCanvasGrid() const { return m_showCanvasGrid; }
    bool useSystemThemeInStage() const { return m_useSystemThemeInStage; }

    // Earlier values of a map, oldest first.
    QList<ZarnMap> undoHistoryOf(const QString& mapId) const { return m_undoHistory.value(mapId); }
    QList<ZarnMap> redoHistoryOf(const QString& mapId) const { return m_redoHistory.value(mapId); }

    // True while an autosave is waiting for its timer.
    bool hasPendingAutoSave() const;

    // --- Library -------------------------------------------------------------------------------

    // Reads the library, the tag catalogue and the preferences; `isLoading` until it finishes.
    QFuture<void> loadMaps();
    // A new map with its root, opened and saved; the future gives the map.
    QFuture<ZarnMap> createNewMap();
    // Opens a map (no check that it exists) and selects its root and first document.
    void openMap(const QString& mapId);
    void renameMap(const QString& mapId, const QString& title);
    void renameSelectedMap(const QString& title);
    // Moves a map to the trash.
    QFuture<void> deleteMap(const QString& mapId);
    QFuture<void> restoreMap(const QString& mapId);
    QFuture<void> permanentlyDeleteMap(const QString& mapId);
    QFuture<void> emptyTrash();

    // --- Saving --------------------------------------------------------------------------------

    // Stamps the open map and writes the library at once.
    QFuture<void> saveSelectedMap();
    // Drops the pending autosave and writes the library at once (nothing when it is empty).
    QFuture<void> flushPendingChanges();
    // Drops a pending autosave and disconnects every listener.
    void dispose();

    // --- Settings ------------------------------------------------------------------------------

    QFuture<void> setSortOption(MapSortOption option);
    QFuture<void> setAutoOpenNodeLinks(bool value);
    QFuture<void> setAutoArrangeNodes(bool value);
    QFuture<void> setPreventNodeOverlap(bool value);
    QFuture<void> setRightAngleEdges(bool value);
    QFuture<void> setShowCanvasGrid(bool value);
    QFuture<void> setUseSystemThemeInStage(bool value);
    void toggleOutline();

    // --- Tags, imports and exports ---------------------------------------------------------------

    // The catalogue and the tags of the maps outside the trash, without exact duplicates, in tag
    // order (case variants may both appear).
    QStringList allTags() const;
    // How many maps outside the trash carry the tag, ignoring case.
    int tagUsageCount(const QString& tag) const;
    // Gives a map (trashed ones too) its tags, normalised, and adds them to the catalogue.
    void updateMapTags(const QString& mapId, const QStringList& tags);
    QFuture<void> addGlobalTag(const QString& tag);
    // Removes the tag, ignoring case, from the catalogue and from every map.
    QFuture<void> deleteGlobalTag(const QString& tag);

    // Imports put the new map first and save the library; a cancelled dialog gives nullopt and a
    // failing service its error, both with the library untouched. All but `importMap` open the map.
    QFuture<std::optional<ZarnMap>> importMap();
    QFuture<ZarnMap> importMapFromPath(const QString& path);
    QFuture<std::optional<ZarnMap>> importOpmlOutline();
    QFuture<std::optional<ZarnMap>> importOfficialDocxOutline();
    // The number of maps in the archive the user picked, or nullopt when cancelled.
    QFuture<std::optional<int>> importAllMaps(MapsArchiveImportMode mode);
    QFuture<void> importAllMapsFromArchive(const QList<ZarnMap>& archiveMaps, MapsArchiveImportMode mode);
    // The path written, or nullopt when cancelled; the controller's state is not touched.
    QFuture<std::optional<QString>> exportMap(const ZarnMap& map);
    // A backup archive of the maps outside the trash.
    QFuture<std::optional<QString>> exportAllMaps();

Q_SIGNALS:
    // Something changed; emitted synchronously, once per operation.
    void changed();
    // The library was just handed to the store to be written (for a saving indicator).
    void savingLibrary();

private:
    friend struct ZarnMapControllerTestAccess;

    // The commit step every edit ends in: records an undo snapshot, stamps `updatedAt`, puts the
    // map in place of the library entry with its id, re-sorts, repairs the selection, notifies and
    // schedules the autosave. Does nothing when no entry has the map's id.
    void replaceSelectedMap(const ZarnMap& map, MapCommitOptions options = {});
    void recordUndoSnapshot(const ZarnMap& previous);
    void scheduleAutoSave();
    void cancelAutoSave();
    // Writes the whole library now; the future fails with the store's error.
    QFuture<void> saveLibrary();
    void sortMaps();
    // Puts the library entry at `index`, the only one that changed, back in order.
    void resortEntry(qsizetype index);
    void ensureSelectedNodeExists(const ZarnMap& committed);
    void ensureSelectedReferenceDocumentExists(const ZarnMap& committed);
    // Drops undo, redo and drag state of maps that left the library or went to the trash.
    void forgetHistories(const QSet<QString>& mapIds);
    void closeIfOpen(const QSet<QString>& mapIds);
    qsizetype indexOfMap(const QString& mapId) const;
    // Puts an imported map first (with new ids if its id is taken meanwhile), opens it when asked,
    // notifies and saves; the future gives the map as placed.
    QFuture<ZarnMap> placeImportedMap(ZarnMap map, bool open);
    // Opens a map: its root and first document become the selection.
    void selectMapAndRoot(const std::optional<ZarnMap>& map);
    // Writes the catalogue and the library together; fails when either write fails.
    QFuture<void> saveCatalogAndLibrary(bool library);
    QDateTime now() const { return m_services.clock(); }
    void notify() { Q_EMIT changed(); }
    // Sets one boolean preference and writes it; nothing when it already has the value.
    QFuture<void> setPreference(bool& field, bool value, QFuture<void> (StorageService::*save)(bool));

    Services m_services;

    QList<ZarnMap> m_library;
    QList<QByteArray> m_unreadableMaps;
    // Nothing is written before the library has been read once, so a save can never replace maps
    // that are still only on disk.
    bool m_libraryRead = false;
    bool m_saveWhenRead = false;

    QStringList m_tagCatalog;
    std::optional<QString> m_selectedMapId;
    std::optional<QString> m_selectedNodeId;
    std::optional<QString> m_selectedReferenceDocumentId;
    bool m_isLoading = true;
    bool m_showOutline = false;
    bool m_showReferenceDocuments = false;
    bool m_autoOpenNodeLinks = false;
    bool m_autoArrangeNodes = true;
    bool m_preventNodeOverlap = true;
    bool m_rightAngleEdges = false;
    bool m_showCanvasGrid = false;
    bool m_useSystemThemeInStage = false;
    MapSortOption m_sortOption = MapSortOption::updatedAtDesc;

    QHash<QString, QList<ZarnMap>> m_undoHistory;
    QHash<QString, QList<ZarnMap>> m_redoHistory;
    QHash<QString, ZarnMap> m_moveStartSnapshots;
    QSet<QString> m_mapsMovedDuringDrag;

    QTimer* m_autoSaveTimer = nullptr;
};
