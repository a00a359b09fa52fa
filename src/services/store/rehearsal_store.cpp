/*
 * Keeps each map's rehearsal runs in one JSON file, with all disk work on a serial worker thread.
 * The worker owns a WorkerState copy of the runs, and the object keeps its own copy for its
 * thread. The object's copy is replaced by the worker's after the load and after each successful
 * save. Every change is applied twice: at once to the local copy, then, queued behind the load, to
 * the worker's copy before it is written. A file that parses only in part is copied aside once
 * before the first write replaces it.
 */
#include "services/store/rehearsal_store.h"

#include "services/store/safe_file_writer.h"
#include "services/store/serial_worker.h"
#include "services/store/storage_error.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Files larger than 64 MiB are treated as damaged instead of being read into memory.
constexpr qint64 kMaxFileBytes = 64 << 20;
constexpr qint64 kMaxSeconds = qint64(1) << 40;

// Accepts only non-negative numbers below 2^40 and truncates the fraction: 12.7 gives 12, while
// -1, NaN (which fails both comparisons) or a string give false and leave `seconds` untouched.
bool readSeconds(const QJsonValue& value, qint64& seconds) {
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    if (!(number >= 0 && number < double(kMaxSeconds)))
        return false;
    seconds = qint64(number);
    return true;
}

} // namespace

struct RehearsalStore::WorkerState {
    QString folder;
    Runs runs;
    // Set when the file exists but cannot be opened, is too large or parses only in part; cleared
    // once the file has been copied aside.
    bool damaged = false;

    QString path() const { return QDir(folder).filePath(QString::fromLatin1(fileName)); }

    // A missing file is not damage: the runs stay empty and the first save simply creates the
    // file.
    void load() {
        QFile file(path());
        if (!file.exists())
            return;
        if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes) {
            damaged = true;
            return;
        }
        // parse keeps what it could read even when it returns false, so a partly damaged file
        // still loads its good runs.
        damaged = !parse(file.readAll(), runs);
    }

    void save() {
        if (!QDir().mkpath(folder))
            throw StorageError(folder, QStringLiteral("the folder cannot be created"));
        // The aside name carries the UTC time down to milliseconds, so successive damaged copies
        // get distinct names. If the copy fails the save throws before the damaged file is
        // overwritten.
        if (damaged) {
            const QString aside = QDir(folder).filePath(
                QStringLiteral("zarn_rehearsals.damaged-%1.json")
                    .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"))));
            if (QFile::exists(path()) && !QFile::copy(path(), aside))
                throw StorageError(aside, QStringLiteral("the damaged file cannot be kept aside"));
            damaged = false;
        }
        const QByteArray json = serialise(runs);
        SafeFileWriter().write(
            path(), [&json](JsonFileStream& stream) { stream.write(json.constData(), json.size()); });
    }
};

RehearsalStore::RehearsalStore(QString folder, QObject* parent)
    : QObject(parent), m_folder(std::move(folder)), m_state(std::make_shared<WorkerState>()),
      m_worker(std::make_unique<SerialWorker>(true)) {
    // From here on only the worker touches the state; each queued lambda holds its own shared
    // pointer to it.
    m_state->folder = m_folder;
    std::shared_ptr<WorkerState> state = m_state;
    m_worker
        ->run([state] {
            state->load();
            return state->runs;
        })
        .then(this, [this](const Runs& runs) {
            m_runs = runs;
            m_loaded = true;
            Q_EMIT changed();
        });
}

RehearsalStore::~RehearsalStore() = default;

// The change runs on both copies, so it must depend only on the runs it is given. After a
// successful save the worker's runs replace m_runs, bringing in records loaded from the file after
// earlier local changes. If the save throws, the change stays in both copies and the next save
// writes it.
void RehearsalStore::apply(std::function<void(Runs&)> change) {
    change(m_runs);
    Q_EMIT changed();
    std::shared_ptr<WorkerState> state = m_state;
    // The worker applies the same change to what it read, so a change asked before the file was
    // read never writes less than the file held.
    m_worker
        ->run([state, change] {
            change(state->runs);
            state->save();
            return state->runs;
        })
        .then(this,
              [this](const Runs& runs) {
                  m_runs = runs;
                  Q_EMIT changed();
              })
        .onFailed(this, [this](const StorageError& error) { Q_EMIT saveFailed(error.reason()); });
}

void RehearsalStore::record(const QString& mapId, const RehearsalRun& run) {
    apply([mapId, run](Runs& runs) { runs[mapId].append(run); });
}

void RehearsalStore::discardLast(const QString& mapId) {
    apply([mapId](Runs& runs) {
        auto it = runs.find(mapId);
        if (it == runs.end() || it->isEmpty())
            return;
        it->removeLast();
        // Erasing an emptied list keeps the runs free of empty lists, matching what parse and
        // serialise produce.
        if (it->isEmpty())
            runs.erase(it);
    });
}

// An empty task finishes only after every task queued before it, since the worker runs tasks in
// order.
QFuture<void> RehearsalStore::settled() {
    return m_worker->run([] {});
}

// Appends to what `runs` already holds. Returns false when the text is not a JSON object, "maps"
// is missing or not an object, a map is not an array, or any run is invalid; bad entries are
// skipped and the rest kept. Example: {"maps":{"a":[{"totalSeconds":-3}]}} drops the run, then map
// "a" for being empty, and returns false.
bool RehearsalStore::parse(const QByteArray& json, Runs& runs) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject maps = document.object().value(QStringLiteral("maps")).toObject();
    bool whole = document.object().value(QStringLiteral("maps")).isObject();
    for (auto map = maps.begin(); map != maps.end(); ++map) {
        if (!map.value().isArray()) {
            whole = false;
            continue;
        }
        QList<RehearsalRun>& list = runs[map.key()];
        for (const QJsonValue& value : map.value().toArray()) {
            const QJsonObject object = value.toObject();
            RehearsalRun run;
            run.id = object.value(QStringLiteral("id")).toString();
            run.recordedAt = QDateTime::fromString(object.value(QStringLiteral("recordedAt")).toString(),
                                                   Qt::ISODateWithMs);
            // Entries that are not objects became empty objects through toObject; the isObject
            // test rejects them.
            bool ok = value.isObject() &&
                      readSeconds(object.value(QStringLiteral("totalSeconds")), run.totalSeconds);
            const QJsonObject branches = object.value(QStringLiteral("branchSeconds")).toObject();
            // Stops at the first bad branch time; the whole run is then dropped.
            for (auto branch = branches.begin(); ok && branch != branches.end(); ++branch) {
                qint64 seconds = 0;
                ok = readSeconds(branch.value(), seconds);
                run.branchSeconds.insert(branch.key(), seconds);
            }
            if (ok)
                list.append(run);
            else
                whole = false;
        }
        if (list.isEmpty())
            runs.remove(map.key());
    }
    return whole;
}

// Times are written as JSON numbers, and maps with no runs are left out of the file.
QByteArray RehearsalStore::serialise(const Runs& runs) {
    QJsonObject maps;
    for (auto map = runs.cbegin(); map != runs.cend(); ++map) {
        QJsonArray list;
        for (const RehearsalRun& run : map.value()) {
            QJsonObject branches;
            for (auto branch = run.branchSeconds.cbegin(); branch != run.branchSeconds.cend(); ++branch)
                branches.insert(branch.key(), double(branch.value()));
            list.append(
                QJsonObject{{QStringLiteral("id"), run.id},
                            {QStringLiteral("recordedAt"), run.recordedAt.toString(Qt::ISODateWithMs)},
                            {QStringLiteral("totalSeconds"), double(run.totalSeconds)},
                            {QStringLiteral("branchSeconds"), branches}});
        }
        if (!list.isEmpty())
            maps.insert(map.key(), list);
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("version"), 1}, {QStringLiteral("maps"), maps}})
        .toJson(QJsonDocument::Indented);
}

// Runs without a time for the node are skipped. Example with a budget of 300 and runs of 280, 330
// and 310 seconds: distances 20, 30 and 10, so best is 310 and last is 310. Without a budget the
// distance is the time itself, so best is the shortest; on equal distance the earlier run stays
// best.
RehearsalLastBest rehearsalLastBest(const QList<RehearsalRun>& runs, const QString& nodeId,
                                    std::optional<qint64> budget) {
    RehearsalLastBest result;
    const auto distance = [&budget](qint64 seconds) {
        return budget ? std::abs(seconds - *budget) : seconds;
    };
    for (const RehearsalRun& run : runs) {
        const std::optional<qint64> seconds =
            nodeId.isEmpty()
                ? std::optional<qint64>(run.totalSeconds)
                : (run.branchSeconds.contains(nodeId) ? std::optional<qint64>(run.branchSeconds.value(nodeId))
                                                      : std::nullopt);
        if (!seconds)
            continue;
        result.last = seconds;
        if (!result.best || distance(*seconds) < distance(*result.best))
            result.best = seconds;
    }
    return result;
}
