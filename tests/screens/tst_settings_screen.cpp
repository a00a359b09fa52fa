/*
 * Drives the settings screen through a ScreenFixture and checks what each panel shows and what it
 * changes in the controller. Every test builds its own fixture, loads a library of maps, shows a
 * SettingsScreen and then works the panels as a user would. The fixture's scripted dialog replies
 * and its message list stand in for file pickers and notices, so each reply must be queued before
 * the click that opens the matching dialog. Asynchronous work such as exports, imports and prefs
 * writes is awaited with QTRY before its outcome is compared.
 */
#include "screen_fixture.h"
#include "support/await_future.h"
#include "support/map_builder.h"

#include "screens/settings_screen.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/settings/about_panel.h"
#include "widgets/settings/backup_panel.h"
#include "widgets/settings/checkbox_row.h"
#include "widgets/settings/import_mode_dialog.h"
#include "widgets/settings/settings_section.h"
#include "widgets/settings/tag_management_panel.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

// A live map whose root node is "<id>-root" and carries the map title, with the given tags.
ZarnMap map(const QString& id, const QString& title, const QStringList& tags = {}) {
    return MapBuilder(id, title).root(id + "-root", title).tags(tags).build();
}

// A map in the trash since a fixed instant, titled "Old". Its tags exist in the library, but the
// settings screen does not count them.
ZarnMap trashed(const QString& id, const QStringList& tags = {}) {
    return MapBuilder(id, "Old")
        .root(id + "-root")
        .tags(tags)
        .trashed(QDateTime(QDate(2025, 2, 1), QTime(9, 0)))
        .build();
}

// The usage line of the tile showing `tag`.
QString usageOf(TagManagementPanel* panel, const QString& tag) {
    // Tiles are matched by accessible name, which holds the tag text. The "<no tile>" result keeps
    // a failed lookup readable in a QCOMPARE instead of crashing on a null label.
    for (QFrame* tile : panel->tilesArea()->findChildren<QFrame*>("tagTile")) {
        if (tile->accessibleName() == tag)
            return tile->findChild<QLabel*>("tagTileUsage")->text();
    }
    return QStringLiteral("<no tile>");
}

// The tile's only tool button is taken to be its delete button. A missing tile yields nullptr, and
// the click on it then fails the test.
QToolButton* deleteButtonOf(TagManagementPanel* panel, const QString& tag) {
    for (QFrame* tile : panel->tilesArea()->findChildren<QFrame*>("tagTile")) {
        if (tile->accessibleName() == tag)
            return tile->findChild<QToolButton*>();
    }
    return nullptr;
}

// A backup archive of these maps, written by the program's own export.
QString writeArchive(ScreenFixture& f, const QString& name, const QList<ZarnMap>& maps) {
    // The save reply is queued first because the export asks the dialog service for its
    // destination.
    const QString path = f.dir.filePath(name);
    f.dialogs.replyToSave(path);
    // Blocking on the export future means the archive is complete on disk before any import reads
    // it. The result itself is not needed.
    [[maybe_unused]] const auto written = await(f.exportImport.exportMapsArchive(maps));
    return path;
}

} // namespace

class TestSettingsScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void checkboxesFollowTheController();
    void tagManagement();
    void backupExport();
    void backupImportModes();
    void columnsAndAbout();
};

// The rows follow the controller in both directions: a click changes the flag, and a change in the
// controller changes the box.
void TestSettingsScreen::checkboxesFollowTheController() {
    ScreenFixture f;
    f.loadWith({});
    auto* settings = f.show(new SettingsScreen(*f.context));
    QCOMPARE(settings->windowTitle(), QStringLiteral("ZarnMap - Settings"));
    const QList<CheckboxRow*>& rows = settings->rows();
    // The six rows are in the same order as the flags in the lambda below. Row 2 shows the inverse
    // of autoArrangeNodes, labelled as free placement.
    QCOMPARE(rows.size(), 6);
    const auto flags = [&] {
        const ZarnMapController& c = *f.controller;
        return QList<bool>{c.autoOpenNodeLinks(),  c.useSystemThemeInStage(), !c.autoArrangeNodes(),
                           c.preventNodeOverlap(), c.rightAngleEdges(),       c.showCanvasGrid()};
    };
    // flags() is called anew at each use so that it reads the controller after the click, not a
    // stale copy.
    for (int i = 0; i < rows.size(); ++i) {
        QVERIFY(rows[i]->isEnabled());
        QVERIFY(!rows[i]->checkBox()->accessibleName().isEmpty());
        QCOMPARE(rows[i]->isChecked(), flags()[i]);
        const bool before = flags()[i];
        // Alternately the box itself and the row's text.
        if (i % 2 == 0)
            QTest::mouseClick(rows[i]->checkBox(), Qt::LeftButton);
        else
            QTest::mouseClick(rows[i], Qt::LeftButton, {},
                              QPoint(rows[i]->width() / 2, rows[i]->height() / 2));
        // The click on the row's centre toggles just like the box, which shows that the label text
        // is part of the click target.
        QCOMPARE(flags()[i], !before);
        QCOMPARE(rows[i]->isChecked(), !before);
    }
    QCOMPARE(rows[2]->checkBox()->accessibleName(), QStringLiteral("Free node placement"));
    // Row 2 was toggled once in the loop, so auto-arrange is now off.
    QVERIFY(!f.controller->autoArrangeNodes());
    // A change made elsewhere shows at once.
    f.controller->setAutoArrangeNodes(true);
    // Auto-arrange on means free placement off, so row 2 must clear without any click on it.
    QVERIFY(!rows[2]->isChecked());
    // showCanvasGrid (row 5) started off and was toggled once. The prefs file is written
    // asynchronously, hence the wait.
    QTRY_VERIFY(f.readFile("zarn_map_prefs.json").contains("\"showCanvasGrid\": true"));
}

void TestSettingsScreen::tagManagement() {
    ScreenFixture f;
    // "shared" is on one live map and one trashed map, and "gone" only on the trashed one. Trashed
    // maps do not count, so usage is "1 map" and "gone" gets no tile.
    f.loadWith({map("1", "A", {"shared"}), trashed("2", {"shared", "gone"})});
    auto* settings = f.show(new SettingsScreen(*f.context));
    TagManagementPanel* panel = settings->tagPanel();
    QCOMPARE(usageOf(panel, "shared"), QStringLiteral("Used in 1 map"));
    QCOMPARE(usageOf(panel, "gone"), QStringLiteral("<no tile>"));

    // The surrounding spaces are trimmed, so the catalog gains "Work", and the field clears after
    // Return.
    QTest::keyClicks(panel->field(), QStringLiteral("  Work "));
    QTest::keyClick(panel->field(), Qt::Key_Return);
    QCOMPARE(panel->field()->text(), QString());
    QVERIFY(f.controller->tagCatalog().contains("Work"));
    QCOMPARE(usageOf(panel, "Work"), QStringLiteral("Unused"));
    // Whitespace only is ignored without a message, so the count stays at "shared" and "Work".
    QTest::keyClicks(panel->field(), QStringLiteral("   "));
    QTest::mouseClick(panel->addButton(), Qt::LeftButton);
    QCOMPARE(f.controller->allTags().size(), 2);
    QCOMPARE(f.messages, QStringList());

    // Deleting asks first; only "Delete" removes the tag from every map.
    QTest::mouseClick(deleteButtonOf(panel, "shared"), Qt::LeftButton);
    auto* confirm = ScreenFixture::openDialog<ConfirmDialog>();
    QVERIFY(confirm);
    QCOMPARE(confirm->windowTitle(), QStringLiteral("Delete this tag?"));
    QVERIFY(confirm->findChildren<QLabel*>().last()->text() ==
            QStringLiteral("The tag \"shared\" will be removed from every map that uses it."));
    QTest::mouseClick(confirm->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!confirm->isVisible());
    QVERIFY(f.controller->allTags().contains("shared"));
    QTest::mouseClick(deleteButtonOf(panel, "shared"), Qt::LeftButton);
    confirm = ScreenFixture::openDialog<ConfirmDialog>();
    QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY(!f.controller->allTags().contains("shared"));
    // The library order is not fixed, so either map may be the one whose only tag was "shared".
    QVERIFY(f.controller->library().at(1).tags().isEmpty() || f.controller->library().at(0).tags().isEmpty());

    QTest::mouseClick(deleteButtonOf(panel, "Work"), Qt::LeftButton);
    QTest::mouseClick(ScreenFixture::openDialog<ConfirmDialog>()->confirmButton(), Qt::LeftButton);
    // Removing the last tag replaces the tiles with the empty-state label.
    QTRY_VERIFY(panel->noTagsLabel()->isVisible());
    QCOMPARE(panel->noTagsLabel()->text(), QStringLiteral("No tags yet. Add one to start."));
}

void TestSettingsScreen::backupExport() {
    ScreenFixture f;
    // A library holding only a trashed map has nothing to export, but import stays possible.
    f.loadWith({trashed("t")});
    auto* settings = f.show(new SettingsScreen(*f.context));
    BackupPanel* panel = settings->backupPanel();
    QCOMPARE(panel->statusLabel()->text(), QStringLiteral("No local map to export."));
    QVERIFY(!panel->exportButton()->isEnabled());
    QVERIFY(panel->importButton()->isEnabled());

    f.controller->restoreMap("t");
    QCOMPARE(panel->statusLabel()->text(), QStringLiteral("1 local map available."));
    QVERIFY(panel->exportButton()->isEnabled());

    // Cancelled: no message, buttons back.
    f.dialogs.replyToSave(std::nullopt);
    QTest::mouseClick(panel->exportButton(), Qt::LeftButton);
    // Both buttons are disabled while the panel is busy, even for a save choice that gets
    // cancelled.
    QVERIFY(!panel->exportButton()->isEnabled());
    QVERIFY(!panel->importButton()->isEnabled());
    QTRY_VERIFY(!panel->isBusy());
    QVERIFY(panel->exportButton()->isEnabled());
    QVERIFY(f.messages.isEmpty());

    const QString path = f.dir.filePath("backup.zip");
    f.dialogs.replyToSave(path);
    QTest::mouseClick(panel->exportButton(), Qt::LeftButton);
    QTRY_COMPARE(f.messages, QStringList{"All maps exported."});
    QVERIFY(QFileInfo(path).size() > 0);

    // A failing write: the message and the buttons enabled again.
    f.dialogs.replyToSave(f.dir.filePath("no/such/folder/backup.zip"));
    QTest::mouseClick(panel->exportButton(), Qt::LeftButton);
    QTRY_COMPARE(f.messages.size(), 2);
    QVERIFY2(f.messages.last().startsWith("Export failed: "), qPrintable(f.messages.last()));
    QVERIFY(panel->exportButton()->isEnabled() && panel->importButton()->isEnabled());

    // Closed before the export finishes: no message.
    f.dialogs.replyToSave(f.dir.filePath("late.zip"));
    QTest::mouseClick(panel->exportButton(), Qt::LeftButton);
    // The screen is destroyed mid-export. After the wait, no third message proves the late result
    // was dropped rather than reported.
    delete settings;
    QTest::qWait(300);
    QCOMPARE(f.messages.size(), 2);
}

void TestSettingsScreen::backupImportModes() {
    ScreenFixture f;
    // The archive is written before the library is loaded, so it holds only "a1".
    const QString one = writeArchive(f, "one.zip", {map("a1", "From archive")});
    f.loadWith({trashed("t")});
    auto* settings = f.show(new SettingsScreen(*f.context));
    BackupPanel* panel = settings->backupPanel();

    // Only trashed maps: no question, the archive replaces them.
    f.dialogs.replyToOpen(OpenedFile{.name = "one.zip", .path = one});
    // Only trashed maps exist, so no mode question appears and the import replaces the library
    // outright.
    QTest::mouseClick(panel->importButton(), Qt::LeftButton);
    QTRY_COMPARE(f.messages, QStringList{"1 map imported."});
    QCOMPARE(f.controller->library().size(), 1);
    QCOMPARE(f.controller->maps().first().title(), QStringLiteral("From archive"));

    // Maps exist: the question, cancelled.
    QTest::mouseClick(panel->importButton(), Qt::LeftButton);
    auto* question = ScreenFixture::openDialog<ImportModeDialog>();
    QVERIFY(question);
    QStringList buttons;
    for (QPushButton* button : question->findChildren<QPushButton*>())
        buttons.append(button->text());
    QCOMPARE(buttons, (QStringList{"Cancel", "Duplicate", "Merge", "Overwrite"}));
    QTest::mouseClick(question->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!question->isVisible());
    // No open reply was queued for the cancelled question, and none was consumed, so the file
    // picker never opened.
    QVERIFY(f.dialogs.allRepliesUsed());
    QVERIFY(panel->importButton()->isEnabled());

    // Duplicate adds a copy.
    QTest::mouseClick(panel->importButton(), Qt::LeftButton);
    question = ScreenFixture::openDialog<ImportModeDialog>();
    // The open reply is queued after the question appears: the file picker comes only once a mode
    // is chosen.
    f.dialogs.replyToOpen(OpenedFile{.name = "one.zip", .path = one});
    QTest::mouseClick(question->button(MapsArchiveImportMode::duplicate), Qt::LeftButton);
    QTRY_COMPARE(f.messages.size(), 2);
    QCOMPARE(f.controller->maps().size(), 2);

    // A cancelled file choice says nothing.
    QTest::mouseClick(panel->importButton(), Qt::LeftButton);
    question = ScreenFixture::openDialog<ImportModeDialog>();
    f.dialogs.replyToOpen(std::nullopt);
    // The mode is chosen but the file choice is cancelled. Nothing is imported and no message is
    // shown once the panel is idle.
    QTest::mouseClick(question->button(MapsArchiveImportMode::overwrite), Qt::LeftButton);
    QTRY_VERIFY(f.dialogs.allRepliesUsed());
    QTRY_VERIFY(!panel->isBusy());
    QCOMPARE(f.messages.size(), 2);

    // A damaged archive: the message, the library unchanged.
    const QString damaged = f.writeTemp("damaged.zip", "PK\x03\x04 broken");
    QTest::mouseClick(panel->importButton(), Qt::LeftButton);
    question = ScreenFixture::openDialog<ImportModeDialog>();
    f.dialogs.replyToOpen(OpenedFile{.name = "damaged.zip", .path = damaged});
    QTest::mouseClick(question->button(MapsArchiveImportMode::overwrite), Qt::LeftButton);
    QTRY_COMPARE(f.messages.size(), 3);
    QVERIFY2(f.messages.last().startsWith("Import failed: "), qPrintable(f.messages.last()));
    QCOMPARE(f.controller->maps().size(), 2);
    QVERIFY(panel->importButton()->isEnabled());

    // Switching the language updates the live status label at once, in the French plural for two
    // maps.
    f.context->setL10n(f.l10nFr);
    QCOMPARE(f.l10nFr.settingsMapsImported(0), QStringLiteral("0 plans importés."));
    QCOMPARE(panel->statusLabel()->text(), QStringLiteral("2 plans locaux disponibles."));
}

void TestSettingsScreen::columnsAndAbout() {
    ScreenFixture f;
    f.loadWith({});
    // At 960 px the screen uses two columns, and About sits right of every other section's right
    // edge.
    auto* settings = f.show(new SettingsScreen(*f.context), {960, 800});
    QVERIFY(settings->isTwoColumns());
    QWidget* about = settings->aboutSection();
    const QList<SettingsSection*> sections = settings->findChildren<SettingsSection*>();
    QCOMPARE(sections.size(), 6);
    for (SettingsSection* section : sections) {
        if (section != about)
            QVERIFY(about->mapTo(settings, QPoint()).x() >
                    section->mapTo(settings, QPoint()).x() + section->width());
    }

    // At 700 px the columns collapse, and About comes below every other section.
    f.resize({700, 800});
    QVERIFY(!settings->isTwoColumns());
    for (SettingsSection* section : sections) {
        if (section != about)
            QVERIFY(about->mapTo(settings, QPoint()).y() > section->mapTo(settings, QPoint()).y());
    }
    QVERIFY(settings->aboutPanel()->supportLine()->text().startsWith("Support: "));
    QVERIFY(settings->aboutPanel()->rightsLine()->text().startsWith("© "));

    // The back button on the stack's base page leaves it in place; the depth checks below rely on
    // that single base page.
    QTest::mouseClick(settings->backButton(), Qt::LeftButton);
    // The base page of the stack stays; a pushed settings page closes.
    auto* pushed = new SettingsScreen(*f.context);
    f.pages->push(pushed);
    QCOMPARE(f.pages->depth(), 2);
    QTest::mouseClick(pushed->backButton(), Qt::LeftButton);
    QCOMPARE(f.pages->depth(), 1);
}

QTEST_MAIN(TestSettingsScreen)
#include "tst_settings_screen.moc"
