/*
 * Tests the home screen piece by piece. The helpers filteredMaps, mapAvatarLetter and
 * formatTileDate are called directly, while every other test builds a ScreenFixture library, shows
 * a HomeScreen and drives it with simulated clicks and keys. Maps come from MapBuilder through the
 * local helpers map and trashed, whose fixed dates make sort orders predictable. Results are read
 * back through the list model, the top and filters bars, dialogs found by ScreenFixture, the
 * controller, and the fixture's recorded messages and stored files.
 */
#include "screen_fixture.h"
#include "support/map_builder.h"

#include "screens/home_screen.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/empty_state.h"
#include "widgets/home/edit_tags_dialog.h"
#include "widgets/home/home_filters_bar.h"
#include "widgets/home/home_top_bar.h"
#include "widgets/home/map_filter.h"
#include "widgets/home/map_list_model.h"
#include "widgets/home/map_list_view.h"
#include "widgets/home/rename_map_dialog.h"
#include "widgets/home/tag_chip.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>

namespace {

// Builds a local time that defaults to 09:00, which is why French texts expect "01/01/2025 09:00"
// for a map built with day 1.
QDateTime at(int year, int month, int day, int hour = 9, int minute = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime);
}

// The root node's id is the map id plus "-root", and its text is the title. Both dates fall on the
// given day of January 2025, so under newest-first sorting a higher day comes first: in sortMenu,
// "Alpha" (day 3) leads "Gamma" (day 2) and "Beta" (day 1).
ZarnMap map(const QString& id, const QString& title, const QStringList& tags = {}, int day = 1) {
    return MapBuilder(id, title)
        .root(id + "-root", title)
        .tags(tags)
        .dates(at(2025, 1, day), at(2025, 1, day))
        .build();
}

// The map is trashed on 1 February 2025, after its creation on 1 January, and its root node gets
// no text.
ZarnMap trashed(const QString& id, const QString& title) {
    return MapBuilder(id, title)
        .root(id + "-root")
        .trashed(at(2025, 2, 1))
        .dates(at(2025, 1, 1), at(2025, 1, 1))
        .build();
}

// Titles are collected in row order, so comparisons check both filtering and sorting.
QStringList rowTitles(const MapListModel* model) {
    QStringList titles;
    for (int row = 0; row < model->rowCount(); ++row)
        titles.append(model->mapAt(row).title());
    return titles;
}

// Returns nullptr when no chip carries the tag, so callers can test presence or absence.
TagChip* chip(HomeFiltersBar* bar, const QString& tag) {
    for (TagChip* chip : bar->chipsArea()->findChildren<TagChip*>()) {
        if (chip->tag() == tag)
            return chip;
    }
    return nullptr;
}

} // namespace

class TestHomeScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void filtering_data();
    void filtering();
    void avatarLetterAndDate();
    void emptyStatesAndTrashView();
    void searchChipsAndReset();
    void sortMenu();
    void tapOpensOnlyOutsideTrash();
    void keyboardReachesTheList();
    void newMapOpensEditingRoot();
    void renameDialog();
    void tagDialog();
    void trashRestoreAndPermanentDelete();
    void emptyTrashConfirmation();
    void importsAndExport();
    void handedOverFiles();
    void handedOverFilesOfOtherKinds();
    void compactLayout();
    void oneMapChangeTouchesOneRow();
    void badLibraryStaysWhole();
    void frenchTexts();
};

void TestHomeScreen::filtering_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<QStringList>("expected");
    // Maps: "My ABC notes" (no tags), "Talk" tagged abcd, "Draft" tagged ab, "Both" tagged A and B,
    // "Lower" tagged a, "OnlyA" tagged A.
    QTest::newRow("no filter") << "" << QStringList{}
                               << QStringList{"My ABC notes", "Talk", "Draft", "Both", "Lower", "OnlyA"};
    // "Talk" matches through its tag "abcd" and "My ABC notes" through its title; "Draft" is
    // excluded because "ab" does not contain "abc".
    QTest::newRow("title or tag contains, ignoring case")
        << "abc" << QStringList{} << QStringList{"My ABC notes", "Talk"};
    // Only "Both" carries A and B; "OnlyA" has A alone and is dropped.
    QTest::newRow("every selected tag required") << "" << QStringList{"A", "B"} << QStringList{"Both"};
    // Tag selection is case-sensitive and whole, so "Lower" (tagged a) and "Talk" (tagged abcd)
    // are not kept.
    QTest::newRow("tags are exact") << "" << QStringList{"A"} << QStringList{"Both", "OnlyA"};
    // "only" matches the title "OnlyA", and the tag A then removes nothing further from it.
    QTest::newRow("search and tags together") << "only" << QStringList{"A"} << QStringList{"OnlyA"};
    QTest::newRow("nothing matches") << "zzz" << QStringList{} << QStringList{};
}

void TestHomeScreen::filtering() {
    QFETCH(QString, query);
    QFETCH(QStringList, tags);
    QFETCH(QStringList, expected);
    const QList<ZarnMap> maps = {map("1", "My ABC notes"),  map("2", "Talk", {"abcd"}),
                                 map("3", "Draft", {"ab"}), map("4", "Both", {"A", "B"}),
                                 map("5", "Lower", {"a"}),  map("6", "OnlyA", {"A"})};
    // The tag list becomes a set, so a duplicate selected tag counts once.
    const MapFilter filter{.query = query, .selectedTags = QSet<QString>(tags.begin(), tags.end())};
    QStringList titles;
    // The expected lists follow the input order, so filteredMaps must keep that order.
    for (const ZarnMap& shown : filteredMaps(maps, filter))
        titles.append(shown.title());
    QCOMPARE(titles, expected);
}

void TestHomeScreen::avatarLetterAndDate() {
    // Blank and empty titles fall back to Z, leading spaces are skipped, a letter is upper-cased,
    // and an emoji is kept whole rather than split.
    QCOMPARE(mapAvatarLetter(QStringLiteral("  ")), QStringLiteral("Z"));
    QCOMPARE(mapAvatarLetter(QString()), QStringLiteral("Z"));
    QCOMPARE(mapAvatarLetter(QStringLiteral("  été")), QStringLiteral("É"));
    QCOMPARE(mapAvatarLetter(QStringLiteral("😀 smile")), QStringLiteral("😀"));
    // The format is day/month/year with a 24-hour time; minutes are zero-padded, and year 987 is
    // not padded to four digits.
    QCOMPARE(formatTileDate(at(2026, 3, 5, 9, 7)), QStringLiteral("05/03/2026 09:07"));
    QCOMPARE(formatTileDate(at(987, 12, 31, 23, 59)), QStringLiteral("31/12/987 23:59"));
}

void TestHomeScreen::emptyStatesAndTrashView() {
    ScreenFixture f;
    auto* home = f.show(new HomeScreen(*f.context));
    // Loading: the spinner, neither list nor empty state.
    QVERIFY(!home->emptyState()->isVisible());
    QVERIFY(!home->filtersBar()->isVisible());

    f.loadWith({});
    QVERIFY(home->emptyState()->isVisible());
    QCOMPARE(home->emptyState()->title(), QStringLiteral("No maps"));
    QCOMPARE(home->emptyState()->message(),
             QStringLiteral("Create your first map or import a ZarnMap file."));

    // Every map in the trash: the normal view is still empty, without filters bar.
    ScreenFixture g;
    g.loadWith({trashed("t1", "Old talk"), trashed("t2", "Older talk")});
    auto* second = g.show(new HomeScreen(*g.context));
    QVERIFY(second->emptyState()->isVisible());
    QVERIFY(!second->filtersBar()->isVisible());
    QVERIFY(!second->topBar()->emptyTrashButton()->isVisible());

    QTest::mouseClick(second->topBar()->viewSwitch(), Qt::LeftButton);
    QVERIFY(second->showingTrash());
    QCOMPARE(second->topBar()->titleLabel()->text(), QStringLiteral("Trash"));
    QCOMPARE(second->topBar()->viewSwitch()->text(), QStringLiteral("Home"));
    QVERIFY(second->topBar()->emptyTrashButton()->isVisible());
    QVERIFY(second->filtersBar()->isVisible());
    QCOMPARE(second->listModel()->rowCount(), 2);

    // An empty trash.
    QTest::mouseClick(home->topBar()->viewSwitch(), Qt::LeftButton);
    QCOMPARE(home->emptyState()->title(), QStringLiteral("Trash is empty"));
    QCOMPARE(home->emptyState()->message(),
             QStringLiteral("Deleted maps will appear here before permanent deletion."));
    // The window title still reads Home while the trash view is shown.
    QCOMPARE(home->windowTitle(), QStringLiteral("ZarnMap - Home"));
}

void TestHomeScreen::searchChipsAndReset() {
    ScreenFixture f;
    // Days 6 down to 2 make the default newest-first order match the listed order.
    f.loadWith({map("1", "My ABC notes", {}, 6), map("2", "Talk", {"abcd"}, 5), map("3", "Draft", {"ab"}, 4),
                map("4", "Both", {"A", "B"}, 3), map("5", "Lower", {"a"}, 2)});
    auto* home = f.show(new HomeScreen(*f.context));
    HomeFiltersBar* bar = home->filtersBar();
    // With no search text and no selected chip, there is nothing to reset.
    QVERIFY(!bar->resetButton()->isEnabled());
    QCOMPARE(rowTitles(home->listModel()).size(), 5);

    // Only spaces: nothing is filtered, but there is something to reset.
    QTest::keyClicks(bar->searchField(), QStringLiteral("   "));
    QCOMPARE(home->listModel()->rowCount(), 5);
    QVERIFY(bar->resetButton()->isEnabled());
    // The field is cleared directly so the next search starts from empty text.
    bar->searchField()->clear();

    QTest::keyClicks(bar->searchField(), QStringLiteral("abc"));
    QCOMPARE(rowTitles(home->listModel()), (QStringList{"My ABC notes", "Talk"}));
    // The text becomes "abcx", which no title or tag contains, so the "No map found" label
    // appears.
    QTest::keyClicks(bar->searchField(), QStringLiteral("x"));
    QVERIFY(home->noMapFoundLabel()->isVisible());
    QCOMPARE(home->noMapFoundLabel()->text(), QStringLiteral("No map found"));
    QTest::mouseClick(bar->resetButton(), Qt::LeftButton);
    QCOMPARE(bar->searchField()->text(), QString());
    QCOMPARE(home->listModel()->rowCount(), 5);

    // Chips come from every tag; all selected tags are required.
    QVERIFY(chip(bar, "A") && chip(bar, "B") && chip(bar, "a") && chip(bar, "ab") && chip(bar, "abcd"));
    QTest::mouseClick(chip(bar, "A"), Qt::LeftButton);
    QTest::mouseClick(chip(bar, "B"), Qt::LeftButton);
    QCOMPARE(rowTitles(home->listModel()), QStringList{"Both"});
    // A second click deselects B, leaving only A, which here is carried by "Both" alone.
    QTest::mouseClick(chip(bar, "B"), Qt::LeftButton);
    QCOMPARE(rowTitles(home->listModel()), QStringList{"Both"}); // "Lower" is tagged a, not A
    QVERIFY(bar->resetButton()->isEnabled());

    // The filters survive the trip to the trash view and back.
    QTest::mouseClick(home->topBar()->viewSwitch(), Qt::LeftButton);
    QTest::mouseClick(home->topBar()->viewSwitch(), Qt::LeftButton);
    QCOMPARE(rowTitles(home->listModel()), QStringList{"Both"});
    QTest::mouseClick(bar->resetButton(), Qt::LeftButton);
    // Reset also unchecks every selected chip.
    QVERIFY(!chip(bar, "A")->isChecked());
    QCOMPARE(home->listModel()->rowCount(), 5);
    QVERIFY(!bar->resetButton()->isEnabled());
}

void TestHomeScreen::sortMenu() {
    ScreenFixture f;
    // The days are Beta 1, Alpha 3 and Gamma 2, so the default newest-first order is Alpha, Gamma,
    // Beta.
    f.loadWith({map("1", "Beta", {}, 1), map("2", "Alpha", {}, 3), map("3", "Gamma", {}, 2)});
    auto* home = f.show(new HomeScreen(*f.context));
    QComboBox* sort = home->filtersBar()->sortMenu();
    QCOMPARE(sort->count(), 6);
    QCOMPARE(sort->itemText(0), QStringLiteral("Last modified: newest first"));
    QCOMPARE(sort->itemText(5), QStringLiteral("Created date: oldest first"));
    QCOMPARE(rowTitles(home->listModel()), (QStringList{"Alpha", "Gamma", "Beta"}));

    sort->setFocus();
    // Down moves the combo box from index 0 to index 1, and the change reaches the controller's
    // sort option.
    QTest::keyClick(sort, Qt::Key_Down); // oldest first
    QCOMPARE(f.controller->sortOption(), MapSortOption::updatedAtAsc);
    QCOMPARE(rowTitles(home->listModel()), (QStringList{"Beta", "Gamma", "Alpha"}));
    // Index 2 sorts by title, A to Z.
    QTest::keyClick(sort, Qt::Key_Down); // title A-Z
    QCOMPARE(rowTitles(home->listModel()), (QStringList{"Alpha", "Beta", "Gamma"}));
    f.settle();
    // The chosen sort is written to the preferences file under the name titleAsc.
    QVERIFY(f.readFile("zarn_map_prefs.json").contains("titleAsc"));
}

void TestHomeScreen::tapOpensOnlyOutsideTrash() {
    ScreenFixture f;
    f.loadWith({map("1", "Talk"), trashed("t", "Old")});
    auto* home = f.show(new HomeScreen(*f.context));
    QSignalSpy opened(home, &HomeScreen::openEditorRequested);
    MapListView* list = home->listView();
    const QRect tile = list->visualRect(home->listModel()->index(0));
    // The click lands inside the first tile, and the false argument marks the opening of an
    // existing map rather than a new one.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, tile.topLeft() + QPoint(60, 30));
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().first().toBool(), false);
    QCOMPARE(f.controller->selectedMapId(), std::optional<QString>("1"));

    // An empty id clears the selection, which the final check relies on.
    f.controller->openMap(QString());
    home->setShowingTrash(true);
    // In the trash view row 0 is the trashed map, and tapping it emits nothing, so the count stays
    // at 1.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(home->listModel()->index(0)).topLeft() + QPoint(60, 30));
    QCOMPARE(opened.size(), 1);
    QVERIFY(!f.controller->selectedMap());
}

void TestHomeScreen::keyboardReachesTheList() {
    ScreenFixture f;
    // Talk (day 2) sorts above Draft (day 1), so Down then Return opens map "2".
    f.loadWith({map("1", "Talk", {}, 2), map("2", "Draft", {}, 1)});
    auto* home = f.show(new HomeScreen(*f.context));
    MapListView* list = home->listView();
    // The list has the keyboard from the start: Down then Enter opens the second map.
    QTRY_VERIFY(list->hasFocus());
    QSignalSpy opened(home, &HomeScreen::openEditorRequested);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(f.controller->selectedMapId(), std::optional<QString>("2"));

    // Ctrl+F reaches the search field, typing stays there, Down goes back to the list.
    QTest::keyClick(list, Qt::Key_F, Qt::ControlModifier);
    QLineEdit* search = home->filtersBar()->searchField();
    QTRY_VERIFY(search->hasFocus());
    QTest::keyClicks(search, "dra");
    QVERIFY(search->hasFocus());
    QCOMPARE(home->listModel()->rowCount(), 1);
    // Down leaves the search field for the list, whose current row is 0, the single filtered map
    // "Draft".
    QTest::keyClick(search, Qt::Key_Down);
    QVERIFY(list->hasFocus());
    QCOMPARE(list->currentIndex().row(), 0);
}

void TestHomeScreen::newMapOpensEditingRoot() {
    ScreenFixture f;
    f.loadWith({});
    auto* home = f.show(new HomeScreen(*f.context));
    QSignalSpy opened(home, &HomeScreen::openEditorRequested);
    QTest::mouseClick(home->topBar()->newMapButton(), Qt::LeftButton);
    // The signal's true argument marks a new map, whose root node is selected for editing.
    QVERIFY(opened.wait());
    QCOMPARE(opened.first().first().toBool(), true);
    QCOMPARE(f.controller->maps().size(), 1);
    QCOMPARE(f.controller->selectedNodeId(),
             std::optional<QString>(f.controller->maps().first().rootNodeId()));
    // The list replaces the empty state once the library holds the new map.
    QVERIFY(home->listView()->isVisible());
}

void TestHomeScreen::renameDialog() {
    ScreenFixture f;
    f.loadWith({map("1", "Old title")});
    auto* home = f.show(new HomeScreen(*f.context));
    MapListView* list = home->listView();
    // Each call opens row 0's menu, checks the five entries of a map outside the trash, and
    // chooses Rename.
    const auto openRename = [&] {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->menuButtonRect(0).center());
        QMenu* menu = ScreenFixture::openMenu();
        QVERIFY(menu);
        QStringList entries;
        for (QAction* action : menu->actions())
            entries.append(action->text());
        QCOMPARE(entries, (QStringList{"Open", "Export", "Rename", "Edit tags", "Delete"}));
        QVERIFY(ScreenFixture::chooseInMenu("Rename"));
    };

    openRename();
    auto* dialog = ScreenFixture::openDialog<RenameMapDialog>();
    QVERIFY(dialog);
    // The old title starts selected with the field focused, so typing replaces it.
    QCOMPARE(dialog->field()->selectedText(), QStringLiteral("Old title"));
    QCOMPARE(dialog->focusWidget(), dialog->field());
    QTest::keyClick(dialog->field(), Qt::Key_Escape);
    QTRY_VERIFY(!dialog->isVisible());
    QCOMPARE(f.controller->maps().first().title(), QStringLiteral("Old title"));

    openRename();
    dialog = ScreenFixture::openDialog<RenameMapDialog>();
    // The typed "  New" replaces the selected "Old title"; the inserted line breaks are then
    // dropped, leaving "  Newline".
    QTest::keyClicks(dialog->field(), QStringLiteral("  New"));
    dialog->field()->insert(QStringLiteral("\nline\r"));
    QCOMPARE(dialog->text(), QStringLiteral("  Newline"));
    // Keypad Enter confirms, and the leading spaces are trimmed, giving "Newline".
    QTest::keyClick(dialog->field(), Qt::Key_Enter, Qt::KeypadModifier);
    QTRY_COMPARE(f.controller->maps().first().title(), QStringLiteral("Newline"));

    // Blank titles become "Untitled" in the controller; the tile shows the letter U then.
    openRename();
    dialog = ScreenFixture::openDialog<RenameMapDialog>();
    // Three spaces replace the selected title; such a blank title becomes "Untitled".
    QTest::keyClicks(dialog->field(), QStringLiteral("   "));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    QTRY_COMPARE(f.controller->maps().first().title(), QStringLiteral("Untitled"));
}

void TestHomeScreen::tagDialog() {
    ScreenFixture f;
    f.loadWith({map("1", "Talk", {"talk"}), map("2", "Other", {"work"})});
    auto* home = f.show(new HomeScreen(*f.context));
    // The row is looked up by id because the sort order decides rows.
    const int row = home->listModel()->rowOf("1");
    QTest::mouseClick(home->listView()->viewport(), Qt::LeftButton, {},
                      home->listView()->menuButtonRect(row).center());
    QVERIFY(ScreenFixture::chooseInMenu("Edit tags"));
    auto* dialog = ScreenFixture::openDialog<EditTagsDialog>();
    QVERIFY(dialog);
    // The chips offer every tag in the library, including "work" from the other map.
    QCOMPARE(dialog->chipTags(), (QStringList{"talk", "work"}));

    // Enter adds the typed tag and does not close the dialog; "Work" is not "work".
    QTest::keyClicks(dialog->field(), QStringLiteral("  Work "));
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->field()->text(), QString());
    QCOMPARE(dialog->chipTags(), (QStringList{"talk", "work", "Work"}));
    QTest::keyClicks(dialog->field(), QStringLiteral("   "));
    // A blank entry is ignored, leaving three chips.
    QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
    QCOMPARE(dialog->chipTags().size(), 3);
    QTest::keyClicks(dialog->field(), QStringLiteral("Ideas"));
    QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
    // The selection holds the map's own tag plus the added ones; "work" belongs to the other map
    // and is not selected.
    QCOMPARE(dialog->selection(), (QStringList{"talk", "Work", "Ideas"}));

    // Toggling chips: drop "talk", pick "work".
    for (TagChip* chip : dialog->findChildren<TagChip*>()) {
        if (chip->tag() == "talk" || chip->tag() == "work")
            QTest::mouseClick(chip, Qt::LeftButton);
    }
    QCOMPARE(dialog->selection(), (QStringList{"Work", "Ideas", "work"}));
    const auto buttons = dialog->findChildren<QPushButton*>();
    for (QPushButton* button : buttons) {
        if (button->text() == "Confirm")
            QTest::mouseClick(button, Qt::LeftButton);
    }
    QTRY_VERIFY(!dialog->isVisible());
    // The tags are compared as sets, so their stored order does not matter.
    for (const ZarnMap& shown : f.controller->maps()) {
        if (shown.id() == "1")
            QCOMPARE(QSet<QString>(shown.tags().begin(), shown.tags().end()),
                     (QSet<QString>{"Work", "Ideas", "work"}));
    }
}

void TestHomeScreen::trashRestoreAndPermanentDelete() {
    ScreenFixture f;
    f.loadWith({map("1", "Keynote")});
    auto* home = f.show(new HomeScreen(*f.context));
    MapListView* list = home->listView();
    const auto chooseOnFirstTile = [&](const QString& entry) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->menuButtonRect(0).center());
        QVERIFY(ScreenFixture::chooseInMenu(entry));
    };

    // Cancel and Escape answer no.
    chooseOnFirstTile("Delete");
    auto* confirm = ScreenFixture::openDialog<ConfirmDialog>();
    QVERIFY(confirm);
    QCOMPARE(confirm->windowTitle(), QStringLiteral("Delete this map?"));
    // The dialog's last label carries the message naming the map.
    QVERIFY(confirm->findChildren<QLabel*>().last()->text() ==
            QStringLiteral("The map \"Keynote\" will be moved to the trash."));
    QTest::mouseClick(confirm->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!confirm->isVisible());
    chooseOnFirstTile("Delete");
    confirm = ScreenFixture::openDialog<ConfirmDialog>();
    QTest::keyClick(confirm, Qt::Key_Escape);
    QTRY_VERIFY(!confirm->isVisible());
    // Enter with a modifier is not an answer.
    chooseOnFirstTile("Delete");
    confirm = ScreenFixture::openDialog<ConfirmDialog>();
    // Shift+Return leaves the dialog open with the map still in place.
    ScreenFixture::pressKey(confirm, Qt::Key_Return, Qt::ShiftModifier);
    QVERIFY(confirm->isVisible());
    QCOMPARE(f.controller->maps().size(), 1);

    // Enter answers yes, even with the focus on "Cancel".
    confirm->cancelButton()->setFocus();
    ScreenFixture::pressKey(confirm, Qt::Key_Return);
    // Exactly one message is recorded, so earlier refusals produced none.
    QTRY_COMPARE(f.messages, QStringList{"Map moved to trash."});
    QVERIFY(f.controller->maps().isEmpty());
    QCOMPARE(home->emptyState()->title(), QStringLiteral("No maps"));

    home->setShowingTrash(true);
    QCOMPARE(home->listModel()->rowCount(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->menuButtonRect(0).center());
    QMenu* menu = ScreenFixture::openMenu();
    // A trashed map's menu has two entries: Restore and Delete permanently.
    QCOMPARE(menu->actions().size(), 2);
    QVERIFY(ScreenFixture::chooseInMenu("Restore"));
    QTRY_COMPARE(f.messages.last(), QStringLiteral("Map restored."));
    QCOMPARE(f.controller->maps().size(), 1);
    // The restored map has left the trash, which is now empty.
    QCOMPARE(home->emptyState()->title(), QStringLiteral("Trash is empty"));

    // deleteMap trashes the map again, so the trash view has one row for the permanent deletion.
    f.controller->deleteMap("1");
    QCOMPARE(home->listModel()->rowCount(), 1);
    chooseOnFirstTile("Delete permanently");
    confirm = ScreenFixture::openDialog<ConfirmDialog>();
    QCOMPARE(confirm->windowTitle(), QStringLiteral("Delete this map permanently?"));
    QCOMPARE(confirm->confirmButton()->text(), QStringLiteral("Delete permanently"));
    QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
    QTRY_COMPARE(f.messages.last(), QStringLiteral("Map permanently deleted."));
    // library() is empty, so the permanent deletion removed the map from the trash as well.
    QVERIFY(f.controller->library().isEmpty());
    f.settle();
    QVERIFY(f.storedMaps().isEmpty());
}

void TestHomeScreen::emptyTrashConfirmation() {
    ScreenFixture f;
    f.loadWith({map("1", "Kept"), trashed("t1", "Gone"), trashed("t2", "Gone too")});
    auto* home = f.show(new HomeScreen(*f.context));
    home->setShowingTrash(true);
    QToolButton* empty = home->topBar()->emptyTrashButton();
    QVERIFY(empty->isVisible());
    QTest::mouseClick(empty, Qt::LeftButton);
    auto* confirm = ScreenFixture::openDialog<ConfirmDialog>();
    QVERIFY(confirm);
    QCOMPARE(confirm->windowTitle(), QStringLiteral("Empty trash?"));
    // Keypad Enter confirms, like Return.
    QTest::keyClick(confirm, Qt::Key_Enter, Qt::KeypadModifier);
    QTRY_COMPARE(f.messages, QStringList{"Trash emptied."});
    QVERIFY(f.controller->trashedMaps().isEmpty());
    QCOMPARE(f.controller->maps().size(), 1);
    // The empty-trash button hides once the trash holds nothing.
    QVERIFY(!empty->isVisible());
}

void TestHomeScreen::importsAndExport() {
    ScreenFixture f;
    f.loadWith({map("1", "Existing")});
    auto* home = f.show(new HomeScreen(*f.context));
    QSignalSpy opened(home, &HomeScreen::openEditorRequested);
    HomeTopBar* top = home->topBar();
    QStringList entries;
    for (QAction* action : top->importMenu()->actions())
        entries.append(action->text());
    QCOMPARE(entries, (QStringList{"Import ZarnMap", "Import Word", "Import OPML",
                                   "Import FreeMind, XMind, Markdown or text"}));
    // The actions are taken by index and triggered directly, bypassing the menu.
    QAction* importZarnMap = top->importMenu()->actions().at(0);
    QAction* importWord = top->importMenu()->actions().at(1);
    QAction* importOpml = top->importMenu()->actions().at(2);

    // A map file: imported, listed and opened.
    const ZarnMap incoming = map("new", "Imported talk");
    const QString path = f.writeTemp("talk.zarnmap.json", incoming.toJsonBytes());
    f.dialogs.replyToOpen(OpenedFile{.name = "talk.zarnmap.json", .path = path});
    importZarnMap->trigger();
    QVERIFY(opened.wait());
    QCOMPARE(f.controller->selectedMap()->title(), QStringLiteral("Imported talk"));
    QCOMPARE(home->listModel()->rowCount(), 2);

    // Cancelled: nothing, no message.
    f.dialogs.replyToOpen(std::nullopt);
    importZarnMap->trigger();
    // After the cancelled reply is consumed, a 50 ms pause gives any late message time to appear
    // before its absence is checked.
    QTRY_VERIFY(f.dialogs.allRepliesUsed());
    QTest::qWait(50);
    QVERIFY(f.messages.isEmpty());

    // Damaged files: the prefix of each import and the error's text.
    const QString damaged = f.writeTemp("broken.json", "{ not json");
    f.dialogs.replyToOpen(OpenedFile{.name = "broken.json", .path = damaged});
    importZarnMap->trigger();
    QTRY_COMPARE(f.messages.size(), 1);
    // "Import failed: " is 15 characters, so a length above 16 requires at least two characters of
    // reason after the prefix.
    QVERIFY2(f.messages.last().startsWith("Import failed: ") && f.messages.last().size() > 16,
             qPrintable(f.messages.last()));
    f.dialogs.replyToOpen(
        OpenedFile{.name = "broken.docx", .path = damaged, .bytes = QByteArray("PK nothing")});
    importWord->trigger();
    QTRY_COMPARE(f.messages.size(), 2);
    QVERIFY2(f.messages.last().startsWith("Word import failed: "), qPrintable(f.messages.last()));
    f.dialogs.replyToOpen(OpenedFile{.name = "broken.opml", .path = damaged, .bytes = QByteArray("<opml")});
    importOpml->trigger();
    QTRY_COMPARE(f.messages.size(), 3);
    QVERIFY2(f.messages.last().startsWith("OPML import failed: "), qPrintable(f.messages.last()));
    // None of the three damaged files added a map or opened the editor.
    QCOMPARE(f.controller->maps().size(), 2);
    QCOMPARE(opened.size(), 1);

    // Export of one map file.
    const QString exported = f.dir.filePath("out.zarnmap");
    f.dialogs.replyToSave(exported);
    const int row = home->listModel()->rowOf("1");
    QTest::mouseClick(home->listView()->viewport(), Qt::LeftButton, {},
                      home->listView()->menuButtonRect(row).center());
    QVERIFY(ScreenFixture::chooseInMenu("Export"));
    // The export's success message is the fourth recorded message.
    QTRY_COMPARE(f.messages.size(), 4);
    QCOMPARE(f.messages.last(), QStringLiteral("Map exported."));
    QVERIFY(QFileInfo(exported).size() > 0);
}

void TestHomeScreen::handedOverFiles() {
    ScreenFixture f;
    // A valid map file, a file named damaged, valid JSON that is not a map, and a path with no
    // file behind it.
    const QString good = f.writeTemp("given.zarnmap.json", map("given", "Given talk").toJsonBytes());
    const QString damaged = f.writeTemp("damaged.zarnmap", "PK\x03\x04 not really");
    const QString notMap = f.writeTemp("notes.zarnmap.json", "[1, 2, 3]");
    const QString missing = f.dir.filePath("missing.zarnmap");
    // The library is written but not loaded, so the controller is still loading when files are
    // handed over.
    f.writeLibrary({map("1", "Existing")});
    auto* home = f.show(new HomeScreen(*f.context));
    QSignalSpy opened(home, &HomeScreen::openEditorRequested);

    // Handed over while the library is still loading: the import waits for it.
    home->openHandedOverFiles({good});
    // After 120 ms nothing has been imported or opened, because the import waits for the load.
    QTest::qWait(120);
    QVERIFY(f.controller->isLoading());
    QCOMPARE(opened.size(), 0);
    f.load();
    QVERIFY(opened.wait());
    QCOMPARE(f.controller->selectedMap()->title(), QStringLiteral("Given talk"));
    QCOMPARE(f.controller->maps().size(), 2);

    // The same path again is not imported twice, even in one batch.
    home->openHandedOverFiles({good, good});
    QTest::qWait(100);
    QCOMPARE(f.controller->maps().size(), 2);

    // Each bad file gets the message, once, and the library is untouched.
    home->openHandedOverFiles({damaged, notMap, missing, damaged});
    QTRY_COMPARE(f.messages.size(), 3);
    for (const QString& message : f.messages)
        QVERIFY2(message.startsWith("Import failed: ") && message.size() > 16, qPrintable(message));
    QVERIFY(f.messages.at(2).contains("missing.zarnmap"));
    // After a further wait the count is unchanged, so no repeated message arrives later.
    QTest::qWait(100);
    QCOMPARE(f.messages.size(), 3);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(f.controller->maps().size(), 2);
}

// Outlines and other editors' files handed over are imported as from the import menu and opened; a
// failing one says which file and why.
void TestHomeScreen::handedOverFilesOfOtherKinds() {
    ScreenFixture f;
    // The OPML head's title becomes the imported map's title.
    const QString opml = f.writeTemp("talk.opml", "<opml><head><title>Outline talk</title></head><body>"
                                                  "<outline text=\"Point\"/></body></opml>");
    // The FreeMind root node's TEXT becomes the map's title.
    const QString freeMind = f.writeTemp("talk.mm", "<map><node TEXT=\"Mind talk\"><icon BUILTIN=\"idea\"/>"
                                                    "<node TEXT=\"Point\"/></node></map>");
    const QString broken = f.writeTemp("broken.xmind", "not an archive");
    f.loadWith({map("1", "Existing")});
    auto* home = f.show(new HomeScreen(*f.context));
    QSignalSpy opened(home, &HomeScreen::openEditorRequested);

    home->openHandedOverFiles({opml});
    QTRY_COMPARE(opened.size(), 1);
    QCOMPARE(f.controller->selectedMap()->title(), QStringLiteral("Outline talk"));

    // The FreeMind file imports and opens, while the broken XMind file fails with a message naming
    // it.
    home->openHandedOverFiles({freeMind, broken});
    QTRY_COMPARE(opened.size(), 2);
    QCOMPARE(f.controller->selectedMap()->title(), QStringLiteral("Mind talk"));
    QTRY_COMPARE(f.messages.size(), 2);
    // The first message, recorded before the broken file's, is the localized
    // homeInterchangeDropped text for a count of 1.
    QCOMPARE(f.messages.at(0), f.context->l10n().homeInterchangeDropped(1));
    QVERIFY2(f.messages.at(1).startsWith("Import failed: broken.xmind: "), qPrintable(f.messages.at(1)));
    QCOMPARE(f.controller->maps().size(), 3);
    // The import menu offers the other editors' files.
    QVERIFY(home->topBar()->importMenu()->actions().last()->text().contains("XMind"));
}

void TestHomeScreen::compactLayout() {
    ScreenFixture f;
    f.loadWith({map("1", "Talk", {"work"})});
    // At 699 pixels wide the screen is compact; 1000 pixels below makes it wide.
    auto* home = f.show(new HomeScreen(*f.context), {699, 800});
    HomeTopBar* top = home->topBar();
    HomeFiltersBar* bar = home->filtersBar();
    QVERIFY(home->isCompact());
    QVERIFY(!top->titleLabel()->isVisible());
    // Icon-only buttons carry a tooltip that also serves as their accessible name.
    for (QToolButton* button :
         {top->settingsButton(), top->viewSwitch(), top->importButton(), top->newMapButton()}) {
        QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
        QVERIFY(!button->toolTip().isEmpty());
        QCOMPARE(button->accessibleName(), button->toolTip());
    }
    QCOMPARE(top->newMapButton()->size(), QSize(44, 44));
    // More than 10 pixels below the search field means the sort menu and reset button wrap onto a
    // second row.
    QVERIFY(bar->sortMenu()->mapTo(bar, QPoint()).y() > bar->searchField()->mapTo(bar, QPoint()).y() + 10);
    QVERIFY(bar->resetButton()->mapTo(bar, QPoint()).y() > bar->searchField()->mapTo(bar, QPoint()).y() + 10);

    f.resize({1000, 800});
    QVERIFY(!home->isCompact());
    QVERIFY(top->titleLabel()->isVisible());
    QCOMPARE(top->titleLabel()->text(), QStringLiteral("ZarnMap"));
    QCOMPARE(top->newMapButton()->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    // In the wide layout, the sort menu sits within 12 pixels of the search field's height, on the
    // same row.
    QCOMPARE(qAbs(bar->sortMenu()->mapTo(bar, QPoint()).y() - bar->searchField()->mapTo(bar, QPoint()).y()) <
                 12,
             true);
    // Search field five parts, sort menu three.
    const double ratio = double(bar->searchField()->width()) / bar->sortMenu()->parentWidget()->width();
    // Five parts to three gives about 1.67, inside the accepted range of 1.4 to 1.95.
    QVERIFY2(ratio > 1.4 && ratio < 1.95, qPrintable(QString::number(ratio)));
    QCOMPARE(bar->resetButton()->size(), QSize(40, 40));
}

void TestHomeScreen::oneMapChangeTouchesOneRow() {
    ScreenFixture f;
    QList<ZarnMap> maps;
    for (int i = 0; i < 50; ++i)
        maps.append(map(QString::number(i), QStringLiteral("Map %1").arg(i), {}, 1 + i % 28));
    // Setting titleAsc both before and after loadWith keeps the A-Z order when the screen is
    // shown.
    f.controller->setSortOption(MapSortOption::titleAsc);
    f.loadWith(maps);
    f.controller->setSortOption(MapSortOption::titleAsc);
    auto* home = f.show(new HomeScreen(*f.context));
    MapListModel* model = home->listModel();
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(model, &QAbstractItemModel::dataChanged);
    QSignalSpy moves(model, &QAbstractItemModel::rowsMoved);

    // Under string order, "Map 7 renamed" still falls between "Map 7" and "Map 8", so the row
    // stays put and one dataChanged names it.
    f.controller->renameMap("7", "Map 7 renamed"); // keeps its place under A-Z
    QCOMPARE(resets.size(), 0);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.first().first().toModelIndex().row(), model->rowOf("7"));

    // "AAA first" sorts before every "Map" title, so the row moves to the top without a reset.
    f.controller->renameMap("7", "AAA first"); // moves to the top
    QCOMPARE(resets.size(), 0);
    QCOMPARE(moves.size(), 1);
    QCOMPARE(model->mapAt(0).title(), QStringLiteral("AAA first"));

    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    // The deleted map leaves the normal view as one removed row, leaving 49.
    f.controller->deleteMap("12");
    QCOMPARE(resets.size(), 0);
    QCOMPARE(removed.size(), 1);
    QCOMPARE(model->rowCount(), 49);
}

void TestHomeScreen::badLibraryStaysWhole() {
    ScreenFixture f;
    QList<ZarnMap> maps;
    QStringList many;
    for (int i = 0; i < 500; ++i)
        many.append(QStringLiteral("tag%1").arg(i, 3, 10, QLatin1Char('0')));
    maps.append(MapBuilder("long", QString(10000, QLatin1Char('W'))).root("r1").tags(many).build());
    // A blank title dated year 1 and a title dated 9999 test the extreme ends of the date range.
    maps.append(MapBuilder("spaces", "    ").root("r2").dates(at(1, 1, 1), at(1, 1, 1)).build());
    maps.append(MapBuilder("future", "Future").root("r3").dates(at(9999, 12, 31), at(9999, 12, 31)).build());
    const QByteArray unreadable = R"({"id": 42, "nodes": "broken"})";
    // The unreadable entry is stored alongside the three readable maps.
    f.writeLibrary(maps, unreadable);
    f.load();
    QCOMPARE(f.controller->unreadableMaps().size(), 1);
    auto* home = f.show(new HomeScreen(*f.context), {699, 700});
    // Only the three readable maps are listed, and every tag gets its own chip.
    QCOMPARE(home->listModel()->rowCount(), 3);
    QCOMPARE(home->filtersBar()->chipsArea()->findChildren<TagChip*>().size(), 500);
    // Painting at the compact width and again after widening to 1300 pixels must cope with the
    // long title and many tags.
    home->listView()->viewport()->repaint();
    f.resize({1300, 700});
    home->listView()->viewport()->repaint();
    const QRect longTile =
        home->listView()->visualRect(home->listModel()->index(home->listModel()->rowOf("long")));
    // The 10000-character title wraps inside the viewport width, making the tile taller than 100
    // pixels.
    QVERIFY(longTile.width() <= home->listView()->viewport()->width());
    QVERIFY(longTile.height() > 100);

    // An operation saves the library, with the unreadable map written back as it was.
    QTest::mouseClick(home->listView()->viewport(), Qt::LeftButton, {},
                      home->listView()->menuButtonRect(home->listModel()->rowOf("spaces")).center());
    QVERIFY(ScreenFixture::chooseInMenu("Delete"));
    ScreenFixture::pressKey(ScreenFixture::openDialog<ConfirmDialog>(), Qt::Key_Return);
    QTRY_COMPARE(f.messages.size(), 1);
    f.settle();
    // The saved file still contains the unreadable entry's "broken" value.
    QVERIFY(f.readFile("zarn_maps.json").contains("\"broken\""));
    // Three readable maps remain stored, including the one just trashed.
    QCOMPARE(f.storedMaps().size(), 3);
}

void TestHomeScreen::frenchTexts() {
    ScreenFixture f;
    f.loadWith({map("1", "Talk")});
    auto* home = f.show(new HomeScreen(*f.context), {699, 800});
    // Switching the localization after the screen is shown must update widgets that already exist.
    f.context->setL10n(f.l10nFr);
    QCOMPARE(home->windowTitle(), QStringLiteral("ZarnMap - Accueil"));
    QCOMPARE(home->topBar()->newMapButton()->toolTip(), QStringLiteral("Nouveau plan"));
    QCOMPARE(home->filtersBar()->searchField()->placeholderText(),
             QStringLiteral("Rechercher un plan ou un tag..."));
    QCOMPARE(home->filtersBar()->sortMenu()->currentText(),
             QStringLiteral("Dernière modification : plus récent"));
    // The tile's accessible description uses the map's default date of 1 January 2025 at 09:00.
    QCOMPARE(home->listModel()->index(0).data(Qt::AccessibleDescriptionRole).toString(),
             QStringLiteral("Dernière modification: 01/01/2025 09:00"));
}

QTEST_MAIN(TestHomeScreen)
#include "tst_home_screen.moc"
