/*
 * Tests RehearsalStore, which keeps timed rehearsal runs per map in a JSON file under the given
 * directory. It loads the file, serves records from memory at once, and writes them back with
 * settled() reporting when the disk has caught up. Tests reopen the same directory to prove what
 * reached the file. A damaged file is left untouched until the first write, which moves it aside.
 * rehearsalLastBest is checked for the whole talk and for one branch.
 */
#include "services/store/rehearsal_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Polls for up to 20 s in 20 ms slices without failing on timeout. The last processEvents delivers
// anything posted as the future finished.
void waitFor(QFuture<void> future) {
    QElapsedTimer timer;
    timer.start();
    while (!future.isFinished() && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();
}

// QTRY_VERIFY keeps processing events and retrying until the store reports loaded or the default
// timeout runs out.
void waitLoaded(RehearsalStore& store) {
    QTRY_VERIFY(store.isLoaded());
}

// The id and date are derived from the arguments, so two calls with the same total and branches
// compare equal, which the QCOMPARE on runs relies on.
RehearsalRun run(qint64 total, QHash<QString, qint64> branches) {
    return {QStringLiteral("run-%1").arg(total), QDateTime(QDate(2026, 12, 1), QTime(10, 0)), total,
            std::move(branches)};
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestRehearsalStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void recordsSurviveARestartAndTheLastCanBeDiscarded() {
        QTemporaryDir dir;
        {
            RehearsalStore store(dir.path());
            waitLoaded(store);
            store.record("m", run(300, {{"r", 300}, {"a", 120}}));
            store.record("m", run(280, {{"r", 280}, {"a", 150}}));
            store.record("other", run(60, {{"x", 60}}));
            QCOMPARE(store.runs("m").size(), 2); // at once, before the disk
            waitFor(store.settled());
        }
        RehearsalStore again(dir.path());
        waitLoaded(again);
        // The runs come back in the order they were recorded.
        QCOMPARE(again.runs("m"), (QList<RehearsalRun>{run(300, {{"r", 300}, {"a", 120}}),
                                                       run(280, {{"r", 280}, {"a", 150}})}));
        again.discardLast("m");
        // Discarding the only run of a map leaves that map empty.
        again.discardLast("other");
        waitFor(again.settled());
        RehearsalStore third(dir.path());
        waitLoaded(third);
        QCOMPARE(third.runs("m").size(), 1);
        QVERIFY(third.runs("other").isEmpty());
        // No temporary file may remain once the writes have settled.
        QVERIFY(!QFile::exists(QDir(dir.path()).filePath("zarn_rehearsals.json.tmp")));
    }

    void aRecordAskedBeforeTheFileIsReadKeepsWhatTheFileHeld() {
        QTemporaryDir dir;
        {
            RehearsalStore store(dir.path());
            store.record("m", run(100, {}));
            waitFor(store.settled());
        }
        RehearsalStore store(dir.path());
        store.record("m", run(200, {})); // possibly before the load finished
        waitFor(store.settled());
        // QTRY_COMPARE gives the load time to finish. A count of 2 means the run from the file was
        // kept alongside the new one.
        QTRY_COMPARE(store.runs("m").size(), 2);
    }

    void aDamagedFileNeverCrashesAndIsKeptAsideBeforeAnyWrite_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not json") << QByteArray("{\"maps\": {\"m\": [ {\"totalSeconds\": 5");
        QTest::newRow("wrong types") << QByteArray(R"({"maps": {"m": [{"totalSeconds": "long"}, 7]}})");
        // A negative total counts as damage, just like malformed JSON.
        QTest::newRow("negative") << QByteArray(R"({"maps": {"m": [{"totalSeconds": -4}]}})");
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe garbage", 12);
    }
    void aDamagedFileNeverCrashesAndIsKeptAsideBeforeAnyWrite() {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(RehearsalStore::fileName);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        RehearsalStore store(dir.path());
        waitLoaded(store);
        QVERIFY(store.runs("m").isEmpty());
        QCOMPARE(readFile(path), content); // reading changes nothing
        store.record("m", run(90, {}));
        waitFor(store.settled());
        // The first write moved the original aside under a damaged-* name.
        const QStringList aside = QDir(dir.path()).entryList({"zarn_rehearsals.damaged-*.json"});
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readFile(QDir(dir.path()).filePath(aside.first())), content);
        RehearsalStore::Runs runs;
        QVERIFY(RehearsalStore::parse(readFile(path), runs));
        QCOMPARE(runs.value("m").size(), 1);
    }

    void lastAndBestPerBranchAndForTheTalk() {
        // Branch "a" took 100 and 70 seconds; the third run never went through it.
        const QList<RehearsalRun> runs{run(330, {{"a", 100}}), run(290, {{"a", 70}}), run(310, {})};
        const RehearsalLastBest talk = rehearsalLastBest(runs, QString(), std::nullopt);
        QCOMPARE(talk.last.value_or(-1), qint64(310));
        QCOMPARE(talk.best.value_or(-1), qint64(290)); // shortest without a budget
        // With a budget, the run closest to it.
        QCOMPARE(rehearsalLastBest(runs, QString(), 320).best.value_or(-1), qint64(330));
        const RehearsalLastBest a = rehearsalLastBest(runs, "a", 90);
        QCOMPARE(a.last.value_or(-1), qint64(70)); // the last run that went through the branch
        // With a budget of 90, 100 is 10 away and 70 is 20 away.
        QCOMPARE(a.best.value_or(-1), qint64(100));
        // An empty list gives no last run.
        QVERIFY(!rehearsalLastBest({}, "a", std::nullopt).last);
    }
};

QTEST_GUILESS_MAIN(TestRehearsalStore)
#include "tst_rehearsal_store.moc"
