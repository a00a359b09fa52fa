/*
 * Converts maps to ".zarnmap" bytes and back, and bundles several map files into one backup ZIP.
 * On export, each reference document's base64 data is decoded into its own archive entry under a
 * unique asset path. The map JSON, written without document data, goes in as the last entry. On
 * import, decodeMapFile accepts a ZIP or bare JSON and refills each document's data from the entry
 * its asset path names; the import functions then check the root and restamp. The asynchronous
 * wrappers encode and decode on worker threads and show dialogs through the service's own context
 * object.
 */
#include "services/formats/export_import_service.h"

#include "l10n/app_localizations.h"
#include "models/exact_json.h"
#include "models/ids.h"
#include "models/iso_date.h"

#include <QHash>
#include <QObject>
#include <QRegularExpression>
#include <QtConcurrent>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

namespace {

// Appended to titles to form entry and suggested file names; when reading a backup, entry names
// are lowercased before they are compared with it.
const QString kMapExtension = QStringLiteral(".zarnmap");

// Each helper throws a MapFormatError with a message from the system localisation; being noreturn,
// they can end a catch block or a function that returns a value.
[[noreturn]] void throwInvalidMap() {
    throw MapFormatError(systemL10n().mapFileInvalidMap());
}
[[noreturn]] void throwInvalidRoot() {
    throw MapFormatError(systemL10n().mapFileInvalidRoot());
}
[[noreturn]] void throwInvalidArchive() {
    throw MapFormatError(systemL10n().mapFileInvalidArchive());
}

// Strict UTF-8 JSON; a leading byte-order mark is skipped. Parsed iteratively so deep nesting in a
// hostile file cannot overflow the stack.
void parseJson(const QByteArray& bytes, rapidjson::Document& document) {
    // The three bytes are the UTF-8 byte-order mark; when they are present, parsing starts after
    // them, so a reported error offset counts from there.
    qsizetype start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    // Encoding validation makes bad UTF-8 fail with kParseErrorStringInvalidEncoding, which gets
    // its own message; every other error reports rapidjson's English text and the byte offset.
    constexpr unsigned kFlags = rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag;
    const rapidjson::ParseResult parsed =
        json::parseExact<kFlags>(document, bytes.constData() + start, size_t(bytes.size() - start));
    if (!parsed.IsError())
        return;
    const AppLocalizations& l10n = systemL10n();
    if (parsed.Code() == rapidjson::kParseErrorStringInvalidEncoding)
        throw MapFormatError(l10n.mapFileNotUtf8());
    throw MapFormatError(
        l10n.mapFileBadJson(QStringLiteral("%1 (%2)")
                                .arg(QString::fromUtf8(rapidjson::GetParseError_En(parsed.Code())))
                                .arg(parsed.Offset())));
}

// Turns the model's field errors into MapFormatError, so callers see one error type whose
// localised message names the bad field.
ZarnMap mapFromJson(const rapidjson::Value& object) {
    try {
        return ZarnMap::fromJson(object);
    } catch (const JsonReadError& error) {
        throw MapFormatError(systemL10n().mapFileBadField(error.message()));
    }
}

// A map with no nodes, or whose rootNodeId matches no node, is refused.
bool hasValidRoot(const ZarnMap& map) {
    return !map.nodes().isEmpty() && map.findNode(map.rootNodeId()) != nullptr;
}

// Imported maps are marked as changed now and lose any deletion date, so a map exported from the
// trash arrives live.
ZarnMap restamped(const ZarnMap& map) {
    return map.copyWith({.updatedAt = iso_date::now(), .clearDeletedAt = true});
}

// Data that deflate would not make smaller (pictures, PDFs, archives) is stored: compressing it
// costs time and saves nothing. Judged on a few samples, which is enough for real files.
bool worthDeflating(const QByteArray& data) {
    // Example: for 100 KiB of data (above the 24 KiB threshold), 8 KiB is sampled at offsets 0, 50
    // KiB and 92 KiB, each compressed at level 1; the 24576 raw bytes must pack below 22118 to be
    // deflated. Data of 24 KiB or less is always deflated without sampling.
    constexpr qsizetype kSample = 8 * 1024;
    if (data.size() <= 3 * kSample)
        return true;
    qsizetype raw = 0;
    qsizetype packed = 0;
    for (const qsizetype at : {qsizetype(0), data.size() / 2, data.size() - kSample}) {
        raw += kSample;
        packed += qCompress(reinterpret_cast<const uchar*>(data.constData() + at), kSample, 1).size();
    }
    return packed < raw * 9 / 10;
}

// Strict decoding first; an empty result leads to a second try with spaces, tabs and line breaks
// removed, and a second failure puts the document's name in the error.
QByteArray decodeDocumentData(const ReferenceDocument& document) {
    auto result = QByteArray::fromBase64Encoding(document.data(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result) {
        // Base64 wrapped over lines (as some tools write it) is still the same data.
        QByteArray compact = document.data();
        compact.removeIf([](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; });
        result = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    }
    if (!result)
        throw MapFormatError(systemL10n().mapFileBadDocumentData(document.name()));
    return std::move(*result);
}

// Example: stem "assets/documents/report", n 2, extension ".pdf" gives
// "assets/documents/report-2.pdf".
QString withCounter(const QString& stem, int n, const QString& extension) {
    return stem + QLatin1Char('-') + QString::number(n) + extension;
}

// Tries `first`, then stem-2, stem-3 and so on until the lowercased candidate is absent from the
// set, then records it. Names differing only in case therefore count as equal: "Plan.pdf" followed
// by "plan.PDF" gives "assets/documents/plan-2.PDF" for the second.
QString claimUnique(const QString& first, const QString& stem, const QString& extension,
                    QSet<QString>& usedLowerCase) {
    QString candidate = first;
    for (int n = 2; usedLowerCase.contains(candidate.toLower()); ++n)
        candidate = withCounter(stem, n, extension);
    usedLowerCase.insert(candidate.toLower());
    return candidate;
}

} // namespace

// The continuations that show dialogs are bound to m_uiContext, so they run on the thread that
// built the service.
ExportImportService::ExportImportService(FileDialogs& dialogs)
    : m_dialogs(dialogs), m_uiContext(std::make_unique<QObject>()) {}

ExportImportService::~ExportImportService() = default;

// One map file may inflate 512 MiB per entry and 1 GiB in total, in at most 20000 entries; a
// backup allows 1 GiB per entry and 4 GiB in total.
ZipLimits ExportImportService::mapFileLimits() {
    return {.maxEntrySize = qint64(512) << 20, .maxTotalSize = qint64(1024) << 20, .maxEntries = 20000};
}

ZipLimits ExportImportService::archiveLimits() {
    return {.maxEntrySize = qint64(1024) << 20, .maxTotalSize = qint64(4096) << 20, .maxEntries = 20000};
}

QString ExportImportService::safeFileName(const QString& name) {
    static const QRegularExpression forbidden(QStringLiteral("[\\\\/:*?\"<>|]+"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    QString safe = name.trimmed();
    safe.replace(forbidden, QStringLiteral("-"));
    safe.replace(spaces, QStringLiteral(" "));
    if (safe.isEmpty())
        return QStringLiteral("zarnmap");
    return safe;
}

QString ExportImportService::documentAssetPath(const QString& documentName) {
    return QLatin1String(kDocumentFolder) + safeFileName(documentName);
}

// The split is at the last dot: "report.v2.pdf" gives stem "report.v2" and extension ".pdf".
// Because dot must be above 0, ".env" stays whole with no extension, and counters go after it.
QString ExportImportService::uniqueDocumentAssetPath(const QString& documentName,
                                                     QSet<QString>& usedLowerCase) {
    const QString safe = safeFileName(documentName);
    const qsizetype dot = safe.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? safe.left(dot) : safe;
    const QString extension = dot > 0 ? safe.mid(dot) : QString();
    const QString folder = QLatin1String(kDocumentFolder);
    return claimUnique(folder + safe, folder + stem, extension, usedLowerCase);
}

// Example: two maps titled "Plan" get "Plan.zarnmap" and "Plan-2.zarnmap".
QString ExportImportService::uniqueArchiveEntryName(const QString& title, QSet<QString>& usedLowerCase) {
    const QString safe = safeFileName(title);
    return claimUnique(safe + kMapExtension, safe, kMapExtension, usedLowerCase);
}

QByteArray ExportImportService::encodeMapFile(const ZarnMap& map) {
    QList<ZipWriteEntry> entries;
    QList<ReferenceDocument> documents;
    QSet<QString> used;
    // Each document's data becomes its own entry; the document copy listed in the JSON records
    // entryName, which decodeMapFile later uses to find the entry. A document whose data is not
    // base64 aborts the export.
    for (const ReferenceDocument& document : map.referenceDocuments()) {
        QByteArray bytes = decodeDocumentData(document);
        const QString entryName = uniqueDocumentAssetPath(document.name(), used);
        documents.append(document.copyWith(std::nullopt, entryName));
        const ZipMethod method = worthDeflating(bytes) ? ZipMethod::Deflate : ZipMethod::Store;
        entries.append({entryName, std::move(bytes), method});
    }
    // The text is only needed until it is compressed: each thread keeps its memory for the next
    // map of a backup.
    thread_local QByteArray json;
    map.copyWith({.referenceDocuments = documents}).toJsonBytes(json, /*pretty=*/true, /*includeData=*/false);
    // After the documents, as other readers of the format expect.
    entries.append({QLatin1String(kMapEntryName), QByteArray::fromRawData(json.constData(), json.size()),
                    ZipMethod::DeflateText});
    // A ZipError from writing is reported as an invalid map.
    try {
        return ZipArchive::write(entries);
    } catch (const ZipError&) {
        throwInvalidMap();
    }
}

ZarnMap ExportImportService::decodeMapFile(const QByteArray& bytes, const ZipLimits& limits) {
    std::optional<ZipArchive> archive;
    // Bytes that neither open as a ZIP within the limits nor look like one are read below as plain
    // JSON.
    try {
        archive.emplace(ZipArchive::fromBytes(bytes, limits));
    } catch (const ZipError&) {
        // A damaged archive is reported as such rather than as JSON that does not parse.
        if (ZipArchive::looksLikeZip(bytes))
            throw;
    }

    rapidjson::Document document;
    if (!archive) {
        parseJson(bytes, document);
        if (!document.IsObject())
            throwInvalidMap();
        return mapFromJson(document);
    }

    // An archive without "map.json" is not a map file.
    const std::optional<QByteArray> json = archive->readFile(QLatin1String(kMapEntryName));
    if (!json)
        throwInvalidMap();
    parseJson(*json, document);
    if (!document.IsObject())
        throwInvalidMap();
    // Documents are whatever objects the list holds; a list of another type counts as none.
    if (document.HasMember("referenceDocuments") && !document["referenceDocuments"].IsArray())
        document["referenceDocuments"].SetArray();
    const ZarnMap map = mapFromJson(document);

    // Entries by name, the last of equal names winning; each is read once however often it is named.
    QHash<QString, qsizetype> entryIndex;
    for (qsizetype i = 0; i < archive->entries().size(); ++i)
        if (!archive->entries().at(i).isDirectory)
            entryIndex.insert(archive->entries().at(i).name, i);
    // Documents sharing a path share one read and one base64 encoding. A missing path is looked up
    // as the empty name, and a name with no entry yields empty data, not an error.
    QHash<QString, QByteArray> base64ByName;
    QList<ReferenceDocument> withData;
    withData.reserve(map.referenceDocuments().size());
    for (const ReferenceDocument& doc : map.referenceDocuments()) {
        const QString name = doc.assetPath().value_or(QString());
        auto cached = base64ByName.constFind(name);
        if (cached == base64ByName.constEnd()) {
            const auto index = entryIndex.constFind(name);
            const QByteArray data =
                index == entryIndex.constEnd() ? QByteArray() : archive->read(*index).toBase64();
            cached = base64ByName.insert(name, data);
        }
        // The listed document keeps all its fields; only its data is replaced by the entry's
        // content.
        ReferenceDocumentFields fields = doc.fields();
        fields.data = *cached;
        withData.append(ReferenceDocument(std::move(fields)));
    }
    return map.copyWith({.referenceDocuments = withData});
}

// The map is cloned only when its id is already in the library, so importing a map twice gives a
// second map titled "… (import)" with new ids rather than a clash. Both paths are then restamped.
ZarnMap ExportImportService::importMapFromBytes(const QByteArray& bytes, const QSet<QString>& existingIds) {
    ZarnMap map = decodeMapFile(bytes);
    if (!hasValidRoot(map))
        throwInvalidRoot();
    if (existingIds.contains(map.id()))
        map = cloneWithNewIds(map);
    return restamped(map);
}

ZarnMap ExportImportService::cloneWithNewIds(const ZarnMap& map) {
    // One fresh id per node id, used below for nodes, parents, edge ends and the root.
    QHash<QString, QString> newIds;
    newIds.reserve(map.nodes().size());
    for (const ZarnNode& node : map.nodes())
        newIds.insert(node.id(), newZarnId());
    const QString rootId = newIds.value(map.rootNodeId(), QString());

    QList<ZarnNode> nodes;
    nodes.reserve(map.nodes().size());
    for (const ZarnNode& node : map.nodes()) {
        ZarnNodeFields fields = node.fields();
        // A node id listed twice keeps the id of its last occurrence for both, like the lookup does.
        fields.id = newIds.value(node.id());
        // A parent is kept only if it is one of the map's nodes; otherwise the node ends up with
        // no parent.
        fields.parentId = node.parentId() && newIds.contains(*node.parentId())
                              ? std::optional<QString>(newIds.value(*node.parentId()))
                              : std::nullopt;
        // Clones land 40 units right of and below the originals, with manual offsets reset and
        // text styles dropped.
        fields.positionX += 40;
        fields.positionY += 40;
        fields.manualOffsetX = 0;
        fields.manualOffsetY = 0;
        fields.textStyles.clear();
        nodes.append(ZarnNode(std::move(fields)));
    }

    QList<ZarnEdge> edges;
    for (const ZarnEdge& edge : map.edges()) {
        // Edges with an end that is not a node are dropped; each kept edge gets a new id.
        if (!newIds.contains(edge.fromNodeId()) || !newIds.contains(edge.toNodeId()))
            continue;
        edges.append(ZarnEdge(newZarnId(), newIds.value(edge.fromNodeId()), newIds.value(edge.toNodeId()),
                              edge.isReference(), edge.label()));
    }

    QList<ReferenceDocument> documents;
    documents.reserve(map.referenceDocuments().size());
    for (const ReferenceDocument& document : map.referenceDocuments())
        documents.append(document.copyWith(newZarnId(), documentAssetPath(document.name())));

    const QDateTime now = iso_date::now();
    ZarnMapFields fields = map.fields();
    fields.id = newZarnId();
    fields.title = map.title() + QStringLiteral(" (import)");
    fields.createdAt = now;
    fields.updatedAt = now;
    fields.deletedAt.reset();
    fields.nodes = nodes;
    fields.edges = edges;
    fields.rootNodeId = rootId.isEmpty() ? newZarnId() : rootId;
    fields.referenceDocuments = documents;
    return ZarnMap(std::move(fields));
}

QByteArray ExportImportService::encodeMapsArchive(const QList<ZarnMap>& maps) {
    QSet<QString> used;
    QList<QString> names;
    names.reserve(maps.size());
    // Names are taken one by one, in map order, before the parallel step, so the "-2" suffixes
    // follow the list order.
    for (const ZarnMap& map : maps)
        names.append(uniqueArchiveEntryName(map.title(), used));
    // Each map file is encoded and checksummed on its own, so the work spreads over the cores.
    const QList<ZipWriteEntry> files =
        QtConcurrent::blockingMapped<QList<ZipWriteEntry>>(maps, [](const ZarnMap& map) {
            QByteArray bytes = encodeMapFile(map);
            const quint32 crc = ZipArchive::crcOf(bytes);
            // Each map file is already compressed, so it is stored as it is; its CRC is computed
            // here on the worker.
            return ZipWriteEntry{{}, std::move(bytes), ZipMethod::Store, crc}; // already compressed
        });
    QList<ZipWriteEntry> entries;
    entries.reserve(maps.size());
    // blockingMapped keeps input order, so files.at(i) belongs to names.at(i).
    for (qsizetype i = 0; i < maps.size(); ++i)
        entries.append({names.at(i), files.at(i).data, ZipMethod::Store, files.at(i).crc});
    try {
        return ZipArchive::write(entries);
    } catch (const ZipError&) {
        throwInvalidArchive();
    }
}

QList<ZarnMap> ExportImportService::decodeMapsArchive(const QByteArray& bytes, const ZipLimits& limits) {
    const ZipArchive archive = ZipArchive::fromBytes(bytes, limits);
    // Each map file gets the same bounds as a map file imported alone.
    ZipLimits inner = mapFileLimits();
    // With the default archive limits, each inner file gets at most 512 MiB per entry and 1 GiB in
    // total; maxEntries stays at 20000.
    inner.maxEntrySize = qMin(inner.maxEntrySize, limits.maxEntrySize);
    inner.maxTotalSize = qMin(inner.maxTotalSize, limits.maxTotalSize);
    QList<ZarnMap> maps;
    for (qsizetype i = 0; i < archive.entries().size(); ++i) {
        const ZipEntry& entry = archive.entries().at(i);
        // Only entries ending in ".zarnmap", in any case, are read; other entries are ignored.
        if (entry.isDirectory || !entry.name.toLower().endsWith(kMapExtension))
            continue;
        // One map that is unreadable or has no valid root fails the whole import.
        const ZarnMap map = decodeMapFile(archive.read(i), inner);
        if (!hasValidRoot(map))
            throwInvalidRoot();
        maps.append(restamped(map));
    }
    // A backup with no map file in it is refused.
    if (maps.isEmpty())
        throwInvalidArchive();
    return maps;
}

QFuture<std::optional<QString>> ExportImportService::exportMap(const ZarnMap& map) {
    // The continuation captures the dialogs pointer and copies of the strings rather than `this`.
    // The encoding runs on a worker and the save dialog on the context's thread, and unwrap
    // flattens the future that saveFile returns.
    FileDialogs* dialogs = &m_dialogs;
    const QString title = systemL10n().dialogExportMap();
    const QString suggested = safeFileName(map.title()) + kMapExtension;
    return QtConcurrent::run([map] { return encodeMapFile(map); })
        .then(m_uiContext.get(),
              [dialogs, title, suggested](const QByteArray& bytes) {
                  return dialogs->saveFile(title, {QStringLiteral("zarnmap")}, suggested, bytes);
              })
        .unwrap();
}

QFuture<std::optional<ZarnMap>> ExportImportService::importMap(const QSet<QString>& existingIds) {
    // Launch::Async moves reading and decoding off the dialog thread; existingIds is copied into
    // the continuation.
    return m_dialogs
        .openFile(systemL10n().dialogImportMap(), {QStringLiteral("zarnmap"), QStringLiteral("json")}, false)
        .then(QtFuture::Launch::Async,
              [existingIds](const std::optional<OpenedFile>& file) -> std::optional<ZarnMap> {
                  if (!file)
                      return std::nullopt;
                  return importMapFromBytes(readOpenedFile(*file), existingIds);
              });
}

QFuture<ZarnMap> ExportImportService::importMapFromPath(const QString& path,
                                                        const QSet<QString>& existingIds) {
    // No dialog: reading and importing both run on a worker.
    return QtConcurrent::run(
        [path, existingIds] { return importMapFromBytes(readWholeFile(path), existingIds); });
}

QFuture<std::optional<QString>> ExportImportService::exportMapsArchive(const QList<ZarnMap>& maps) {
    FileDialogs* dialogs = &m_dialogs;
    const QString title = systemL10n().dialogExportAllMaps();
    // Works like exportMap, suggesting the fixed backup name.
    return QtConcurrent::run([maps] { return encodeMapsArchive(maps); })
        .then(m_uiContext.get(),
              [dialogs, title](const QByteArray& bytes) {
                  return dialogs->saveFile(title, {QStringLiteral("zip")}, QLatin1String(kBackupFileName),
                                           bytes);
              })
        .unwrap();
}

QFuture<std::optional<QList<ZarnMap>>> ExportImportService::importMapsArchive() {
    // A cancelled dialog gives nullopt; otherwise the backup is read and decoded on a worker.
    return m_dialogs.openFile(systemL10n().dialogImportAllMaps(), {QStringLiteral("zip")}, false)
        .then(QtFuture::Launch::Async,
              [](const std::optional<OpenedFile>& file) -> std::optional<QList<ZarnMap>> {
                  if (!file)
                      return std::nullopt;
                  return decodeMapsArchive(readOpenedFile(*file));
              });
}

QFuture<QList<ZarnMap>> ExportImportService::importMapsArchiveFromPath(const QString& path) {
    // Reading and decoding both run on a worker, with the default archive limits.
    return QtConcurrent::run([path] { return decodeMapsArchive(readWholeFile(path)); });
}
