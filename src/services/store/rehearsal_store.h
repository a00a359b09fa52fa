#pragma once

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class SerialWorker;

// One run-through of a talk: whole seconds spent on each branch (keyed by node id) and in total.
struct RehearsalRun {
    QString id;
    QDateTime recordedAt;
    qint64 totalSeconds = 0;
    QHash<QString, qint64> branchSeconds;

    bool operator==(const RehearsalRun&) const = default;
};

// The last run's time and the best one's for a branch (`nodeId`) or, with an empty id, the whole
// talk. Best is the run closest to the budget when there is one, else the shortest.
struct RehearsalLastBest {
    std::optional<qint64> last;
    std::optional<qint64> best;
};
RehearsalLastBest rehearsalLastBest(const QList<RehearsalRun>& runs, const QString& nodeId,
                                    std::optional<qint64> budget);

// Rehearsal records of every map, in "zarn_rehearsals.json" beside the library, keyed by map and node
// ids. Reading and writing run on a worker thread, in the order asked; every write goes through the
// safe write (temporary file, flush, rename). A file that cannot be read whole is never replaced
// silently: before the first write it is kept aside as "zarn_rehearsals.damaged-<time>.json".
class RehearsalStore : public QObject {
    Q_OBJECT

public:
    static constexpr const char* fileName = "zarn_rehearsals.json";

    // Starts reading the folder's file at once.
    explicit RehearsalStore(QString folder, QObject* parent = nullptr);
    // Waits for the writes already asked for.
    ~RehearsalStore() override;

    const QString& folder() const { return m_folder; }
    bool isLoaded() const { return m_loaded; }
    // The map's runs, oldest first (empty until loaded).
    QList<RehearsalRun> runs(const QString& mapId) const { return m_runs.value(mapId); }

    void record(const QString& mapId, const RehearsalRun& run);
    // Drops the map's most recent run.
    void discardLast(const QString& mapId);
    // Finishes when everything asked so far is on disk (tests, shut-down).
    QFuture<void> settled();

    // Reading and writing the file's text, without the disk (pure, for tests and the worker).
    using Runs = QHash<QString, QList<RehearsalRun>>;
    // False when the text is not a whole, valid record file; what could be read is still returned.
    static bool parse(const QByteArray& json, Runs& runs);
    static QByteArray serialise(const Runs& runs);

Q_SIGNALS:
    // Runs were loaded or changed.
    void changed();
    // A write failed; the records stay in memory.
    void saveFailed(const QString& reason);

private:
    struct WorkerState;
    void apply(std::function<void(Runs&)> change);

    QString m_folder;
    bool m_loaded = false;
    Runs m_runs;
    std::shared_ptr<WorkerState> m_state;
    std::unique_ptr<SerialWorker> m_worker;
};
