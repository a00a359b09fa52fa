/*
 * Places the map library's files under a documents folder (the main file, its ".tmp" companion, a
 * backup and the preferences) and exposes load and save calls as futures. Each of those calls
 * returns a future that is already finished, holding a fixed value: empty library, empty tag list
 * and no sort preference; auto-arrange and overlap prevention load as true and the other flags as
 * false. The save calls ignore their arguments.
 */
#include "services/storage_service.h"

#include <QDir>
#include <QFuture>
#include <QStandardPaths>

// The message text is built once, as UTF-8: path "/tmp/m" and reason "the folder cannot be
// created" give "/tmp/m: the folder cannot be created".
StorageError::StorageError(QString path, QString reason)
    : m_path(std::move(path)), m_reason(std::move(reason)),
      m_what(QStringLiteral("%1: %2").arg(m_path, m_reason).toUtf8()) {}

struct StorageService::Private {
    QString folder;
};

StorageService::StorageService(QString documentsFolder) : d(std::make_unique<Private>()) {
    // An empty argument falls back to Qt's writable documents location for the current user.
    d->folder = documentsFolder.isEmpty()
                    ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                    : std::move(documentsFolder);
}

StorageService::~StorageService() = default;

const QString& StorageService::documentsFolder() const {
    return d->folder;
}

QString StorageService::storageFile() const {
    return QDir(d->folder).filePath(QStringLiteral("zarn_maps.json"));
}
// The main file name with ".tmp" appended, in the same folder, e.g. "zarn_maps.json.tmp".
QString StorageService::tempStorageFile() const {
    return storageFile() + QStringLiteral(".tmp");
}
QString StorageService::backupFile() const {
    return QDir(d->folder).filePath(QStringLiteral("zarn_maps.backup.json"));
}
QString StorageService::prefsFile() const {
    return QDir(d->folder).filePath(QStringLiteral("zarn_map_prefs.json"));
}

// Ready at once with a default-constructed result, so callers' continuations run without waiting.
QFuture<LibraryLoadResult> StorageService::loadAllMaps() {
    return QtFuture::makeReadyFuture(LibraryLoadResult{});
}
QFuture<void> StorageService::saveAllMaps(const QList<ZarnMap>&, const QList<QByteArray>&) {
    return QtFuture::makeReadyFuture();
}
QFuture<QStringList> StorageService::loadTagCatalog() {
    return QtFuture::makeReadyFuture(QStringList{});
}
QFuture<void> StorageService::saveTagCatalog(const QStringList&) {
    return QtFuture::makeReadyFuture();
}
QFuture<std::optional<QString>> StorageService::loadSortPreference() {
    return QtFuture::makeReadyFuture(std::optional<QString>{});
}
QFuture<void> StorageService::saveSortPreference(const QString&) {
    return QtFuture::makeReadyFuture();
}
QFuture<bool> StorageService::loadAutoOpenNodeLinks() {
    return QtFuture::makeReadyFuture(false);
}
QFuture<bool> StorageService::loadAutoArrangeNodes() {
    return QtFuture::makeReadyFuture(true);
}
QFuture<bool> StorageService::loadPreventNodeOverlap() {
    return QtFuture::makeReadyFuture(true);
}
QFuture<bool> StorageService::loadRightAngleEdges() {
    return QtFuture::makeReadyFuture(false);
}
QFuture<bool> StorageService::loadShowCanvasGrid() {
    return QtFuture::makeReadyFuture(false);
}
QFuture<bool> StorageService::loadUseSystemThemeInStage() {
    return QtFuture::makeReadyFuture(false);
}
QFuture<void> StorageService::saveAutoOpenNodeLinks(bool) {
    return QtFuture::makeReadyFuture();
}
QFuture<void> StorageService::saveAutoArrangeNodes(bool) {
    return QtFuture::makeReadyFuture();
}
QFuture<void> StorageService::savePreventNodeOverlap(bool) {
    return QtFuture::makeReadyFuture();
}
QFuture<void> StorageService::saveRightAngleEdges(bool) {
    return QtFuture::makeReadyFuture();
}
QFuture<void> StorageService::saveShowCanvasGrid(bool) {
    return QtFuture::makeReadyFuture();
}
QFuture<void> StorageService::saveUseSystemThemeInStage(bool) {
    return QtFuture::makeReadyFuture();
}
