/*
 * Drives the mind-map editor screen through the EditorWindow harness by pressing keys, clicking
 * toolbar buttons and emitting panel signals, then checks the fixture's map, the focused widget,
 * the toolbar layout and the recorded messages. Each slot builds its own Editor, so no state
 * carries from one test to the next. The sample map is the chain r → a → b, which most tests
 * select, edit or delete. Panel width rules are checked on the editor_panels functions with a data
 * table. Tests that need a corpus PDF or a screenshot directory skip when these are absent.
 */
#include "editor_window.h"
#include "l10n/app_localizations.h"
#include "screens/editor_body.h"
#include "screens/editor_panel_widths.h"
#include "screens/editor_screen.h"
#include "services/exports/mind_map_print_export_service.h"
#include "state/editing_controller_fixture.h"
#include "support/corpus.h"
#include "support/map_builder.h"
#include "widgets/canvas/mind_map_canvas.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/documents/document_chip.h"
#include "widgets/documents/reference_documents_panel.h"
#include "widgets/editor/editor_toolbar.h"
#include "widgets/editor/side_panel_frame.h"
#include "widgets/inline_editor/inline_node_editor.h"
#include "widgets/inline_editor/node_text_field.h"
#include "widgets/outline/outline_panel.h"
#include "widgets/ui_context.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {
// A single chain root r → a → b, so deleting a must also take b with it.
ZarnMap sampleMap() {
    return MapBuilder("m", "Talk").root("r", "Root").child("a", "r", "Alpha").child("b", "a", "Beta").build();
}

// Adds shortcuts on top of EditorWindow; the default size is wide enough that the toolbar shows
// every button.
struct Editor : EditorWindow {
    explicit Editor(QSize size = {1200, 800}, ZarnMap map = sampleMap()) : EditorWindow(map, size) {}
    // Null when no confirmation is open; tests use this to see whether a dialog is showing.
    ConfirmDialog* dialog() { return screen.findChild<ConfirmDialog*>(); }
    // First argument of the last recorded message, or an empty string when nothing has been shown
    // yet.
    QString lastMessage() { return messages.isEmpty() ? QString() : messages.last().at(0).toString(); }
    // The existence check comes first, so a closed editor is never dereferenced; being open
    // without focus does not count as editing.
    bool editing() { return inlineEditor() && inlineEditor()->textField()->hasFocus(); }
};
} // namespace

class TestEditorScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Enter on a selected node adds a child under it, selects the child and opens the inline
    // editor; Ctrl+Enter commits the typed text.
    void enterAddsAChildAndEditsIt() {
        Editor e;
        e.controller().selectNode(QStringLiteral("a"));
        e.press(Qt::Key_Return);
        // Dereferenced without a check, because after Enter the new child must be the selection.
        const QString child = *e.controller().selectedNodeId();
        QCOMPARE(e.fixture.node(child).parentId(), std::optional<QString>(QStringLiteral("a")));
        QTRY_VERIFY(e.editing());
        QTest::keyClicks(e.focused(), QStringLiteral("Hello"));
        e.press(Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(e.fixture.node(child).text(), QStringLiteral("Hello"));
        // Focus comes back to the screen asynchronously after commit, hence the retrying check.
        QTRY_VERIFY(e.screen.hasFocus());
        // Escape leaves the node as it was.
        e.screen.requestNodeEdit(child);
        // requestNodeEdit opens the editor again on the same node, so Escape is tested on text
        // that is already committed.
        QTRY_VERIFY(e.editing());
        QTest::keyClicks(e.focused(), QStringLiteral("zzz"));
        e.press(Qt::Key_Escape);
        QCOMPARE(e.fixture.node(child).text(), QStringLiteral("Hello"));
    }

    // A plain press of Return followed by one flagged as auto-repeat; only the first may add a
    // child.
    void heldEnterAddsOneChild() {
        Editor e;
        const qsizetype before = e.fixture.map().nodes().size();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(&e.screen, &press);
        QTRY_VERIFY(e.inlineEditor());
        // Cancelling the editor and giving focus back to the screen lets the repeated press reach
        // the screen's key handling rather than the text field.
        e.inlineEditor()->cancel();
        e.screen.takeKeyboardFocus();
        QApplication::sendEvent(&e.screen, &repeat);
        // before + 1: the auto-repeat press adds nothing.
        QCOMPARE(e.fixture.map().nodes().size(), before + 1);
    }

    // Delete on the root is ignored, while Delete or Backspace on any other node opens a
    // confirmation that Escape dismisses.
    void deleteAsksFirst() {
        Editor e;
        e.press(Qt::Key_Delete); // the root is selected
        QTest::qWait(20);
        // The short wait gives a dialog time to appear; none does for the root.
        QVERIFY(!e.dialog());

        e.controller().selectNode(QStringLiteral("a"));
        e.press(Qt::Key_Backspace);
        QTRY_VERIFY(e.dialog());
        QCOMPARE(e.dialog()->windowTitle(), QStringLiteral("Delete this node?"));
        QTest::keyClick(e.dialog(), Qt::Key_Escape);
        QTRY_VERIFY(!e.dialog());
        QVERIFY(e.fixture.map().findNode(QStringLiteral("a")));

        e.press(Qt::Key_Delete);
        QTRY_VERIFY(e.dialog());
        QTest::keyClick(e.dialog(), Qt::Key_Return, Qt::ShiftModifier); // any modifiers confirm here
        QTRY_VERIFY(!e.fixture.map().findNode(QStringLiteral("a")));
        QVERIFY(!e.fixture.map().findNode(QStringLiteral("b"))); // the whole branch
        // After the deletion, keyboard focus returns to the screen itself.
        QTRY_COMPARE(e.screen.focusWidget(), &e.screen);
    }

    // Key combinations with no binding: the map bytes stay identical, and no dialog or message
    // appears.
    void keysThatDoNothing() {
        Editor e;
        e.controller().selectNode(QStringLiteral("a"));
        const QByteArray before = e.fixture.content();
        e.press(Qt::Key_Delete, Qt::ShiftModifier);
        e.press(Qt::Key_Return, Qt::AltModifier);
        e.press(Qt::Key_Y, Qt::ControlModifier);
        e.press(Qt::Key_S, Qt::MetaModifier);
        QTest::qWait(20);
        QVERIFY(!e.dialog());
        QCOMPARE(e.fixture.content(), before);
        QVERIFY(e.messages.isEmpty());
    }

    // Ctrl+Z undoes and Ctrl+Shift+Z redoes on the screen. In the title field, Ctrl+Z belongs to
    // the field, while Ctrl+S still reaches the save action.
    void undoRedoAndSave() {
        Editor e;
        e.controller().addChild(QStringLiteral("r"));
        const qsizetype grown = e.fixture.map().nodes().size();
        // The screen takes keyboard focus so that the undo shortcut is handled by the screen.
        e.screen.takeKeyboardFocus();
        e.press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(e.fixture.map().nodes().size(), grown - 1);
        e.press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(e.fixture.map().nodes().size(), grown);

        // In the title field Ctrl+Z is the field's own, Ctrl+S still saves.
        EditorToolbar* toolbar = e.screen.toolbar();
        toolbar->titleField()->setFocus();
        QTest::keyClicks(toolbar->titleField(), QStringLiteral("!"));
        e.press(Qt::Key_Z, Qt::ControlModifier);
        // The node count is still grown, which shows the Ctrl+Z went to the title field and not to
        // the map's undo.
        QCOMPARE(e.fixture.map().nodes().size(), grown);
        e.press(Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE(e.lastMessage(), QStringLiteral("Map saved."));
    }

    // The title field commits on Enter only. Pasted line breaks are dropped, so "New\r\ntitle"
    // becomes "Newtitle". A rename made through the controller is copied back into the field.
    void titleRenamesOnEnterOnly() {
        Editor e;
        MapTitleField* title = e.screen.toolbar()->titleField();
        QCOMPARE(title->text(), QStringLiteral("Talk"));
        title->setFocus();
        title->selectAll();
        QApplication::clipboard()->setText(QStringLiteral("New\r\ntitle"));
        title->paste();
        QCOMPARE(title->text(), QStringLiteral("Newtitle"));
        e.screen.takeKeyboardFocus();
        QCOMPARE(e.fixture.map().title(), QStringLiteral("Talk")); // leaving does not rename
        title->setFocus();
        QTest::keyClick(title, Qt::Key_Return);
        QCOMPARE(e.fixture.map().title(), QStringLiteral("Newtitle"));
        // The window title is the program name, " - ", and the map title.
        QCOMPARE(e.screen.windowTitleText(), QStringLiteral("ZarnMap - Newtitle"));
        e.controller().renameSelectedMap(QStringLiteral("Elsewhere"));
        QCOMPARE(title->text(), QStringLiteral("Elsewhere"));
    }

    // At 700x650 the toolbar keeps the title field, moves most actions into an overflow menu and
    // shows the icon form of the stage button. At 1200x800 every button shows and the overflow
    // button is hidden.
    void toolbarFollowsTheWidth() {
        {
            Editor e(QSize(700, 650));
            EditorToolbar* t = e.screen.toolbar();
            QVERIFY(t->titleField()->isVisible());
            QVERIFY(!t->undoButton()->isVisible());
            QVERIFY(!t->addDocumentButton()->isVisible());
            QVERIFY(!t->saveButton()->isVisible());
            QVERIFY(!t->printButton()->isVisible());
            QVERIFY(!t->stageButton()->isVisible());
            QVERIFY(t->stageIconButton()->isVisible());
            // The caller owns the returned menu; unique_ptr deletes it at the end of the block.
            std::unique_ptr<QMenu> menu(t->buildOverflowMenu(nullptr));
            QStringList labels;
            for (QAction* action : menu->actions())
                labels.append(action->text());
            // The overflow menu lists these entries in exactly this order.
            QCOMPARE(labels, (QStringList{"Undo", "Redo", "Add reference document", "Save", "Print mind map",
                                          "Export PDF", "Export PNG", "Export SVG", "Export OPML",
                                          "Export Markdown", "Export FreeMind", "Speaker script"}));
            QVERIFY(!menu->actions().at(0)->isEnabled()); // nothing to undo yet
        }
        {
            Editor e(QSize(1200, 800));
            EditorToolbar* t = e.screen.toolbar();
            // QVERIFY2 prints the accessible name of the first button that is not visible.
            for (QWidget* w :
                 std::initializer_list<QWidget*>{t->undoButton(), t->redoButton(), t->documentsButton(),
                                                 t->addDocumentButton(), t->outlineButton(), t->saveButton(),
                                                 t->exportButton(), t->printButton(), t->stageButton()})
                QVERIFY2(w->isVisible(), qPrintable(w->accessibleName()));
            QVERIFY(!t->overflowButton()->isVisible());
            QCOMPARE(t->outlineButton()->accessibleName(), QStringLiteral("Show outline"));
        }
    }

    // At 900x599 the window counts as compact: the title field is hidden and an open panel
    // replaces the canvas. With both panels open they stack: documents at the top across the full
    // width, and the outline from half the body height down, for example at 250 in a 500 high
    // body.
    void compactWindowsStackThePanels() {
        Editor e(QSize(900, 599));
        QVERIFY(!e.screen.toolbar()->titleField()->isVisible());
        e.controller().toggleOutline();
        QTRY_VERIFY(!e.screen.canvas()->isVisible());
        e.controller().toggleReferenceDocuments();
        EditorBody* body = e.screen.body();
        QTRY_COMPARE(body->documentsFrame()->geometry().top(), 0);
        QCOMPARE(body->documentsFrame()->width(), body->width());
        QCOMPARE(body->outlineFrame()->geometry().top(), body->height() / 2);
        e.controller().toggleOutline();
        e.controller().toggleReferenceDocuments();
        // Closing both panels brings the canvas back.
        QTRY_VERIFY(e.screen.canvas()->isVisible());
    }

    // Each row gives the body width, which panels are open and the expected widths. At 900 both
    // panels fit at 240 and 300. At 700 both drop to 240. At 2000, and whenever only one panel is
    // open, they take 440 and 320.
    void panelWidths_data() {
        QTest::addColumn<double>("body");
        QTest::addColumn<bool>("docs");
        QTest::addColumn<bool>("outline");
        QTest::addColumn<double>("docsWidth");
        QTest::addColumn<double>("outlineWidth");
        QTest::newRow("900 both") << 900.0 << true << true << 240.0 << 300.0;
        QTest::newRow("700 both") << 700.0 << true << true << 240.0 << 240.0;
        QTest::newRow("2000 both") << 2000.0 << true << true << 440.0 << 320.0;
        QTest::newRow("700 outline only") << 700.0 << false << true << 440.0 << 320.0;
        QTest::newRow("3000 docs only") << 3000.0 << true << false << 440.0 << 320.0;
    }

    void panelWidths() {
        QFETCH(double, body);
        QFETCH(bool, docs);
        QFETCH(bool, outline);
        QFETCH(double, docsWidth);
        QFETCH(double, outlineWidth);
        // Starts from default-constructed widths ({}), so the expected values are those the
        // function derives on its own.
        const EditorPanelWidths w = editor_panels::constrained({}, body, docs, outline);
        QCOMPARE(w.documents, docsWidth);
        QCOMPARE(w.outline, outlineWidth);
        // Dragging towards the canvas widens, never past 640 nor below 240.
        QCOMPARE(editor_panels::resizedDocuments({}, 1000, 3000, false).documents, 640.0);
        QCOMPARE(editor_panels::resizedOutline({}, 1000, 3000, false).outline, 240.0);
        // A drag of -50 on the outline gives 370, which is 320 plus 50, so for this panel a
        // negative delta widens it. A +1000 drag hits the 240 floor.
        QCOMPARE(editor_panels::resizedOutline({}, -50, 3000, false).outline, 370.0);
    }

    // A manual clock makes the slide-in animation advance only when advance() is called, so the
    // widths at each step are exact.
    void outlinePanelSelectsAndEdits() {
        Editor e;
        e.useManualClock();
        e.controller().toggleOutline();
        OutlinePanel* outline = e.screen.outlinePanel();
        QVERIFY(outline->isVisible());
        // The panel slides in over 200 ms, easing out: 7/8 of its width half way.
        SidePanelFrame* frame = e.screen.body()->outlineFrame();
        QCOMPARE(frame->animatedWidth(), 0.0);
        e.advance(100);
        // 280 is 7/8 of the final 320.
        QCOMPARE(frame->animatedWidth(), 280.0);
        e.advance(100);
        QCOMPARE(frame->animatedWidth(), 320.0);
        QVERIFY(!frame->isAnimating());
        // Emitting the panel's signals directly stands in for a click in the outline; the canvas
        // must open its editor on b.
        Q_EMIT outline->editRequested(QStringLiteral("b"));
        QTRY_VERIFY(e.editing());
        QCOMPARE(e.screen.canvas()->editingNodeId(), std::optional<QString>(QStringLiteral("b")));
        // The edit is cancelled first so that selecting a leaves focus on the screen, not in an
        // open editor.
        e.inlineEditor()->cancel();
        Q_EMIT outline->nodeSelected(QStringLiteral("a"));
        QCOMPARE(e.controller().selectedNodeId(), std::optional<QString>(QStringLiteral("a")));
        QVERIFY(e.screen.hasFocus());
    }

    // Adds a PDF through the toolbar, then deletes it through its chip's confirmation. Enter is
    // ignored in that dialog; only the confirm button removes the document. Adding a file that
    // does not exist reports an error.
    void attachPreviewAndRemoveADocument() {
        const QString pdf = corpusPath(QStringLiteral("pdf/pypdf_crazyones.pdf"));
        if (!QFile::exists(pdf))
            QSKIP("corpus not present");
        Editor e;
        // Queues the reply the fixture's dialogs give to the next open-file request, so no real
        // dialog is shown.
        e.fixture.dialogs.replyToOpen(OpenedFile{.name = "crazyones.pdf", .path = pdf});
        QTest::mouseClick(e.screen.toolbar()->addDocumentButton(), Qt::LeftButton);
        QTRY_COMPARE(e.lastMessage(), QStringLiteral("Reference document added."));
        ReferenceDocumentsPanel* panel = e.screen.documentsPanel();
        QTRY_VERIFY(panel->isVisible());
        QCOMPARE(panel->chips().size(), 1);
        // The newly added document's chip starts out selected.
        QVERIFY(panel->chips().first()->isSelected());

        QTest::mouseClick(panel->chips().first()->deleteButton(), Qt::LeftButton);
        QTRY_VERIFY(e.dialog());
        QCOMPARE(e.dialog()->windowTitle(), QStringLiteral("Delete this reference document?"));
        QTest::keyClick(e.dialog(), Qt::Key_Return); // Enter means nothing in this dialog
        QTest::qWait(20);
        // The dialog is still open after Enter.
        QVERIFY(e.dialog());
        QTest::mouseClick(e.dialog()->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(e.fixture.map().referenceDocuments().isEmpty());
        QTRY_VERIFY(panel->chips().isEmpty());

        e.fixture.dialogs.replyToOpen(
            OpenedFile{.name = "gone.pdf", .path = e.fixture.dir.filePath("gone.pdf")});
        e.screen.addReferenceDocument();
        QTRY_VERIFY(e.lastMessage().startsWith(QStringLiteral("Unable to add the reference document: ")));
    }

    // A save reply with a path writes the file and reports it. A nullopt reply, as if the dialog
    // were cancelled, shows no message. An unwritable path reports a failure.
    void exportsReportOnlyWrittenFiles() {
        Editor e;
        const QString path = e.fixture.dir.filePath("talk.pdf");
        e.fixture.dialogs.replyToSave(path);
        e.screen.handlePrintAction(EditorPrintAction::pdf);
        QTRY_COMPARE(e.lastMessage(), QStringLiteral("PDF exported."));
        QVERIFY(QFile(path).size() > 0);
        // The busy indicator is hidden once the export has finished.
        QVERIFY(!e.screen.toolbar()->busyIndicator()->isVisible());

        const qsizetype count = e.messages.size();
        e.fixture.dialogs.replyToSave(std::nullopt);
        e.screen.handlePrintAction(EditorPrintAction::svg);
        // The check waits until the queued reply has been used, then waits a little longer so a
        // late message would still be counted.
        QTRY_VERIFY(e.fixture.dialogs.allRepliesUsed());
        QTest::qWait(20);
        QCOMPARE(e.messages.size(), count);

        // The folder does not exist, so writing the PNG fails.
        e.fixture.dialogs.replyToSave(e.fixture.dir.filePath("no/such/folder/x.png"));
        e.screen.handlePrintAction(EditorPrintAction::png);
        QTRY_VERIFY(e.lastMessage().startsWith(QStringLiteral("Print or export failed: ")));
    }

    // The entries for other editors write the open map in their format.
    void exportsForOtherEditors() {
        // The file must begin with a Markdown heading, and the save dialog must have been asked
        // for the "md" extension only.
        Editor e;
        const QString path = e.fixture.dir.filePath("talk.md");
        e.fixture.dialogs.replyToSave(path);
        e.screen.handlePrintAction(EditorPrintAction::markdown);
        QTRY_COMPARE(e.lastMessage(), QStringLiteral("Map exported."));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.readAll().startsWith("# "));
        QCOMPARE(e.fixture.dialogs.calls().last().extensions, QStringList{"md"});

        // FreeMind export to a missing folder fails with the same error prefix as the other
        // exports.
        e.fixture.dialogs.replyToSave(e.fixture.dir.filePath("no/such/folder/x.mm"));
        e.screen.handlePrintAction(EditorPrintAction::freeMind);
        QTRY_VERIFY(e.lastMessage().startsWith(QStringLiteral("Print or export failed: ")));
    }

    // Typing in a large map keeps every key; its speed is measured by the editor benchmark.
    void typingInABigMapKeepsEveryKey() {
        // 2000 nodes in which node i has parent (i-1)/5, so each node has up to five children:
        // n1..n5 under n0, n6..n10 under n1, and n1500 sits several levels down.
        MapBuilder builder("big", "Big");
        builder.root("n0", "Theme");
        for (int i = 1; i < 2000; ++i)
            builder.child(QStringLiteral("n%1").arg(i), QStringLiteral("n%1").arg((i - 1) / 5),
                          QStringLiteral("Idea %1").arg(i));
        Editor e(QSize(1200, 800), builder.build());
        // The outline is open, so it is on screen while typing in the large map.
        e.controller().toggleOutline();
        e.screen.requestNodeEdit(QStringLiteral("n1500"));
        QTRY_VERIFY(e.editing());
        QWidget* field = e.inlineEditor()->textField();
        constexpr int kKeys = 5;
        for (int i = 0; i < kKeys; ++i)
            QTest::keyClick(field, Qt::Key_A);
        // The five typed letters must appear together in the editor text; on failure the text is
        // printed.
        QVERIFY2(e.inlineEditor()->text().contains(QString(kKeys, QLatin1Char('a'))),
                 qPrintable(e.inlineEditor()->text()));
    }

    // Pictures of the editor for looking at, written only when ZARNMAP_SCREENSHOT_DIR is set.
    void screenshots() {
        // Twelve pictures are taken, from 2 looks × 2 languages × 3 sizes, each of a fresh editor
        // with a document added, the outline open and node a being edited.
        const QString dir = qEnvironmentVariable("ZARNMAP_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("ZARNMAP_SCREENSHOT_DIR not set");
        const QString pdf = corpusPath(QStringLiteral("pdf/pypdf_crazyones.pdf"));
        for (bool dark : {false, true}) {
            for (bool french : {false, true}) {
                for (QSize size : {QSize(1280, 800), QSize(700, 650), QSize(560, 900)}) {
                    Editor e(size);
                    AppLocalizationsFr fr;
                    if (french)
                        e.context.setL10n(fr);
                    e.context.setScheme(ColorScheme::fromSeed(ColorScheme::appSeed(), dark));
                    e.fixture.dialogs.replyToOpen(OpenedFile{.name = "crazyones.pdf", .path = pdf});
                    e.screen.addReferenceDocument();
                    // Waits for the add-document message so the documents panel is filled before
                    // the picture is taken.
                    QTRY_VERIFY(!e.messages.isEmpty());
                    e.controller().toggleOutline();
                    e.screen.requestNodeEdit(QStringLiteral("a"));
                    // A fixed wait longer than the 200 ms panel slide-in, so the picture shows
                    // panels at full width.
                    QTest::qWait(600);
                    const QString name = QStringLiteral("%1/editor-%2-%3-%4x%5.png")
                                             .arg(dir, dark ? "dark" : "light", french ? "fr" : "en")
                                             .arg(size.width())
                                             .arg(size.height());
                    QVERIFY(e.screen.grab().save(name));
                    // Puts back the window's own localizations before fr goes out of scope at the
                    // end of the iteration.
                    e.context.setL10n(e.l10n);
                }
            }
        }
    }

    // Opening an unknown map id leaves the screen without a map and shows "Map not found" in the
    // window title. Enter then selects nothing.
    void missingMapShowsNotFound() {
        Editor e;
        e.controller().openMap(QStringLiteral("nothing"));
        QVERIFY(!e.screen.isShowingMap());
        QCOMPARE(e.screen.windowTitleText(), QStringLiteral("ZarnMap - Map not found"));
        e.press(Qt::Key_Return);
        QVERIFY(!e.fixture.controller->selectedMap());
    }
};

QTEST_MAIN(TestEditorScreen)
#include "tst_editor_screen.moc"
