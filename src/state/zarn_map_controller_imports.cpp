// Imports and exports: the services read and write the files, the controller places the results
// in the library, adjusts the selection and saves. Nothing changes before a service has answered,
// so a failed or cancelled import leaves the library as it was.
#include "services/formats/docx_outline_import_service.h"
#include "services/formats/export_import_service.h"
#include "services/formats/opml_import_service.h"
#include "services/store/storage_service.h"
#include "state/zarn_map_controller.h"
#include "state/zarn_map_tag_catalog.h"

namespace {

QSet<QString> idsOf(const QList<ZarnMap>& maps) {
    QSet<QString> ids;
    ids.reserve(maps.size());
    for (const ZarnMap& map : maps)
        ids.insert(map.id());
    return ids;
}

// Puts the map in place of the entry with its id, or appends it.
void replaceOrAppend(QList<ZarnMap>& library, const ZarnMap& map) {
    for (ZarnMap& entry : library) {
        if (entry.id() == map.id()) {
            entry = map;
            return;
        }
    }
    library.append(map);
}

} // namespace

void ZarnMapController::selectMapAndRoot(const std::optional<ZarnMap>& map) {
    if (!map) {
        m_selectedMapId.reset();
        m_selectedNodeId.reset();
        m_selectedReferenceDocumentId.reset();
        return;
    }
    m_selectedMapId = map->id();
    m_selectedNodeId = map->rootNodeId();
    // The document panel follows the open map, as when a map is opened from the library.
    const QList<ReferenceDocument>& documents = map->referenceDocuments();
    m_selectedReferenceDocumentId =
        documents.isEmpty() ? std::nullopt : std::optional<QString>(documents.first().id());
}

QFuture<ZarnMap> ZarnMapController::placeImportedMap(ZarnMap map, bool open) {
    // The service checked the id against the library when it was asked; another import may have
    // taken it since.
    if (indexOfMap(map.id()) >= 0)
        map = ExportImportService::cloneWithNewIds(map);
    m_library.prepend(map);
    resortEntry(0);
    if (open)
        selectMapAndRoot(map);
    notify();
    return saveLibrary().then([map] { return map; });
}

QFuture<std::optional<ZarnMap>> ZarnMapController::importMap() {
    Q_ASSERT(m_services.exportImport);
    return m_services.exportImport->importMap(idsOf(m_library))
        .then(this,
              [this](const std::optional<ZarnMap>& map) {
                  if (!map)
                      return QtFuture::makeReadyFuture(std::optional<ZarnMap>());
                  return placeImportedMap(*map, false).then([](const ZarnMap& placed) {
                      return std::optional<ZarnMap>(placed);
                  });
              })
        .unwrap();
}

QFuture<ZarnMap> ZarnMapController::importMapFromPath(const QString& path) {
    Q_ASSERT(m_services.exportImport);
    return m_services.exportImport->importMapFromPath(path, idsOf(m_library))
        .then(this, [this](const ZarnMap& map) { return placeImportedMap(map, true); })
        .unwrap();
}

namespace {

// A new map from an outline service, or nullopt when its dialog was cancelled.
template <typename Place>
QFuture<std::optional<ZarnMap>> placeOutline(QFuture<std::optional<ZarnMap>> outline, QObject* context,
                                             Place place) {
    return outline
        .then(context,
              [place](const std::optional<ZarnMap>& map) {
                  if (!map)
                      return QtFuture::makeReadyFuture(std::optional<ZarnMap>());
                  return place(*map).then(
                      [](const ZarnMap& placed) { return std::optional<ZarnMap>(placed); });
              })
        .unwrap();
}

} // namespace

QFuture<std::optional<ZarnMap>> ZarnMapController::importOpmlOutline() {
    Q_ASSERT(m_services.opml);
    return placeOutline(m_services.opml->importOpmlOutline(), this,
                        [this](const ZarnMap& map) { return placeImportedMap(map, true); });
}

QFuture<std::optional<ZarnMap>> ZarnMapController::importOfficialDocxOutline() {
    Q_ASSERT(m_services.docx);
    return placeOutline(m_services.docx->importOfficialOutline(), this,
                        [this](const ZarnMap& map) { return placeImportedMap(map, true); });
}

QFuture<std::optional<int>> ZarnMapController::importAllMaps(MapsArchiveImportMode mode) {
    Q_ASSERT(m_services.exportImport);
    return m_services.exportImport->importMapsArchive()
        .then(this,
              [this, mode](const std::optional<QList<ZarnMap>>& maps) {
                  if (!maps)
                      return QtFuture::makeReadyFuture(std::optional<int>());
                  const int count = int(maps->size());
                  return importAllMapsFromArchive(*maps, mode).then([count] {
                      return std::optional<int>(count);
                  });
              })
        .unwrap();
}

QFuture<void> ZarnMapController::importAllMapsFromArchive(const QList<ZarnMap>& archiveMaps,
                                                          MapsArchiveImportMode mode) {
    if (archiveMaps.isEmpty())
        return QtFuture::makeReadyFuture();
    const QDateTime stamp = now();
    // A map archived from the trash comes back out of it.
    const auto restamped = [&stamp](const ZarnMap& map) {
        return map.copyWith({.updatedAt = stamp, .clearDeletedAt = true});
    };

    QList<ZarnMap> library;
    switch (mode) {
    case MapsArchiveImportMode::overwrite:
        // An id repeated inside the archive keeps one map, the later, as merging does: two library
        // entries with one id could never be told apart again.
        for (const ZarnMap& map : archiveMaps)
            replaceOrAppend(library, restamped(map));
        break;
    case MapsArchiveImportMode::merge:
        library = m_library;
        for (const ZarnMap& map : archiveMaps)
            replaceOrAppend(library, restamped(map));
        break;
    case MapsArchiveImportMode::duplicate:
        for (const ZarnMap& map : archiveMaps)
            library.append(ExportImportService::cloneWithNewIds(map));
        library.append(m_library);
        break;
    }
    m_library = std::move(library);

    QStringList liveTags;
    for (const ZarnMap& map : std::as_const(m_library)) {
        if (!map.isTrashed())
            liveTags.append(map.tags());
    }
    m_preferences.tagCatalog = tag_catalog::merged(m_preferences.tagCatalog, liveTags);
    sortMaps();

    const std::optional<ZarnMap> open = selectedMap();
    if (!open) {
        const QList<ZarnMap> live = maps();
        selectMapAndRoot(live.isEmpty() ? std::nullopt : std::optional<ZarnMap>(live.first()));
    } else {
        // The open map may have been replaced by the archive's version of it.
        ensureSelectedNodeExists(*open);
        ensureSelectedReferenceDocumentExists(*open);
    }
    notify();
    return saveCatalogAndLibrary(true);
}

QFuture<std::optional<QString>> ZarnMapController::exportMap(const ZarnMap& map) {
    Q_ASSERT(m_services.exportImport);
    return m_services.exportImport->exportMap(map);
}

QFuture<std::optional<QString>> ZarnMapController::exportAllMaps() {
    Q_ASSERT(m_services.exportImport);
    return m_services.exportImport->exportMapsArchive(maps());
}
