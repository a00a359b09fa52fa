/*
 * Drives the canvas's right-click menus, its dialogs, the arrow label handle and the touch action
 * bar with real input events on a shown canvas, then reads the result back from the editing
 * controller's map. Fixture builds the canvas over sampleMap, connects its command signals to the
 * controller, sends file dialogs to a scripted double and user messages to a list, and fixes the
 * view so node centres land on known viewport points. Menus and dialogs open without blocking, so
 * each case makes a gesture, then waits in popup<T>() for a visible widget of the expected type
 * before driving it. entry and choose find a menu action by its exact text and click its geometry.
 */
#include "l10n/app_localizations.h"
#include "services/file_dialogs.h"
#include "state/editing_controller_fixture.h"
#include "support/manual_clock.h"
#include "support/map_builder.h"
#include "support/plain_png.h"
#include "widgets/canvas/canvas_test_host.h"
#include "widgets/canvas/canvas_view_transform.h"
#include "widgets/canvas_menus/canvas_menu_actions.h"
#include "widgets/canvas_menus/edge_label_handle.h"
#include "widgets/canvas_menus/node_color_sheet.h"
#include "widgets/canvas_menus/touch_node_action_bar.h"
#include "widgets/dialogs/node_link_dialog.h"
#include "widgets/dialogs/node_notes_dialog.h"
#include "widgets/dialogs/single_line_text_dialog.h"
#include "widgets/dialogs/time_budget_dialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Root with a child that has a child, a free node, and an arrow a -> f.
ZarnMap sampleMap() {
    // The caption "because" on e is the text the label handle's edit dialog is expected to start
    // from.
    return MapBuilder("m")
        .root("r", "Root", 0, 0)
        .child("a", "r", "Alpha", 400, -100)
        .child("b", "a", "Beta", 800, -100)
        .free("f", "Free", 0, 400)
        .reference("e", "a", "f", "because")
        .build();
}

// A canvas wired to a controller for every command the menus use, as the editor wires it.
struct Fixture {
    // editing is declared before canvas, so the controller over sampleMap exists before the canvas
    // is wired to it.
    explicit Fixture(bool readOnly = false) : editing(sampleMap()) {
        canvas.resize(1200, 800);
        // connectCanvas does the base wiring; the connections below route the notes, link, image,
        // unlink, edge label, arrow, colour and free-node signals to the controller slots of the
        // same name.
        connectCanvas(canvas, controller());
        ZarnMapController& c = controller();
        using V = MindMapCanvas;
        using C = ZarnMapController;
        QObject::connect(&canvas, &V::updateNodeNotes, &c, &C::updateNodeNotes);
        QObject::connect(&canvas, &V::updateNodeLink, &c, &C::updateNodeLink);
        QObject::connect(&canvas, &V::updateNodeImage, &c, &C::updateNodeImage);
        QObject::connect(&canvas, &V::clearNodeImage, &c, &C::clearNodeImage);
        QObject::connect(&canvas, &V::unlinkNode, &c, &C::unlinkNode);
        QObject::connect(&canvas, &V::updateEdgeLabel, &c, &C::updateEdgeLabel);
        QObject::connect(&canvas, &V::moveReferenceEdgeControl, &c, &C::moveReferenceEdgeControl);
        QObject::connect(&canvas, &V::deleteReferenceEdge, &c, &C::deleteReferenceEdge);
        QObject::connect(&canvas, &V::setNodeColor, &c, &C::setNodeColor);
        QObject::connect(&canvas, &V::onAddStandaloneNode, &c, &C::addStandaloneNode);
        // Inputs are replaced as a whole, so the current ones are copied, the flag set, and the
        // copy written back.
        if (readOnly) {
            CanvasInputs inputs = canvas.inputs();
            inputs.readOnly = true;
            canvas.setInputs(inputs);
        }
        // Set before the canvas is shown, so "Add image" reads its reply from dialogs and failures
        // land in messages, where the tests can see them.
        canvas.menus()->setFileDialogs(&dialogs);
        canvas.menus()->setMessageSink([this](const QString& text) { messages << text; });
        canvas.show();
        (void)QTest::qWaitForWindowExposed(&canvas);
        QCoreApplication::processEvents();
        // Scale 1 with scene zero at viewport (100, 300), so the four nodes of sampleMap fall at
        // known points in the 1200 by 800 canvas.
        setView(1, QPointF(100, 300));
    }

    void setView(double scale, QPointF sceneZeroAt) {
        // The translation is sceneZeroAt plus sceneOrigin times the scale: with scale 0.5,
        // sceneZeroAt (300, 300) and an origin of (200, 100) it would be (400, 350).
        canvas.viewTransform()->setMatrix({scale, sceneZeroAt + canvas.sceneOrigin() * scale});
    }
    // Centre of the node's rectangle in viewport coordinates, where every gesture on a node is
    // aimed.
    QPointF centreOf(const QString& id) const { return canvas.nodeRectInViewport(id).center(); }
    // A right press and release at one point; the cases rely on it opening the node menu over a
    // node and the canvas menu elsewhere.
    void rightClick(QPointF at) {
        press(&canvas, at, Qt::RightButton);
        release(&canvas, at, Qt::RightButton);
    }
    ZarnMapController& controller() { return *editing.controller; }
    // A copy of the selected map, dereferenced without a check, so the controller must have a
    // selected map; the fixture's editing state provides one.
    ZarnMap map() { return *controller().selectedMap(); }
    const ZarnEdge* edge(const QString& id) {
        // The map is kept in a function-static copy so the returned pointer outlives the call;
        // each call overwrites it, so a pointer from an earlier call must not be used after the
        // next one.
        static ZarnMap kept;
        kept = map();
        for (const ZarnEdge& e : kept.edges())
            if (e.id() == id)
                return &e;
        // Null once the edge is gone, which is how arrow deletion is checked.
        return nullptr;
    }

    // The popup the last gesture opened (they open without blocking).
    template <typename T> T* popup() {
        // Closed popups linger until deleted later: only a shown one counts.
        auto shown = [this]() -> T* {
            // Searches every descendant of the top-level window, since menus and dialogs are not
            // children of the canvas itself.
            for (T* widget : canvas.window()->findChildren<T*>())
                if (widget->isVisible())
                    return widget;
            return nullptr;
        };
        T* widget = nullptr;
        (void)QTest::qWaitFor([&] { return (widget = shown()) != nullptr; }, 5000);
        return widget;
    }

    EditingControllerFixture editing;
    MindMapCanvas canvas;
    // Returns the reply queued with replyToOpen when the menu asks for a file to open.
    ScriptedFileDialogs dialogs;
    // Every text passed to the menus' message sink, in arrival order.
    QStringList messages;
};

// First action whose text matches exactly, or null; texts are English unless the case sets
// localizations.
QAction* entry(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

void choose(QMenu* menu, const QString& text) {
    QAction* action = entry(menu, text);
    QVERIFY2(action, qPrintable(text));
    // Clicks the action's rectangle rather than calling trigger, so the choice goes through
    // QMenu's own mouse handling.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
}

} // namespace

class TestCanvasMenuActions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The root has no parent, so unlinking and both deletes are off, while colour stays on; the
    // right-click also selects the node.
    void rightClickOnTheRootShowsItsDisabledEntries() {
        Fixture f;
        f.rightClick(f.centreOf("r"));
        QMenu* menu = f.popup<QMenu>();
        QVERIFY(menu);
        QCOMPARE(f.controller().selectedNodeId(), std::optional<QString>("r"));
        QVERIFY(!entry(menu, "Unlink from parent")->isEnabled());
        QVERIFY(!entry(menu, "Delete only this node")->isEnabled());
        QVERIFY(!entry(menu, "Delete")->isEnabled());
        QVERIFY(entry(menu, "Color")->isEnabled());
        menu->close();
    }

    // Right-click on a node, "Create an arrow...", click another node: one arrow; a second is refused.
    void arrowThroughLinkMode() {
        Fixture f;
        // The second pass asks for the same arrow from b to f again; the count below must stay 1,
        // so the duplicate is refused.
        for (int attempt = 0; attempt < 2; ++attempt) {
            f.rightClick(f.centreOf("b"));
            choose(f.popup<QMenu>(), "Create an arrow to another node");
            QCOMPARE(f.canvas.pendingLinkMode(), std::optional(PendingLinkMode::reference));
            click(&f.canvas, f.centreOf("b")); // the source itself: still pending
            QVERIFY(f.canvas.pendingLinkMode());
            click(&f.canvas, f.centreOf("f"));
            QVERIFY(!f.canvas.pendingLinkMode());
            // Finishing link mode moves the selection to the target node.
            QCOMPARE(f.controller().selectedNodeId(), std::optional<QString>("f"));
        }
        int arrows = 0;
        // Sums booleans: each matching reference arrow adds 1.
        for (const ZarnEdge& e : f.map().edges())
            arrows += e.isReference() && e.fromNodeId() == "b" && e.toNodeId() == "f";
        QCOMPARE(arrows, 1);
    }

    // r is a's parent, so making r a child of a would form a cycle: link mode ends with r still
    // without a parent; the free node f then becomes a's child.
    void reparentThroughLinkMode() {
        Fixture f;
        f.rightClick(f.centreOf("a"));
        choose(f.popup<QMenu>(), "Link another node to this one");
        click(&f.canvas, f.centreOf("r")); // the ancestor cannot go below it
        QVERIFY(!f.canvas.pendingLinkMode());
        QCOMPARE(f.map().findNode("r")->parentId(), std::nullopt);

        f.rightClick(f.centreOf("a"));
        choose(f.popup<QMenu>(), "Link another node to this one");
        click(&f.canvas, f.centreOf("f"));
        QCOMPARE(f.map().findNode("f")->parentId(), std::optional<QString>("a"));
    }

    void rightClickOnEmptyCanvasAddsThere() {
        Fixture f;
        // Nothing selected, so "Add child" has no parent to add to.
        f.controller().selectNode(std::nullopt);
        const qsizetype before = f.map().nodes().size();
        // Scene (-600, -600) is far from every node position in sampleMap, so the click lands on
        // empty canvas.
        f.rightClick(f.canvas.viewportPositionOfScene(QPointF(-600, -600)));
        QMenu* menu = f.popup<QMenu>();
        QVERIFY(menu);
        QVERIFY(!entry(menu, "Add child")->isEnabled());      // nothing selected
        QVERIFY(!entry(menu, "Add image node")->isEnabled()); // not wired by this host
        choose(menu, "Add independent node");
        QCOMPARE(f.map().nodes().size(), before + 1);
    }

    void timeBudgetIsWrittenIntoTheNotesAsOneUndoStep() {
        Fixture f;
        f.controller().updateNodeNotes("a", "Show the demo (2 mn)");
        // Counted after the notes are set, so only the dialog's own change is measured.
        const qsizetype steps = f.controller().undoHistoryOf("m").size();
        f.rightClick(f.centreOf("a"));
        choose(f.popup<QMenu>(), "Time budget");
        auto* dialog = f.popup<TimeBudgetDialog>();
        QCOMPARE(dialog->field()->text(), QStringLiteral("2")); // the budget already there
        QCOMPARE(dialog->unitLabel()->text(), QStringLiteral("min"));
        QVERIFY(dialog->unitLabel()->isVisible());
        dialog->field()->setText(QStringLiteral("5"));
        QTest::keyClick(dialog->field(), Qt::Key_Return);
        // The budget inside the notes is rewritten in place, from "(2 mn)" to "(5 min)", and the
        // rest of the text is kept.
        QCOMPARE(f.map().findNode("a")->notes(), std::optional<QString>("Show the demo (5 min)"));
        QCOMPARE(f.controller().undoHistoryOf("m").size(), steps + 1);

        // Not a duration: refused under the field, the dialog stays open, nothing changes.
        f.rightClick(f.centreOf("a"));
        choose(f.popup<QMenu>(), "Time budget");
        dialog = f.popup<TimeBudgetDialog>();
        QVERIFY(!dialog->errorLabel()->isVisible());
        dialog->field()->selectAll();
        QTest::keyClicks(dialog->field(), "abc");
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->errorLabel()->isVisible());
        QCOMPARE(dialog->errorLabel()->text(),
                 QStringLiteral("Not a duration: type minutes, such as 5 or 1.5."));
        // The error sits below the field, not over it.
        QVERIFY(dialog->errorLabel()->geometry().top() >= dialog->field()->geometry().bottom());
        QCOMPARE(f.map().findNode("a")->notes(), std::optional<QString>("Show the demo (5 min)"));
        // Typing again clears the message; a French budget is written the French way.
        const AppLocalizationsFr fr;
        QTest::keyClick(dialog->field(), Qt::Key_Backspace);
        QVERIFY(!dialog->errorLabel()->isVisible());
        QTest::keyClick(dialog->field(), Qt::Key_Escape);
        QTRY_VERIFY(!dialog->isVisible());
        f.canvas.setLocalizations(&fr);
        f.rightClick(f.centreOf("a"));
        choose(f.popup<QMenu>(), fr.stageTimeBudget());
        dialog = f.popup<TimeBudgetDialog>();
        QCOMPARE(dialog->unitLabel()->text(), QStringLiteral("mn"));
        dialog->field()->setText(QStringLiteral("1,5"));
        QTest::keyClick(dialog->field(), Qt::Key_Return);
        // "1,5" is read with a French decimal comma as 1.5 minutes and stored as "(90 s)";
        // reopening shows it back as "1,5".
        QCOMPARE(f.map().findNode("a")->notes(), std::optional<QString>("Show the demo (90 s)"));
        f.rightClick(f.centreOf("a"));
        choose(f.popup<QMenu>(), fr.stageTimeBudget());
        dialog = f.popup<TimeBudgetDialog>();
        QCOMPARE(dialog->field()->text(), QStringLiteral("1,5"));
        dialog->field()->setText(QStringLiteral("12"));
        QTest::keyClick(dialog->field(), Qt::Key_Return);
        QCOMPARE(f.map().findNode("a")->notes(), std::optional<QString>("Show the demo (12 mn)"));
        // Reset before fr goes out of scope, since the canvas holds its address.
        f.canvas.setLocalizations(nullptr);
    }

    void notesLinkAndColourDialogsReachTheController() {
        Fixture f;
        f.rightClick(f.centreOf("a"));
        choose(f.popup<QMenu>(), "Notes");
        auto* notes = f.popup<NodeNotesDialog>();
        QTest::keyClicks(notes->field(), "Slow down here");
        QTest::mouseClick(notes->saveButton(), Qt::LeftButton);
        QCOMPARE(f.map().findNode("a")->notes(), std::optional<QString>("Slow down here"));

        f.rightClick(f.centreOf("a"));
        choose(f.popup<QMenu>(), "Node link");
        auto* link = f.popup<NodeLinkDialog>();
        QTest::keyClicks(link->field(), "example.com/slides");
        QTest::keyClick(link->field(), Qt::Key_Return);
        // Kept as typed: no scheme is made up.
        QCOMPARE(f.map().findNode("a")->link(), std::optional<QString>("example.com/slides"));

        f.rightClick(f.centreOf("a"));
        choose(f.popup<QMenu>(), "Color");
        auto* sheet = f.popup<NodeColorSheet>();
        // Swatch 3 becomes colour index 3 on the node.
        QTest::mouseClick(sheet->swatches()[3], Qt::LeftButton);
        QCOMPARE(f.map().findNode("a")->colorIndex(), 3);
    }

    void aPictureThatDoesNotDecodeChangesNothing() {
        Fixture f;
        // Bytes that do not decode as a picture: one message, and the node keeps no image.
        f.dialogs.replyToOpen(
            OpenedFile{.name = "slides.png", .bytes = QByteArray("%PDF-1.4 not a picture")});
        f.rightClick(f.centreOf("a"));
        choose(f.popup<QMenu>(), "Add image");
        QTRY_COMPARE(f.messages, QStringList({"The picture could not be read."}));
        QVERIFY(!f.map().findNode("a")->hasImage());

        // PNG bytes under a .JPG name; the stored MIME type is image/jpeg, so it follows the file
        // name, and success adds no message.
        f.dialogs.replyToOpen(OpenedFile{.name = "PHOTO.JPG", .bytes = plainPng({2, 2}, Qt::blue)});
        f.rightClick(f.centreOf("a"));
        choose(f.popup<QMenu>(), "Add image");
        QTRY_VERIFY(f.map().findNode("a")->hasImage());
        QCOMPARE(f.map().findNode("a")->imageMimeType(), std::optional<QString>("image/jpeg"));
        QCOMPARE(f.messages.size(), 1);
    }

    // The label handle: drag bends the arrow at the view's scale, double-click edits its caption,
    // right-click deletes it.
    void labelHandleGestures() {
        Fixture f;
        // At scale 0.5 one viewport pixel is two scene units, so the 10 pixel drag below becomes a
        // control offset of 20.
        f.setView(0.5, QPointF(300, 300));
        EdgeLabelHandle* handle = f.canvas.menus()->labelHandle("e");
        QVERIFY(handle);
        QVERIFY(handle->isVisible());
        const QPoint at = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, at);
        QTest::mouseMove(handle, at + QPoint(10, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, at + QPoint(10, 0));
        QCOMPARE(f.edge("e")->controlOffsetX(), 20.0);

        // The handle is fetched again after each change, as handles follow the current edges; the
        // last check shows one going away after deletion.
        handle = f.canvas.menus()->labelHandle("e");
        QTest::mouseDClick(handle, Qt::LeftButton, {}, handle->rect().center());
        auto* dialog = f.popup<SingleLineTextDialog>();
        QCOMPARE(dialog->field()->text(), QStringLiteral("because"));
        dialog->field()->setText(QStringLiteral("therefore"));
        QTest::keyClick(dialog->field(), Qt::Key_Return);
        QCOMPARE(f.edge("e")->label(), QStringLiteral("therefore"));

        handle = f.canvas.menus()->labelHandle("e");
        // A context menu event sent straight to the handle, as a mouse right-click would produce,
        // at local (5, 5).
        QContextMenuEvent context(QContextMenuEvent::Mouse, QPoint(5, 5), handle->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(handle, &context);
        choose(f.popup<QMenu>(), "Delete");
        QVERIFY(!f.edge("e"));
        QTRY_VERIFY(!f.canvas.menus()->labelHandle("e"));
    }

    // Read-only: right-clicks on a node and on empty canvas open no menu and a double-click on a
    // label opens no dialog; the 50 ms waits give a non-blocking popup time to show. Labels still
    // get their handles.
    void readOnlyCanvasOffersNoMenusButKeepsLabels() {
        Fixture f(true);
        f.rightClick(f.centreOf("a"));
        f.rightClick(f.canvas.viewportPositionOfScene(QPointF(-600, -600)));
        QTest::qWait(50);
        QVERIFY(!f.canvas.window()->findChild<QMenu*>());
        EdgeLabelHandle* handle = f.canvas.menus()->labelHandle("e");
        QVERIFY(handle);
        QTest::mouseDClick(handle, Qt::LeftButton, {}, handle->rect().center());
        QTest::qWait(50);
        QVERIFY(!f.canvas.window()->findChild<QDialog*>());
    }

    void touchBarFollowsTouchSelection() {
        Fixture f;
        ManualClock clock;
        // The manual clock lets the bar's slide-in animation be advanced by hand.
        f.canvas.setClock(clock.source());
        TouchNodeActionBar* bar = f.canvas.menus()->touchBar();
        QVERIFY(!bar->isVisible());
        // Created once for the process and reused by every call of this case.
        static QPointingDevice* finger = QTest::createTouchDevice();
        auto touch = [&](QEvent::Type type, QPointF at) {
            // A mouse event whose source device is a touch device, the way touch input reaches the
            // canvas; the release carries no held buttons.
            QMouseEvent event(type, at, at, f.canvas.mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                              Qt::NoModifier, finger);
            QApplication::sendEvent(&f.canvas, &event);
        };
        touch(QEvent::MouseButtonPress, f.centreOf("b"));
        touch(QEvent::MouseButtonRelease, f.centreOf("b"));
        QCOMPARE(f.controller().selectedNodeId(), std::optional<QString>("b"));
        QVERIFY(bar->isRevealed());
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->buttons()[3]->toolTip(), QStringLiteral("Node image"));
        // 60 000 ms is well past the slide, then applyAnimationFrames applies the final frame.
        clock.advance(60'000); // its slide into place
        f.canvas.applyAnimationFrames();
        QCOMPARE(bar->geometry().bottom(), f.canvas.height() - 1); // 10 clear of the bottom, past the shadow

        // Its buttons act on the selected node: start an arrow, then touch the target.
        QTest::mouseClick(bar->buttons()[7], Qt::LeftButton);
        QCOMPARE(f.canvas.pendingLinkMode(), std::optional(PendingLinkMode::reference));

        // A mouse press hides it.
        press(&f.canvas, f.canvas.viewportPositionOfScene(QPointF(-600, -600)));
        QVERIFY(!bar->isRevealed());
    }
};

QTEST_MAIN(TestCanvasMenuActions)
#include "tst_canvas_menu_actions.moc"
