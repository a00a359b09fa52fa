// Maps from and to other editors: the interchange service reads and writes the files; the library
// changes only once a file has been read whole, so a failing file changes nothing.
#include "services/formats/export_import_service.h"
#include "state/zarn_map_controller.h"

namespace {

// Matching is by extension and ignores case, so "Plan.JSON" counts as a map file.
bool isMapFile(const QString& path) {
    const QString lower = path.toLower();
    return lower.endsWith(QLatin1String(".zarnmap")) || lower.endsWith(QLatin1String(".json"));
}

bool isArchive(const QString& path) {
    return path.toLower().endsWith(QLatin1String(".zip"));
}

} // namespace

QFuture<std::optional<ImportedMaps>> ZarnMapController::importFromOtherEditor() {
    Q_ASSERT(m_services.interchange);
    return m_services.interchange->importFile()
        .then(this,
              [this](const std::optional<ImportedMaps>& imported) {
                  if (!imported)
                      return QtFuture::makeReadyFuture(std::optional<ImportedMaps>());
                  return placeImportedMap(imported->map, true).then([imported](const ZarnMap& placed) {
                      ImportedMaps result = *imported;
                      result.map = placed;
                      return std::optional<ImportedMaps>(result);
                  });
              })
        .unwrap();
}

QFuture<ImportedMaps> ZarnMapController::importFileFromPath(const QString& path) {
    Q_ASSERT(m_services.interchange && m_services.exportImport);
    // A native map file goes through importMapFromPath, which opens the map. The other two fields
    // of ImportedMaps are left empty and zero.
    if (isMapFile(path)) {
        return importMapFromPath(path).then([](const ZarnMap& map) { return ImportedMaps{map, {}, 0}; });
    }
    if (isArchive(path)) {
        // A backup adds its maps beside the library's: a map whose id is taken comes in as a copy,
        // so nothing in the library is replaced.
        return m_services.exportImport->importMapsArchiveFromPath(path)
            .then(this,
                  [this](const QList<ZarnMap>& maps) {
                      // The archive's first map is placed and opened. The remaining maps are
                      // placed after it without being opened, so the first one ends up selected.
                      const QList<ZarnMap> rest = maps.mid(1);
                      return placeImportedMap(maps.first(), true)
                          .then(this,
                                [this, rest](const ZarnMap& placed) {
                                    // The returned future resolves only once addImportedMaps'
                                    // future has finished.
                                    return addImportedMaps(rest).then([placed] {
                                        return ImportedMaps{placed, {}, 0};
                                    });
                                })
                          .unwrap();
                  })
            .unwrap();
    }
    // Any other extension is handed to the interchange service. The placed map replaces the
    // service's map in the result, because placeImportedMap gives it new ids when its id is
    // already in the library.
    return m_services.interchange->importFromPath(path)
        .then(this,
              [this](const ImportedMaps& imported) {
                  return placeImportedMap(imported.map, true).then([imported](const ZarnMap& placed) {
                      ImportedMaps result = imported;
                      result.map = placed;
                      return result;
                  });
              })
        .unwrap();
}

// Each map is put into the library right away, in list order, without being opened. Each placement
// starts its own save, and only the future of the last one is returned. An empty list yields an
// already finished future.
QFuture<void> ZarnMapController::addImportedMaps(const QList<ZarnMap>& maps) {
    QFuture<void> last = QtFuture::makeReadyFuture();
    for (const ZarnMap& map : maps)
        last = placeImportedMap(map, false).then([](const ZarnMap&) {});
    return last;
}

// Export goes straight to the interchange service; the library and selection are left untouched.
QFuture<std::optional<QString>> ZarnMapController::exportMapAs(const ZarnMap& map,
                                                               InterchangeService::ExportFormat format) {
    Q_ASSERT(m_services.interchange);
    return m_services.interchange->exportMap(map, format);
}
