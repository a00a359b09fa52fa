#include "services/store/storage_service.h"

#include "models/rapid_json_sink.h"
#include "services/store/library_reader.h"
#include "services/store/library_writer.h"
#include "services/store/preferences_json.h"
#include "services/store/safe_file_writer.h"
#include "services/store/serial_worker.h"

#include <QDir>
#include <QMutex>
#include <QPromise>
#include <QStandardPaths>
#include <filesystem>
#include <memory>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <thread>
#include <vector>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// Deeper preference files are treated as unreadable: writing one back would recurse that deep.
constexpr int kMaxPrefsDepth = 200;

bool nestedDeeperThan(const rapidjson::Value& root, int limit) {
    std::vector<std::pair<const rapidjson::Value*, int>> pending{{&root, 1}};
    while (!pending.empty()) {
        const auto [value, depth] = pending.back();
        pending.pop_back();
        if (depth > limit)
            return true;
        if (value->IsArray())
            for (const auto& element : value->GetArray())
                pending.push_back({&element, depth + 1});
        else if (value->IsObject())
            for (const auto& member : value->GetObject())
                pending.push_back({&member.value, depth + 1});
    }
    return false;
}

void ensureFolder(const QString& folder) {
    if (!QDir().mkpath(folder))
        throw StorageError(folder, QStringLiteral("the folder cannot be created"));
}

// Whether a library file starts and ends as an array (or is blank): a cheap test that catches the
// usual damage, a file cut short, without reading it all.
bool looksWhole(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 kEdge = 4096;
    const QByteArray head = file.read(kEdge).trimmed();
    if (file.size() <= kEdge && head.isEmpty())
        return true;
    if (!file.seek(std::max<qint64>(0, file.size() - kEdge)))
        return false;
    const QByteArray tail = file.read(kEdge).trimmed();
    const QByteArray start = head.startsWith("\xEF\xBB\xBF") ? head.mid(3).trimmed() : head;
    return start.startsWith('[') && tail.endsWith(']');
}

// Takes a file's name away at once and gives its blocks back on another thread: freeing a large
// file's blocks takes tens of milliseconds on some file systems, and the save need not wait for it
// before writing. Done when destroyed.
class Removal {
public:
    explicit Removal(const std::filesystem::path& path) {
        std::error_code error;
#ifdef Q_OS_LINUX
        // While this descriptor is open, removing the name frees nothing.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        std::filesystem::remove(path, error);
        if (fd >= 0)
            m_release = std::thread([fd] { ::close(fd); });
#else
        std::filesystem::remove(path, error);
#endif
    }
    ~Removal() {
        if (m_release.joinable())
            m_release.join();
    }
    Removal(const Removal&) = delete;
    Removal& operator=(const Removal&) = delete;

private:
    std::thread m_release;
};

// Keeps the current library file as the backup. A second name for the same file costs nothing,
// and the library file itself is only ever replaced, never rewritten in place, so the backup keeps
// the old content. Where names cannot be shared, the bytes are copied. The backup it replaces is
// freed while the caller goes on, until the returned removal ends.
std::unique_ptr<Removal> backUp(const QString& storage, const QString& backup) {
    const std::filesystem::path from(storage.toStdU16String());
    const std::filesystem::path to(backup.toStdU16String());
    auto removal = std::make_unique<Removal>(to);
    std::error_code error;
    std::filesystem::create_hard_link(from, to, error);
    if (!error)
        return removal;
    error.clear();
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
    if (error)
        throw StorageError(backup, QString::fromStdString(error.message()));
    return removal;
}

// Any problem gives an empty object: preferences always load.
rapidjson::Document loadPrefs(const QString& path) {
    rapidjson::Document empty;
    empty.SetObject();
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return empty;
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError || text.trimmed().isEmpty())
        return empty;
    rapidjson::Document prefs;
    prefs.Parse<rapidjson::kParseIterativeFlag>(text.constData(), size_t(text.size()));
    if (prefs.HasParseError() || !prefs.IsObject() || nestedDeeperThan(prefs, kMaxPrefsDepth))
        return empty;
    return prefs;
}

void savePrefs(const QString& folder, const QString& path, const rapidjson::Document& prefs) {
    ensureFolder(folder);
    SafeFileWriter().write(path, [&](JsonFileStream& out) {
        rapidjson::PrettyWriter<JsonFileStream> writer(out);
        configurePretty(writer);
        prefs.Accept(writer);
        out.Flush();
    });
}

} // namespace

struct StorageService::Private {
    struct PendingSave {
        QList<ZarnMap> maps;
        QList<QByteArray> unreadableMaps;
        std::vector<QPromise<void>> promises;
    };

    QString folder;
    QMutex pendingMutex;
    std::unique_ptr<PendingSave> pendingSave; // asked for, not started yet
    // Declared last so they finish their queued work before anything above goes.
    SerialWorker libraryWorker{true}; // library loads and saves
    SerialWorker prefsWorker;         // preference reads and writes

    QString file(const char* name) const { return QDir(folder).filePath(QString::fromLatin1(name)); }

    LibraryLoadResult loadLibrary() const {
        for (const char* name : {"zarn_maps.json", "zarn_maps.json.tmp", "zarn_maps.backup.json"})
            if (auto library = LibraryReader::readFile(file(name)))
                return std::move(*library);
        return {};
    }

    void saveLibrary(const QList<ZarnMap>& maps, const QList<QByteArray>& unreadableMaps) const {
        ensureFolder(folder);
        const QString storage = file("zarn_maps.json");
        const QString backup = file("zarn_maps.backup.json");
        // A damaged library file (the load then fell back to another source) must not take the
        // place of a good backup: the save that follows could fail and leave no whole copy.
        std::unique_ptr<Removal> oldBackup;
        if (QFile::exists(storage) && looksWhole(storage))
            oldBackup = backUp(storage, backup);
        SafeFileWriter().write(storage,
                               [&](JsonFileStream& out) { LibraryWriter::write(out, maps, unreadableMaps); });
    }

    void runPendingSave() {
        std::unique_ptr<PendingSave> save;
        {
            QMutexLocker lock(&pendingMutex);
            save = std::move(pendingSave);
        }
        if (!save)
            return;
        std::exception_ptr failure;
        try {
            saveLibrary(save->maps, save->unreadableMaps);
        } catch (...) {
            failure = std::current_exception();
        }
        for (QPromise<void>& promise : save->promises) {
            if (failure)
                promise.setException(failure);
            promise.finish();
        }
    }

    template <class Function> auto onPrefs(Function function) { return prefsWorker.run(std::move(function)); }
};

StorageService::StorageService(QString documentsFolder) : d(std::make_unique<Private>()) {
    d->folder = documentsFolder.isEmpty()
                    ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                    : std::move(documentsFolder);
}

StorageService::~StorageService() = default;

void StorageService::waitForPendingWork() {
    // Each worker runs its tasks in order, so an empty task's end means the earlier ones ended.
    d->libraryWorker.run([] {}).waitForFinished();
    d->prefsWorker.run([] {}).waitForFinished();
}

const QString& StorageService::documentsFolder() const {
    return d->folder;
}

QString StorageService::storageFile() const {
    return d->file("zarn_maps.json");
}
QString StorageService::tempStorageFile() const {
    return d->file("zarn_maps.json.tmp");
}
QString StorageService::backupFile() const {
    return d->file("zarn_maps.backup.json");
}
QString StorageService::prefsFile() const {
    return d->file("zarn_map_prefs.json");
}

QFuture<LibraryLoadResult> StorageService::loadAllMaps() {
    return d->libraryWorker.run([this] { return d->loadLibrary(); });
}

QFuture<void> StorageService::saveAllMaps(const QList<ZarnMap>& maps,
                                          const QList<QByteArray>& unreadableMaps) {
    QPromise<void> promise;
    QFuture<void> future = promise.future();
    promise.start();
    QMutexLocker lock(&d->pendingMutex);
    if (d->pendingSave) {
        // The waiting save has not started: this one writes everything it would have, and more.
        d->pendingSave->maps = maps;
        d->pendingSave->unreadableMaps = unreadableMaps;
        d->pendingSave->promises.push_back(std::move(promise));
        return future;
    }
    d->pendingSave = std::make_unique<Private::PendingSave>();
    d->pendingSave->maps = maps;
    d->pendingSave->unreadableMaps = unreadableMaps;
    d->pendingSave->promises.push_back(std::move(promise));
    lock.unlock();
    d->libraryWorker.post([this] { d->runPendingSave(); });
    return future;
}

QFuture<Preferences> StorageService::loadPreferences() {
    return d->onPrefs([path = prefsFile()] { return preferences_json::read(loadPrefs(path)); });
}

QFuture<void> StorageService::savePreferences(const Preferences& preferences) {
    return d->onPrefs([folder = d->folder, path = prefsFile(), preferences] {
        rapidjson::Document prefs = loadPrefs(path);
        preferences_json::writeInto(preferences, prefs);
        savePrefs(folder, path, prefs);
    });
}
