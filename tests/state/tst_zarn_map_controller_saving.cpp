/*
 * Tests how the map controller writes the library to disk. An edit arms a delayed autosave that
 * writes once after a burst of edits. flushPendingChanges writes at once and cancels the timer,
 * saveSelectedMap stamps the open map, and dispose drops pending work. Write failures reach the
 * caller or the saveFailed signal while the change stays in memory. Each test seeds zarn_maps.json
 * through a ControllerFixture, loads, watches signal spies and reads the file back; rebuild
 * followed by load checks what a fresh controller reads from disk.
 */
#include "state/controller_fixture.h"
#include "support/map_builder.h"

#include <QDir>
#include <QTest>

namespace {

// A map holding only a root node whose id is the map id plus "-root", so "a" gives the root
// "a-root".
ZarnMap storedMap(const QString& id, const QString& title) {
    return MapBuilder(id, title).root(id + "-root").build();
}

} // namespace

class TstZarnMapControllerSaving : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // How long after the last edit the write starts is measured by bench_autosave_delay.
    void burstOfEditsGivesOneSaveAfterTheLast() {
        ControllerFixture f;
        f.writeLibrary({storedMap("a", "A")});
        f.load();
        // The spy is made after load, so it counts only the saves that the edits below cause.
        QSignalSpy saving(f.controller.get(), &ZarnMapController::savingLibrary);

        f.controller->renameMap("a", "One");
        QVERIFY(f.controller->hasPendingAutoSave());
        f.controller->renameMap("a", "Two");
        // The second rename lands before any write, which shows that the first rename did not save
        // at once.
        QCOMPARE(saving.count(), 0);

        // The 5000 ms timeout leaves room for the autosave delay; two renames must give exactly
        // one save.
        QTRY_COMPARE_WITH_TIMEOUT(saving.count(), 1, 5000);
        QVERIFY(!f.controller->hasPendingAutoSave()); // nothing more is coming
        // Polled, because the test does not assume the file is complete at the moment
        // savingLibrary is emitted.
        QTRY_VERIFY(f.readFile("zarn_maps.json").contains("\"Two\""));
    }

    void flushSavesAtOnceAndCancelsTheTimer() {
        ControllerFixture f;
        f.writeLibrary({storedMap("a", "A")});
        f.load();
        QSignalSpy saving(f.controller.get(), &ZarnMapController::savingLibrary);
        f.controller->renameMap("a", "Flushed");
        QVERIFY(f.controller->hasPendingAutoSave());

        // finish waits for the future and yields whether it succeeded, as the failure tests below
        // rely on.
        QVERIFY(ControllerFixture::finish(f.controller->flushPendingChanges()));
        QCOMPARE(saving.count(), 1);
        QVERIFY(f.readFile("zarn_maps.json").contains("\"Flushed\""));
        QVERIFY(!f.controller->hasPendingAutoSave());
        // If the timer were still armed, running the event loop would let it fire and raise the
        // count to 2.
        QCoreApplication::processEvents();
        QCOMPARE(saving.count(), 1);
    }

    void flushOfAnEmptyLibraryWritesNothing() {
        ControllerFixture f;
        f.load();
        // With nothing loaded and nothing edited, a flush succeeds without creating the library
        // file.
        QVERIFY(ControllerFixture::finish(f.controller->flushPendingChanges()));
        QVERIFY(!f.exists("zarn_maps.json"));
    }

    void saveSelectedMapStampsAndWritesWithoutUndoStep() {
        ControllerFixture f;
        f.writeLibrary({storedMap("a", "A"), storedMap("b", "B")});
        f.load();
        QVERIFY(ControllerFixture::finish(f.controller->saveSelectedMap())); // nothing open: nothing
        // Neither the temporary file nor a backup appears, so no write was even started.
        QVERIFY(!f.exists("zarn_maps.json.tmp") && !f.exists("zarn_maps.backup.json"));

        f.controller->openMap("b");
        // Moving the fixture clock makes the new stamp differ from the stored date.
        f.advance(30);
        QVERIFY(ControllerFixture::finish(f.controller->saveSelectedMap()));
        // Under the default updatedAtDesc order, the freshly stamped map "b" moves ahead of "a".
        QCOMPARE(f.controller->maps().first().id(), QString("b"));
        QCOMPARE(f.controller->selectedMap()->updatedAt(), f.time);
        QVERIFY(f.controller->undoHistoryOf("b").isEmpty());
        QVERIFY(!f.controller->hasPendingAutoSave());
        // A fresh controller reads the same stamp back, so it reached the file.
        f.rebuild();
        f.load();
        QCOMPARE(f.controller->maps().first().updatedAt(), f.time);
    }

    void disposeDropsThePendingSaveAndTheListeners() {
        ControllerFixture f;
        f.writeLibrary({storedMap("a", "A")});
        f.load();
        QSignalSpy saving(f.controller.get(), &ZarnMapController::savingLibrary);
        int notified = 0;
        connect(f.controller.get(), &ZarnMapController::changed, [&] { ++notified; });
        f.controller->renameMap("a", "Dropped");
        f.controller->dispose();
        QVERIFY(!f.controller->hasPendingAutoSave());
        f.controller->toggleOutline();
        // One notification is counted over both the rename and the toggle made after dispose.
        QCOMPARE(notified, 1);
        QCoreApplication::processEvents();
        QCOMPARE(saving.count(), 0);
    }

    // Maps the store could not read go back to disk with every save, untouched.
    void unreadableMapsSurviveSaves() {
        ControllerFixture f;
        // This entry has no id, so loading cannot turn it into a map.
        const QByteArray damaged = R"({"title": "no id", "rootNodeId": "r"})";
        f.writeLibrary({storedMap("a", "A")}, damaged);
        f.load();
        // Only map "a" is in the library; the damaged entry is kept apart from it.
        QCOMPARE(f.controller->library().size(), 1);
        f.controller->renameMap("a", "Renamed");
        QVERIFY(ControllerFixture::finish(f.controller->flushPendingChanges()));
        const QByteArray written = f.readFile("zarn_maps.json");
        QVERIFY(written.contains("\"Renamed\""));
        // The damaged entry's raw text is written back beside the renamed map.
        QVERIFY(written.contains("no id"));
    }

    // A map created before the first load finished must not replace the stored library.
    void nothingIsWrittenBeforeTheLibraryWasRead() {
        ControllerFixture f;
        f.writeLibrary({storedMap("a", "Stored")});
        QSignalSpy saving(f.controller.get(), &ZarnMapController::savingLibrary);
        // Called before load, so the controller has not yet read the stored library.
        QFuture<ZarnMap> creating = f.controller->createNewMap();
        QVERIFY(ControllerFixture::finish(creating));
        QCOMPARE(saving.count(), 0);
        QVERIFY(!f.readFile("zarn_maps.json").contains(creating.result().id().toUtf8()));

        // Load merges the stored map with the one created early (1 + 1 = 2), and only then does
        // the held-back save run.
        f.load();
        QCOMPARE(f.controller->library().size(), 2);
        QTRY_COMPARE(saving.count(), 1);
        f.rebuild();
        f.load();
        QCOMPARE(f.controller->library().size(), 2);
    }

    void failedWaitedSaveReachesTheCaller() {
        QTemporaryDir dir;
        QFile blocker(dir.filePath("file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The documents folder lies under a plain file, so it can never be created.
        StorageService storage(dir.filePath("file/Documents"));
        ZarnMapController controller({.storage = &storage});
        // Loading still succeeds even though the folder cannot exist.
        QVERIFY(ControllerFixture::finish(controller.loadMaps()));

        QFuture<ZarnMap> creating = controller.createNewMap();
        QTRY_VERIFY(creating.isFinished());
        // The future finishes, but waiting on it rethrows the StorageError from the failed write.
        QVERIFY_THROWS_EXCEPTION(StorageError, creating.waitForFinished());
        // The change stays in memory; the next save writes it again.
        QCOMPARE(controller.maps().size(), 1);
        // The retry hits the same folder and fails as well, so finish yields false.
        QVERIFY(!ControllerFixture::finish(controller.flushPendingChanges()));
    }

    void failedAutosaveIsReportedAndTheNextChangeWritesAgain() {
        ControllerFixture f;
        f.writeLibrary({storedMap("a", "A")});
        f.load();
        QSignalSpy failures(f.controller.get(), &ZarnMapController::saveFailed);
        // A folder where the temporary file goes makes every write fail, as a full disk would.
        QVERIFY(QDir(f.dir.path()).mkdir("zarn_maps.json.tmp"));

        f.controller->renameMap("a", "Kept");
        QTRY_COMPARE_WITH_TIMEOUT(failures.count(), 1, 5000);
        // The first argument of saveFailed carries a non-empty message.
        QVERIFY(!failures.first().first().toString().isEmpty());
        QCOMPARE(f.controller->maps().first().title(), QString("Kept"));
        // The title is kept in memory but never reached disk.
        QVERIFY(!f.readFile("zarn_maps.json").contains("\"Kept\""));

        // A flush fails the same way and is reported once.
        QVERIFY(!ControllerFixture::finish(f.controller->flushPendingChanges()));
        QTRY_COMPARE(failures.count(), 2);

        // Once the blocking folder is removed, the next edit's autosave succeeds and no new
        // failure is reported.
        QVERIFY(QDir(f.dir.path()).rmdir("zarn_maps.json.tmp"));
        f.controller->renameMap("a", "Saved");
        QTRY_VERIFY_WITH_TIMEOUT(f.readFile("zarn_maps.json").contains("\"Saved\""), 5000);
        QCOMPARE(failures.count(), 2);
    }
};

// Runs the test class without a GUI application object.
QTEST_GUILESS_MAIN(TstZarnMapControllerSaving)
#include "tst_zarn_map_controller_saving.moc"
