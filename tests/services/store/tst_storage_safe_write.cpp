/*
 * Drives SafeFileWriter through an injected FileSystem whose rename and sleep are replaced, so
 * each test chooses how many renames fail and records the waits instead of sleeping. The expected
 * results trace the writer's path: write the content to the target plus ".tmp", then rename it
 * over the target in exactly three attempts separated by 90 and 180 ms. If all three fail, it
 * writes the target directly, and it keeps the temporary file when that write fails too. The last
 * two tests check that a direct write leaves a hard-linked second name alone and that a failed
 * temporary write never touches the target.
 */
#include "services/store/safe_file_writer.h"
#include "services/store/storage_error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>

namespace {

// Gives an empty array for a missing or unopenable path, so a comparison against "[1,2]" also
// fails when the file is absent.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes "[1,2]" through both the block write and the single-character Put, so each test checks
// that both reach the same file in order.
const SafeFileWriter::Producer kContent = [](JsonFileStream& out) {
    out.write("[1,", 3);
    out.Put('2');
    out.Put(']');
};

} // namespace

class TstStorageSafeWrite : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // In each row, three failures give the same two waits as two failures: a fourth rename would
    // have reached the real one, and the kept temporary file in the fourth row shows that no
    // fourth rename was tried.
    void renameRetriesAndFallbacks_data() {
        QTest::addColumn<int>("renameFailures");   // failing attempts before the real rename
        QTest::addColumn<bool>("targetLocked");    // the direct write fails too
        QTest::addColumn<bool>("renameLosesTemp"); // the failing renames delete the temporary file
        QTest::addColumn<QList<int>>("waits");
        QTest::addColumn<bool>("throws");
        QTest::addColumn<bool>("tempLeft");
        QTest::newRow("first rename") << 0 << false << false << QList<int>{} << false << false;
        QTest::newRow("fails twice, then renames")
            << 2 << false << false << QList<int>{90, 180} << false << false;
        QTest::newRow("never renames, direct write")
            << 3 << false << false << QList<int>{90, 180} << false << false;
        // The direct write fails on a folder, yet the save is not an error, because the temporary
        // file still holds "[1,2]" for a later load.
        QTest::newRow("direct write fails, temp kept")
            << 3 << true << false << QList<int>{90, 180} << false << true;
        // Here the failed renames also removed the temporary file, so no copy of the content is
        // left and the writer must throw.
        QTest::newRow("direct write fails, no temp")
            << 3 << true << true << QList<int>{90, 180} << true << false;
    }
    void renameRetriesAndFallbacks() {
        QFETCH(int, renameFailures);
        QFETCH(bool, targetLocked);
        QFETCH(bool, renameLosesTemp);
        QFETCH(QList<int>, waits);
        QFETCH(bool, throws);
        QFETCH(bool, tempLeft);

        QTemporaryDir dir;
        const QString target = dir.filePath("file.json");
        if (targetLocked)
            QVERIFY(QDir(dir.path()).mkdir("file.json")); // cannot be opened for writing
        else
            QVERIFY(QFile(target).open(QIODevice::WriteOnly)); // an old, empty version

        int attempts = 0;
        QList<int> slept;
        SafeFileWriter::FileSystem fs = SafeFileWriter::systemFileSystem();
        const auto systemRename = fs.rename;
        // Counts every call. The first renameFailures calls report permission_denied and later
        // ones reach the real rename, so with 2 failures the third call succeeds.
        fs.rename = [&](const QString& from, const QString& to) {
            if (attempts++ >= renameFailures)
                return systemRename(from, to);
            if (renameLosesTemp)
                QFile::remove(from);
            return std::make_error_code(std::errc::permission_denied);
        };
        // Records each requested wait in place of sleeping, which keeps the rows fast and lets
        // them compare the exact back-off.
        fs.sleep = [&](std::chrono::milliseconds duration) { slept.append(int(duration.count())); };

        bool thrown = false;
        try {
            SafeFileWriter(fs).write(target, kContent);
        } catch (const StorageError& error) {
            thrown = true;
            // The error names the target the caller asked for, not its temporary file.
            QCOMPARE(error.path(), target);
        }
        QCOMPARE(thrown, throws);
        QCOMPARE(slept, waits);
        QCOMPARE(QFile::exists(target + ".tmp"), tempLeft);
        if (tempLeft)
            QCOMPARE(readAll(target + ".tmp"), QByteArray("[1,2]"));
        else if (!throws)
            QCOMPARE(readAll(target), QByteArray("[1,2]"));
    }

    // The backup is the library file's second name: writing the library in place must not change it.
    void directWriteLeavesOtherNamesAlone() {
        QTemporaryDir dir;
        const QString target = dir.filePath("file.json");
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        std::error_code error;
        // The error_code overload reports failure instead of throwing, which lets file systems
        // without hard links skip the test.
        std::filesystem::create_hard_link(target.toStdString(), dir.filePath("backup.json").toStdString(),
                                          error);
        if (error)
            QSKIP("no hard links here");
        SafeFileWriter::FileSystem fs = SafeFileWriter::systemFileSystem();
        // Every rename fails, so the writer has to take the direct-write path; the no-op sleep
        // skips the back-off.
        fs.rename = [](const QString&, const QString&) {
            return std::make_error_code(std::errc::device_or_resource_busy);
        };
        fs.sleep = [](std::chrono::milliseconds) {};
        SafeFileWriter(fs).write(target, kContent);
        QCOMPARE(readAll(target), QByteArray("[1,2]"));
        // Both names began as one file's contents, so truncating and rewriting through the target
        // would show "[1,2]" here too; "old" means the target got new contents of its own.
        QCOMPARE(readAll(dir.filePath("backup.json")), QByteArray("old"));
    }

    void failedTempWriteLeavesTargetAlone() {
        QTemporaryDir dir;
        const QString target = dir.filePath("file.json");
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        // A folder at the temporary path makes the first write fail, before any rename or direct
        // write could reach the target.
        QVERIFY(QDir(dir.path()).mkdir("file.json.tmp"));
        QVERIFY_THROWS_EXCEPTION(StorageError, SafeFileWriter().write(target, kContent));
        QCOMPARE(readAll(target), QByteArray("old"));
    }
};

QTEST_GUILESS_MAIN(TstStorageSafeWrite)
#include "tst_storage_safe_write.moc"
