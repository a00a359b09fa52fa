/*
 * Drives one HomeScreen through a whole session with simulated clicks and keys, starting from an
 * empty library. Two maps are created, searched, tagged, filtered, trashed and restored, then
 * exported to a ZIP. The library is then emptied and the ZIP imported again. ScreenFixture
 * supplies the context, controller, page stack, scripted file dialogs and recorded messages, and
 * state is read back through the screen's model and the controller. The JSON of every map is
 * captured before the export and compared after the import, both in memory and in stored maps.
 */
#include "screen_fixture.h"

#include "screens/home_screen.h"
#include "screens/settings_screen.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/empty_state.h"
#include "widgets/home/edit_tags_dialog.h"
#include "widgets/home/home_filters_bar.h"
#include "widgets/home/home_top_bar.h"
#include "widgets/home/map_list_model.h"
#include "widgets/home/map_list_view.h"
#include "widgets/home/tag_chip.h"
#include "widgets/settings/backup_panel.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <algorithm>

// A whole session on the home screen, from an empty library to a restored backup.
class TestHomeEndToEnd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fromEmptyLibraryToRestoredBackup();
};

namespace {

// Every map as its JSON, by id, so a library can be compared byte for byte.
QMap<QString, QByteArray> jsonById(const QList<ZarnMap>& maps) {
    // A QMap orders entries by id, so two libraries compare equal whatever order the controller
    // lists them in.
    QMap<QString, QByteArray> result;
    for (const ZarnMap& map : maps)
        result.insert(map.id(), map.toJsonBytes());
    return result;
}

} // namespace

void TestHomeEndToEnd::fromEmptyLibraryToRestoredBackup() {
    ScreenFixture f;
    // Loading with no maps puts the screen on its empty state, which is checked before anything is
    // created.
    f.loadWith({});
    auto* home = f.show(new HomeScreen(*f.context));
    MapListView* list = home->listView();
    MapListModel* model = home->listModel();
    // Each openEditorRequested emission is recorded; its first argument is true for a map created
    // through "New map".
    QSignalSpy opened(home, &HomeScreen::openEditorRequested);
    QCOMPARE(home->emptyState()->isVisible(), true);

    // Two maps through "New map"; the editor's part is played by the controller.
    const QStringList titles = {"Opening keynote", "Budget review"};
    for (const QString& title : titles) {
        QTest::mouseClick(home->topBar()->newMapButton(), Qt::LeftButton);
        // Waiting for the signal ensures the new map exists and is selected before the controller
        // is driven on it.
        QVERIFY(opened.wait());
        QCOMPARE(opened.last().first().toBool(), true);
        ZarnMapController& c = *f.controller;
        const QString root = c.selectedMap()->rootNodeId();
        c.updateNodeText(root, title);
        c.renameSelectedMap(title);
        // Selecting the root before each add keeps both children under the root, whatever
        // addChildToSelected leaves selected.
        c.selectNode(root);
        QVERIFY(c.addChildToSelected());
        c.selectNode(root);
        QVERIFY(c.addChildToSelected());
        c.openMap(QString()); // back to the home screen
    }
    QCOMPARE(model->rowCount(), 2);

    // Search.
    QTest::keyClicks(home->filtersBar()->searchField(), QStringLiteral("budget"));
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->mapAt(0).title(), QStringLiteral("Budget review"));

    // Tag it through the dialog, then filter by the chip.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->menuButtonRect(0).center());
    QVERIFY(ScreenFixture::chooseInMenu("Edit tags"));
    auto* tags = ScreenFixture::openDialog<EditTagsDialog>();
    QTest::keyClicks(tags->field(), QStringLiteral("finance"));
    // Return adds the typed tag without closing the dialog, so Confirm is still clicked
    // afterwards.
    QTest::keyClick(tags->field(), Qt::Key_Return);
    for (QPushButton* button : tags->findChildren<QPushButton*>()) {
        if (button->text() == "Confirm")
            QTest::mouseClick(button, Qt::LeftButton);
    }
    QTRY_VERIFY(!tags->isVisible());
    // Reset clears the search so both maps are listed again before the tag chip is used.
    QTest::mouseClick(home->filtersBar()->resetButton(), Qt::LeftButton);
    QCOMPARE(model->rowCount(), 2);
    // findChild takes the first chip, which can only be "finance" because it is the library's sole
    // tag at this point.
    TagChip* finance = home->filtersBar()->chipsArea()->findChild<TagChip*>();
    QVERIFY(finance && finance->tag() == "finance");
    QTest::mouseClick(finance, Qt::LeftButton);
    QCOMPARE(model->rowCount(), 1);
    // Resetting again clears the chip, so the row lookup below covers both maps.
    QTest::mouseClick(home->filtersBar()->resetButton(), Qt::LeftButton);

    // Trash one, restore it.
    const int keynote = model->rowOf(f.controller->maps().last().id());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->menuButtonRect(keynote).center());
    QVERIFY(ScreenFixture::chooseInMenu("Delete"));
    ScreenFixture::pressKey(ScreenFixture::openDialog<ConfirmDialog>(), Qt::Key_Return);
    QTRY_COMPARE(model->rowCount(), 1);
    // The view switch shows the trash, which now holds the single deleted map at row 0.
    QTest::mouseClick(home->topBar()->viewSwitch(), Qt::LeftButton);
    QCOMPARE(model->rowCount(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->menuButtonRect(0).center());
    QVERIFY(ScreenFixture::chooseInMenu("Restore"));
    QTRY_COMPARE(f.controller->maps().size(), 2);
    QTest::mouseClick(home->topBar()->viewSwitch(), Qt::LeftButton);
    QCOMPARE(model->rowCount(), 2);
    // Settling before the snapshot lets the comparison after the import match what the library
    // holds now.
    f.settle();
    const QMap<QString, QByteArray> before = jsonById(f.controller->maps());

    // Backup to a ZIP from the settings.
    QTest::mouseClick(home->topBar()->settingsButton(), Qt::LeftButton);
    // The settings button puts a SettingsScreen on top of the page stack.
    auto* settings = qobject_cast<SettingsScreen*>(f.pages->top());
    QVERIFY(settings);
    const QString zip = f.dir.filePath("zarnmap-backup.zip");
    // The queued reply is what the next save dialog returns, so the export writes into the
    // fixture's directory.
    f.dialogs.replyToSave(zip);
    QTest::mouseClick(settings->backupPanel()->exportButton(), Qt::LeftButton);
    QTRY_COMPARE(f.messages.last(), QStringLiteral("All maps exported."));
    QTest::mouseClick(settings->backButton(), Qt::LeftButton);
    // Back leaves the settings, so the home screen is on top again.
    QCOMPARE(f.pages->top(), home);

    // Empty the library: both maps to the trash, then the trash emptied.
    for (int remaining = 1; remaining >= 0; --remaining) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->menuButtonRect(0).center());
        QVERIFY(ScreenFixture::chooseInMenu("Delete"));
        ScreenFixture::pressKey(ScreenFixture::openDialog<ConfirmDialog>(), Qt::Key_Return);
        QTRY_COMPARE(f.controller->maps().size(), remaining);
    }
    // The trash view holds both maps, and emptying it leaves library() with nothing, trashed maps
    // included.
    QTest::mouseClick(home->topBar()->viewSwitch(), Qt::LeftButton);
    QTest::mouseClick(home->topBar()->emptyTrashButton(), Qt::LeftButton);
    ScreenFixture::pressKey(ScreenFixture::openDialog<ConfirmDialog>(), Qt::Key_Return);
    QTRY_VERIFY(f.controller->library().isEmpty());
    f.settle();
    // Stored maps are empty too, so the later import cannot reuse data left on disk.
    QVERIFY(f.storedMaps().isEmpty());

    // Import the ZIP: no question for an empty library.
    QTest::mouseClick(home->topBar()->settingsButton(), Qt::LeftButton);
    settings = qobject_cast<SettingsScreen*>(f.pages->top());
    // The queued reply is the file the next open dialog returns.
    f.dialogs.replyToOpen(OpenedFile{.name = "zarnmap-backup.zip", .path = zip});
    QTest::mouseClick(settings->backupPanel()->importButton(), Qt::LeftButton);
    QTRY_COMPARE(f.messages.last(), QStringLiteral("2 maps imported."));
    QTest::mouseClick(settings->backButton(), Qt::LeftButton);
    // The screen was left in the trash view, so one switch returns to the normal view, as the next
    // check confirms.
    QTest::mouseClick(home->topBar()->viewSwitch(), Qt::LeftButton);
    QVERIFY(!home->showingTrash());
    QCOMPARE(model->rowCount(), 2);

    // Every map again, byte for byte, in memory and on disk.
    QCOMPARE(jsonById(f.controller->maps()), before);
    f.settle();
    QCOMPARE(jsonById(f.storedMaps()), before);
}

QTEST_MAIN(TestHomeEndToEnd)
#include "tst_home_end_to_end.moc"
