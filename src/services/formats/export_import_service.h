#pragma once

#include "models/zarn_map.h"
#include "services/file_dialogs.h"
#include "services/formats/map_format_error.h"
#include "services/formats/zip_archive.h"

#include <QFuture>
#include <QList>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

class QObject;

// Moves maps in and out of the library as files: one map as a ".zarnmap" file (a ZIP archive with
// "map.json" and the documents as entries), the whole library as a backup archive of such files.
// Holds no state besides the dialogs it asks. Operations with dialogs return futures: dialogs are
// shown on the thread that created the service, encoding, decoding and file reads run on workers.
// Failures finish the futures with LocalizedError (MapFormatError, ZipError, or a file error).
class ExportImportService {
public:
    // `dialogs` must outlive the service.
    explicit ExportImportService(FileDialogs& dialogs);
    ~ExportImportService();

    // Path written, or nullopt when the user cancelled.
    QFuture<std::optional<QString>> exportMap(const ZarnMap& map);
    // A map whose id is not in `existingIds`, or nullopt when the user cancelled.
    QFuture<std::optional<ZarnMap>> importMap(const QSet<QString>& existingIds);
    QFuture<ZarnMap> importMapFromPath(const QString& path, const QSet<QString>& existingIds);

    QFuture<std::optional<QString>> exportMapsArchive(const QList<ZarnMap>& maps);
    QFuture<std::optional<QList<ZarnMap>>> importMapsArchive();
    QFuture<QList<ZarnMap>> importMapsArchiveFromPath(const QString& path);

    // The synchronous steps behind the operations above; they throw what the futures carry.
    static QByteArray encodeMapFile(const ZarnMap& map);
    // Reads a ".zarnmap" archive or a plain JSON map file.
    static ZarnMap decodeMapFile(const QByteArray& bytes, const ZipLimits& limits = mapFileLimits());
    static ZarnMap importMapFromBytes(const QByteArray& bytes, const QSet<QString>& existingIds);
    static QByteArray encodeMapsArchive(const QList<ZarnMap>& maps);
    static QList<ZarnMap> decodeMapsArchive(const QByteArray& bytes,
                                            const ZipLimits& limits = archiveLimits());

    // A copy with new ids for the map, its nodes, edges and documents, moved by (40, 40).
    static ZarnMap cloneWithNewIds(const ZarnMap& map);

    // A title or name made fit for a file name; never empty.
    static QString safeFileName(const QString& name);
    // "assets/documents/" + the safe name.
    static QString documentAssetPath(const QString& documentName);
    // The document's entry name, made unique (ignoring case) among `usedLowerCase`, which it joins.
    static QString uniqueDocumentAssetPath(const QString& documentName, QSet<QString>& usedLowerCase);
    // The map's entry name in a backup archive, made unique likewise.
    static QString uniqueArchiveEntryName(const QString& title, QSet<QString>& usedLowerCase);

    // What reading a single map file or a backup may inflate: a map file holds one library's worth of
    // pictures and documents at most, a backup several.
    static ZipLimits mapFileLimits();
    static ZipLimits archiveLimits();

    static constexpr const char* kMapEntryName = "map.json";
    static constexpr const char* kDocumentFolder = "assets/documents/";
    static constexpr const char* kBackupFileName = "zarnmap-backup.zip";

private:
    FileDialogs& m_dialogs;
    std::unique_ptr<QObject> m_uiContext; // continuations that show dialogs run in its thread
};
