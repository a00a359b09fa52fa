/*
 * Tests AutoSaver's two duties. Calls to schedule in quick succession are merged into one save
 * after the last of them, and cancel drops a pending save. A write failure, passed in through
 * watch, is reported only when it comes from the most recent watched write. The failure checks
 * drive the writes by hand with QPromise, so each test decides when and how a write ends.
 */
#include "services/store/storage_error.h"
#include "state/auto_saver.h"

#include <QPromise>
#include <QTest>

class TstAutoSaver : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aBurstGivesOneSaveAfterItsLastEdit() {
        int saves = 0;
        // The empty second argument means no failure callback.
        AutoSaver saver([&] { ++saves; }, {});
        QVERIFY(!saver.isPending());
        saver.schedule();
        saver.schedule(); // restarts the delay
        QVERIFY(saver.isPending());
        QCOMPARE(saves, 0);
        // QTRY_COMPARE keeps the event loop running until its timeout, which lets the delay timer
        // fire; the count must then be exactly one for both calls.
        QTRY_COMPARE(saves, 1);
        QVERIFY(!saver.isPending());

        saver.schedule();
        saver.cancel();
        QVERIFY(!saver.isPending());
    }

    void onlyTheLatestWritesFailureIsReported() {
        QStringList reported;
        AutoSaver saver([] {}, [&](const QString& reason) { reported.append(reason); });
        QPromise<void> first;
        QPromise<void> second;
        first.start();
        second.start();
        saver.watch(first.future());
        // Watching the second write makes it the latest, so the first one's outcome no longer
        // counts.
        saver.watch(second.future());

        // The earlier write failing is no news: the later one writes the same maps again.
        first.setException(StorageError("library", "disk full"));
        first.finish();
        QCoreApplication::processEvents(); // the continuation runs queued
        QVERIFY(reported.isEmpty());

        second.setException(StorageError("library", "still full"));
        second.finish();
        // The reported reason is the error's message text, not its first argument.
        QTRY_COMPARE(reported, QStringList{"still full"});
    }

    void aSucceedingWriteReportsNothing() {
        QStringList reported;
        AutoSaver saver([] {}, [&](const QString& reason) { reported.append(reason); });
        QPromise<void> write;
        write.start();
        // watch hands back a future that finishes once the watched write does.
        QFuture<void> watched = saver.watch(write.future());
        write.finish();
        QTRY_VERIFY(watched.isFinished());
        // One more pass lets any queued failure handler run before the check that nothing was
        // reported.
        QCoreApplication::processEvents();
        QVERIFY(reported.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstAutoSaver)
#include "tst_auto_saver.moc"
