/*
 * Qt Test cases that open the node dialogs (link, notes and single-line label) through
 * openTextEntryDialog, as the canvas does, then drive them with keys and clicks. They check what
 * text reaches the save callback, when each dialog closes, the localized titles and accessible
 * names, and how the notes field grows. OpenDialog holds each dialog through a QPointer, so a
 * dialog that deletes itself on closing leaves a null pointer the tests can wait for, and any
 * dialog still open is deleted at the end of the test. A last, opt-in case saves pictures of every
 * dialog, the node and canvas menus, the touch action bar and the colour sheet, in both themes and
 * both languages.
 */
#include "l10n/app_localizations.h"
#include "support/map_builder.h"
#include "widgets/canvas/mind_map_canvas.h"
#include "widgets/canvas_menus/canvas_commands.h"
#include "widgets/canvas_menus/canvas_menu_actions.h"
#include "widgets/canvas_menus/canvas_menus.h"
#include "widgets/canvas_menus/node_color_sheet.h"
#include "widgets/canvas_menus/touch_node_action_bar.h"
#include "widgets/dialogs/node_link_dialog.h"
#include "widgets/dialogs/node_notes_dialog.h"
#include "widgets/dialogs/single_line_text_dialog.h"
#include "widgets/theme/color_scheme.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {

// Built on the first call and kept for the life of the process, so every test shares one light
// scheme made from the app seed.
const ColorScheme& lightScheme() {
    static const ColorScheme light = ColorScheme::fromSeed(ColorScheme::appSeed(), false);
    return light;
}

// Opens the dialog the way the canvas does and records what it saves.
struct OpenDialog {
    // QPointer becomes null once the dialog is destroyed, which lets tests use isNull to detect
    // that a dialog closed itself.
    QPointer<TextEntryDialog> dialog;
    // Shared so that the save callback's copy keeps the list alive even if the callback outlives
    // this struct.
    std::shared_ptr<QStringList> saved = std::make_shared<QStringList>();

    OpenDialog(TextEntryDialog* d, QObject* guard = nullptr) : dialog(d) {
        // The lambda captures this local shared_ptr by value, not `this`, so it never reaches into
        // a destroyed OpenDialog.
        auto log = saved;
        // An optional guard ties the save to another object's lifetime;
        // aDialogOfAVanishedCanvasSavesNothing shows that nothing is saved once the guard is gone.
        openTextEntryDialog(d, guard, [log](const QString& text) { log->append(text); });
    }
    // If the dialog already deleted itself, data() is null and deleting null does nothing.
    ~OpenDialog() { delete dialog.data(); }
};

} // namespace

// Each _data slot supplies rows to the test slot of the same name.
class TestNodeDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Links go back exactly as typed, with no scheme added; the field has the focus at once.
    void linkDialogSavesOnEnter_data() {
        // The whole text entered after the old link is cleared.
        QTest::addColumn<QString>("typed");
        QTest::newRow("no scheme") << "example.com/talk";
        // Leading and trailing spaces must survive, because the saved text is compared with the
        // typed text exactly.
        QTest::newRow("spaces") << "  https://example.com/my talk  ";
        // Clearing the field still saves, and what is saved is the empty string.
        QTest::newRow("emptied") << "";
    }

    void linkDialogSavesOnEnter() {
        QFETCH(QString, typed);
        // Starts from an existing link so the test can show that it is replaced, not appended to.
        OpenDialog open(new NodeLinkDialog("https://old.example", AppLocalizationsEn(), lightScheme()));
        auto* dialog = static_cast<NodeLinkDialog*>(open.dialog.data());
        // Key events are only sent once the dialog is the active window, so that they reach it.
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Node link"));
        QCOMPARE(dialog->field()->text(), QStringLiteral("https://old.example"));
        // QTRY polls because focus can arrive after activation.
        QTRY_VERIFY(dialog->field()->hasFocus());
        // Selecting everything and pressing Backspace removes the old link, so only `typed`
        // remains.
        dialog->field()->selectAll();
        QTest::keyClick(dialog->field(), Qt::Key_Backspace);
        QTest::keyClicks(dialog->field(), typed);
        QTest::keyClick(dialog->field(), Qt::Key_Return);
        QCOMPARE(*open.saved, QStringList({typed}));
        // The dialog closes and deletes itself after saving, so the QPointer turns null.
        QTRY_VERIFY(open.dialog.isNull());
    }

    void escapeAndCancelChangeNothing() {
        // Runs the same check twice: once with the Escape key, once with the Cancel button.
        for (bool viaEscape : {true, false}) {
            OpenDialog open(new NodeNotesDialog("Old notes", AppLocalizationsFr(), lightScheme()));
            auto* dialog = static_cast<NodeNotesDialog*>(open.dialog.data());
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            // Typing makes the text differ from the original, so an unwanted save would be
            // visible.
            QTest::keyClicks(dialog->field(), "more");
            if (viaEscape)
                QTest::keyClick(dialog->field(), Qt::Key_Escape);
            else
                QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
            QTRY_VERIFY(open.dialog.isNull());
            // Closing without Save must never call the save callback.
            QVERIFY(open.saved->isEmpty());
        }
    }

    // In notes Enter breaks a line; only Save closes with the text.
    void notesDialogKeepsLineBreaks() {
        OpenDialog open(new NodeNotesDialog(QString(), AppLocalizationsEn(), lightScheme()));
        auto* dialog = static_cast<NodeNotesDialog*>(open.dialog.data());
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Notes"));
        QTRY_VERIFY(dialog->field()->hasFocus());
        QTest::keyClicks(dialog->field(), "First");
        QTest::keyClick(dialog->field(), Qt::Key_Return);
        // Return and then keypad Enter each insert one break, so "First", two breaks and "Third"
        // make "First\n\nThird".
        QTest::keyClick(dialog->field(), Qt::Key_Enter);
        QTest::keyClicks(dialog->field(), "Third");
        // The dialog is still visible, which proves that neither key submitted it.
        QVERIFY(dialog->isVisible());
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QCOMPARE(*open.saved, QStringList({"First\n\nThird"}));
    }

    void notesFieldGrowsFromEightToSixteenLines() {
        NodeNotesDialog dialog(QString(), AppLocalizationsEn(), lightScheme());
        // Shown so that the layout gives the field a real height.
        dialog.show();
        const int empty = dialog.field()->height();
        // 11 breaks make 12 lines, which is 4 more than the 8-line starting height (see the check
        // at the end).
        dialog.field()->setPlainText(QStringLiteral("line\n").repeated(11));
        const int eleven = dialog.field()->height();
        dialog.field()->setPlainText(QStringLiteral("line\n").repeated(40));
        const int forty = dialog.field()->height();
        // 15 breaks make 16 lines, exactly the cap, so the height must equal the height at forty
        // lines.
        dialog.field()->setPlainText(QStringLiteral("line\n").repeated(15));
        QVERIFY(eleven > empty);
        QVERIFY(forty > eleven);
        QCOMPARE(dialog.field()->height(), forty); // 16 lines: the cap
        const int line = dialog.field()->fontMetrics().lineSpacing();
        QCOMPARE(eleven - empty, 4 * line); // 11 breaks give 12 lines
    }

    void arrowLabelDialog() {
        // Second argument is the field's label text; the check below shows it is not shown as a
        // separate QLabel.
        OpenDialog open(new SingleLineTextDialog(AppLocalizationsFr().editNode(),
                                                 AppLocalizationsFr().dialogArrowLabelField(), "because",
                                                 AppLocalizationsFr(), lightScheme()));
        auto* dialog = static_cast<SingleLineTextDialog*>(open.dialog.data());
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Modifier le nœud"));
        QVERIFY(dialog->findChildren<QLabel*>().size() == 1); // the title only: the field has no label
        QTRY_VERIFY(dialog->field()->hasFocus());
        // The result "because so" shows that the cursor starts after the existing text, with
        // nothing selected.
        QTest::keyClicks(dialog->field(), " so");
        // In this single-line field keypad Enter submits, unlike in the notes field.
        QTest::keyClick(dialog->field(), Qt::Key_Enter);
        QCOMPARE(*open.saved, QStringList({"because so"}));
    }

    void aDialogOfAVanishedCanvasSavesNothing() {
        // A plain QObject stands in for the canvas as the guard.
        auto canvas = std::make_unique<QObject>();
        OpenDialog open(new NodeLinkDialog(QString(), AppLocalizationsEn(), lightScheme()), canvas.get());
        // The guard is destroyed while the dialog is still open.
        canvas.reset();
        QTest::mouseClick(open.dialog->saveButton(), Qt::LeftButton);
        QVERIFY(open.saved->isEmpty());
    }

    void everyFieldAndButtonHasAnAccessibleName() {
        // French strings are checked so the test proves the names come from the localization.
        const AppLocalizationsFr fr;
        NodeLinkDialog link(QString(), fr, lightScheme());
        NodeNotesDialog notes(QString(), fr, lightScheme());
        SingleLineTextDialog label(fr.editNode(), fr.dialogArrowLabelField(), QString(), fr, lightScheme());
        QCOMPARE(link.field()->accessibleName(), QStringLiteral("Lien du nœud"));
        QCOMPARE(link.field()->placeholderText(), fr.dialogNodeLinkHint());
        QCOMPARE(notes.field()->accessibleName(), QStringLiteral("Notes du nœud"));
        QCOMPARE(notes.field()->placeholderText(),
                 QStringLiteral("Écrire des notes plus longues qui restent masquées sur la carte..."));
        QCOMPARE(label.field()->accessibleName(), QStringLiteral("Libellé de la flèche"));
        // All three dialogs share the Cancel and Save buttons of TextEntryDialog, so one loop
        // checks them through the base type.
        for (TextEntryDialog* dialog : std::initializer_list<TextEntryDialog*>{&link, &notes, &label}) {
            QCOMPARE(dialog->cancelButton()->accessibleName(), QStringLiteral("Annuler"));
            QCOMPARE(dialog->saveButton()->accessibleName(), QStringLiteral("Sauvegarder"));
        }
    }

    // Pictures of every dialog and menu in both themes and languages, for a person to look at:
    // ZARNMAP_SCREENSHOT_DIR=/tmp/shots ./tst_node_dialogs screenshots
    void screenshots() {
        const QString folder = qEnvironmentVariable("ZARNMAP_SCREENSHOT_DIR");
        // Without the variable the case is skipped, so normal runs write no files.
        if (folder.isEmpty())
            QSKIP("set ZARNMAP_SCREENSHOT_DIR to take the pictures");
        QDir().mkpath(folder);
        const AppLocalizationsEn en;
        const AppLocalizationsFr fr;
        // 2 themes × 2 languages give 4 sets of pictures, each told apart by the file suffix.
        for (const bool dark : {false, true}) {
            const ColorScheme scheme = ColorScheme::fromSeed(ColorScheme::appSeed(), dark);
            for (const AppLocalizations* l10n :
                 {static_cast<const AppLocalizations*>(&en), static_cast<const AppLocalizations*>(&fr)}) {
                // Suffix is "_<locale>_<theme>.png", so each picture name appears once per theme
                // and language.
                const QString suffix =
                    QStringLiteral("_%1_%2.png").arg(l10n->localeName(), dark ? "dark" : "light");
                // Waits until the widget is exposed so that grab() captures painted content; a
                // failed QVERIFY here only leaves the lambda, but the failure is still recorded.
                auto save = [&](QWidget* widget, const char* name) {
                    QVERIFY(QTest::qWaitForWindowExposed(widget));
                    QVERIFY(widget->grab().save(folder + "/" + name + suffix));
                };
                NodeLinkDialog link("example.com/talk", *l10n, scheme);
                link.show();
                save(&link, "link_dialog");
                NodeNotesDialog notes(QString(), *l10n, scheme);
                notes.show();
                save(&notes, "notes_dialog");
                SingleLineTextDialog label(l10n->editNode(), l10n->dialogArrowLabelField(), "because", *l10n,
                                           scheme);
                label.show();
                save(&label, "label_dialog");

                // A canvas whose host listens to every node command but folding.
                MindMapCanvas host;
                CanvasInputs inputs;
                // The root has a picture and a child.
                inputs.map = MapBuilder("m")
                                 .node({.id = "r", .imageData = QByteArray("AAAA")})
                                 .child("a", "r")
                                 .free("f")
                                 .build()
                                 .copyWith({.rootNodeId = QStringLiteral("r")});
                // All nodes are visible, so the canvas lays out every node.
                inputs.visibleNodes = inputs.map.nodes();
                host.setInputs(inputs);
                host.setLocalizations(l10n);
                host.setColorScheme(scheme);
                using V = MindMapCanvas;
                QObject::connect(&host, &V::updateNodeText, &host, [] {});
                QObject::connect(&host, &V::updateNodeNotes, &host, [] {});
                QObject::connect(&host, &V::updateNodeLink, &host, [] {});
                QObject::connect(&host, &V::updateNodeImage, &host, [] {});
                QObject::connect(&host, &V::clearNodeImage, &host, [] {});
                QObject::connect(&host, &V::onAddChild, &host, [] {});
                QObject::connect(&host, &V::onAddParent, &host, [] {});
                QObject::connect(&host, &V::linkNodeToParent, &host, [] {});
                QObject::connect(&host, &V::addReferenceEdge, &host, [] {});
                QObject::connect(&host, &V::setNodeColor, &host, [] {});
                QObject::connect(&host, &V::unlinkNode, &host, [] {});
                QObject::connect(&host, &V::onDeleteOnlyNode, &host, [] {});
                QObject::connect(&host, &V::onDeleteNode, &host, [] {});
                QObject::connect(&host, &V::onAddStandaloneNode, &host, [] {});
                QObject::connect(&host, &V::addStandaloneImageNode, &host, [] {});
                CanvasCommands& commands = *host.menus()->commands();
                // Points the commands at the root, which has a picture and a child, before the
                // node menu is built from them.
                commands.aimAtNode("r");
                // Menus delete themselves once closed.
                QMenu* menu = buildNodeMenu(commands, scheme);
                menu->popup(QPoint(0, 0));
                save(menu, "node_menu");
                menu->close();
                // Aims at a point rather than a node, so the next menu is the canvas menu.
                commands.aimAtPoint(QPointF());
                menu = buildCanvasMenu(commands, scheme);
                menu->popup(QPoint(0, 0));
                save(menu, "canvas_menu");
                menu->close();

                QWidget window;
                window.resize(720, 420);
                // Fills the host window with the scheme's lowest surface colour so the picture
                // shows the bar on the themed background.
                QPalette palette;
                palette.setColor(QPalette::Window, scheme.surfaceContainerLowest);
                window.setPalette(palette);
                window.setAutoFillBackground(true);
                // Aims at the free node before the bar reads its commands.
                commands.aimAtNode("f", true);
                TouchNodeActionBar bar(*l10n, scheme, &window);
                bar.setCommands(&commands);
                bar.placeWithin(window.rect());
                bar.setRevealed(true, false);
                window.show();
                save(&window, "touch_bar");
                NodeColorSheet sheet(2, *l10n, scheme, &window);
                sheet.show();
                save(&sheet, "color_sheet");
            }
        }
    }
};

// Creates the application object and runs every private slot as a test.
QTEST_MAIN(TestNodeDialogs)
#include "tst_node_dialogs.moc"
