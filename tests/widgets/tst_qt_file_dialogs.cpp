/*
 * Checks QtFileDialogs, which shows a QFileDialog and answers through a QFuture: saveFile writes
 * the given bytes to the chosen path and yields it, openFile yields the chosen file's name, path
 * and, on request, its bytes, and rejecting or destroying the dialog yields nothing. The tests
 * find the dialog among the top-level widgets right after each call and drive it directly.
 */
#include "l10n/app_localizations.h"
#include "support/await_future.h"
#include "widgets/qt_file_dialogs.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Returns the first visible QFileDialog among the top-level widgets, or nullptr when none is
// shown; the tests call it right after saveFile or openFile, so the dialog has to be visible by
// then.
QFileDialog* shownDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

} // namespace

class TestQtFileDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Fixes the system languages to en-US for every test, so localized dialog text such as the
    // "Files" filter label is predictable; cleanupTestCase hands the choice back with nullopt.
    void initTestCase() { overrideSystemLanguages(QStringList{QStringLiteral("en-US")}); }
    void cleanupTestCase() { overrideSystemLanguages(std::nullopt); }

    void saveWritesTheBytesToTheChosenFile() {
        QTemporaryDir dir;
        QtFileDialogs dialogs;
        const QFuture<std::optional<QString>> future =
            dialogs.saveFile("Export map", {"zarnmap"}, "Plan- A-B.zarnmap", QByteArray("PK bytes"));
        QFileDialog* dialog = shownDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), "Export map");
        QCOMPARE(dialog->nameFilters(), QStringList({"Files (*.zarnmap)"}));
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        QVERIFY(dialog->selectedFiles().value(0).endsWith("Plan- A-B.zarnmap"));
        const QString path = dir.filePath("out.zarnmap");
        dialog->selectFile(path);
        // accept is called through the meta-object as the dialog's slot, finishing it the way the
        // accept button would.
        QVERIFY(QMetaObject::invokeMethod(dialog, "accept"));
        QCOMPARE(await(future), std::optional(path));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("PK bytes"));
    }

    void openDeliversTheBytesWhenAsked_data() {
        QTest::addColumn<bool>("withBytes");
        QTest::newRow("with bytes") << true;
        QTest::newRow("path only") << false;
    }
    void openDeliversTheBytesWhenAsked() {
        QFETCH(bool, withBytes);
        QTemporaryDir dir;
        const QString path = dir.filePath("notes.pdf");
        QFile file(path);
        // Eight bytes are written so the read-back has known content: "%PDF-1.4" is exactly 8
        // characters.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("%PDF-1.4") == 8);
        file.close();
        QtFileDialogs dialogs;
        const auto future =
            dialogs.openFile("Choose a reference document", {"pdf", "doc", "docx"}, withBytes);
        QFileDialog* dialog = shownDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->nameFilters(), QStringList({"Files (*.pdf *.doc *.docx)"}));
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
        dialog->setDirectory(dir.path());
        dialog->selectFile(path);
        QVERIFY(QMetaObject::invokeMethod(dialog, "accept"));
        const std::optional<OpenedFile> opened = await(future);
        QVERIFY(opened);
        QCOMPARE(opened->name, "notes.pdf");
        QCOMPARE(opened->path, path);
        // With withBytes false the result still names the file but its bytes stay nullopt, so a
        // caller that only needs the path skips the read.
        QCOMPARE(opened->bytes, withBytes ? std::optional<QByteArray>("%PDF-1.4") : std::nullopt);
    }

    void cancelGivesNothing() {
        QTemporaryDir dir;
        QtFileDialogs dialogs;
        const auto save = dialogs.saveFile("Export all maps", {"zip"}, "zarnmap-backup.zip", "x");
        shownDialog()->reject();
        QCOMPARE(await(save), std::nullopt);
        const auto open = dialogs.openFile("Import all maps", {"zip"}, true);
        shownDialog()->reject();
        QCOMPARE(await(open), std::nullopt);
        // Neither cancelled dialog may leave a file in the test directory.
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    // Destroying the parent is expected to take the unanswered dialog with it, and the future must
    // then finish with nullopt instead of waiting forever.
    void dialogDestroyedUnansweredCountsAsCancelled() {
        auto parent = std::make_unique<QWidget>();
        parent->show();
        QtFileDialogs dialogs(parent.get());
        const auto open = dialogs.openFile("Import a map", {"zarnmap", "json"}, false);
        QVERIFY(shownDialog());
        parent.reset();
        QCOMPARE(await(open), std::nullopt);
    }
};

QTEST_MAIN(TestQtFileDialogs)
#include "tst_qt_file_dialogs.moc"
