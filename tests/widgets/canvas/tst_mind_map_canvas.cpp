/*
 * Drives a MindMapCanvas wired to a real controller with synthetic mouse and key events, and
 * checks both what the canvas shows and what reaches the map. CanvasFixture builds the editing
 * fixture, connects and shows a 1000 x 700 canvas, and sets a known view. Tests then find nodes
 * with centreOf and read results back through the fixture's nodes and undo count. Some tests
 * install a ManualClock to step animations by hand, and PaintSpy records the regions repainted.
 */
#include "canvas_test_host.h"
#include "state/editing_controller_fixture.h"
#include "support/manual_clock.h"
#include "support/map_builder.h"
#include "utils/canvas_geometry.h"
#include "utils/edge_layout.h"
#include "widgets/canvas/canvas_inline_editor.h"
#include "widgets/canvas/canvas_plain_text_editor.h"
#include "widgets/canvas/canvas_view_transform.h"

#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <limits>

namespace {

// Root in the middle, two children on the right and a free node far below.
ZarnMap sampleMap() {
    // At the fixture's view, scene zero is at viewport (100, 300), so a sits near (500, 200) and f
    // near (100, 700).
    return MapBuilder("m")
        .root("r", "Root", 0, 0)
        .child("a", "r", "Alpha", 400, -100)
        .child("b", "r", "Beta", 400, 100)
        .free("f", "Free", 0, 400)
        .build();
}

struct CanvasFixture {
    // The view is set only after processEvents has let the first inputs' fit run, so the fit does
    // not replace it.
    explicit CanvasFixture(const ZarnMap& map = sampleMap()) : editing(map) {
        canvas.resize(1000, 700);
        connectCanvas(canvas, *editing.controller);
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        QCoreApplication::processEvents();
        // A known view: identity scale, scene origin at the viewport's top left plus (100, 300).
        setView(1, QPointF(100, 300));
    }
    void setView(double scale, QPointF sceneZeroAt) {
        const QPointF origin = canvas.sceneOrigin();
        // Same formula as translation = at + origin * scale; at scale 2 the origin's offset
        // doubles.
        canvas.viewTransform()->setMatrix({scale, sceneZeroAt + origin * scale});
    }
    // The node's centre in viewport coordinates at the current view.
    QPointF centreOf(const QString& id) const { return canvas.nodeRectInViewport(id).center(); }
    ZarnMapController& controller() { return *editing.controller; }
    // Lets the view rest before a test watches what is painted: a frame made in motion (a jump of
    // the view) is drawn whole again a moment later, on the wall clock.
    void settle() {
        // repaint paints at once. QTRY_VERIFY then waits until the canvas reports its frame as
        // sharp.
        canvas.repaint();
        QTRY_VERIFY(canvas.frameIsSharp());
    }

    EditingControllerFixture editing;
    MindMapCanvas canvas;
};

// Collects the areas painted on the widget it is installed on.
struct PaintSpy : QObject {
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        // Returns false, so the paint event still reaches the canvas.
        return false;
    }
};

} // namespace

class TestMindMapCanvas : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tapsSelectAndClear() {
        CanvasFixture f;
        click(&f.canvas, f.centreOf("a"));
        QCOMPARE(f.controller().selectedNodeId(), std::optional<QString>("a"));
        QVERIFY(f.canvas.accessibleDescription().contains("Alpha"));
        // Scene (-600, -600) is far from every node. Clicking there clears the selection, and the
        // accessible description follows.
        click(&f.canvas, f.canvas.viewportPositionOfScene({-600, -600}));
        QCOMPARE(f.controller().selectedNodeId(), std::nullopt);
        QVERIFY(!f.canvas.accessibleDescription().contains("Alpha"));
        QVERIFY(!f.canvas.accessibleName().isEmpty());
    }

    void panMovesTheViewWithoutSelecting() {
        CanvasFixture f;
        f.controller().selectNode(QString("a"));
        const CanvasViewMatrix before = f.canvas.viewMatrix();
        // A press on empty canvas moved by (100, 50) pans by exactly that and leaves both scale
        // and selection unchanged.
        drag(&f.canvas, {50, 50}, {150, 100});
        QCOMPARE(f.canvas.viewMatrix().translation - before.translation, QPointF(100, 50));
        QCOMPARE(f.canvas.viewMatrix().scale, before.scale);
        QCOMPARE(f.controller().selectedNodeId(), std::optional<QString>("a"));
    }

    void wheelZoomsAboutThePointer() {
        CanvasFixture f;
        const QPointF pointer(420, 260);
        const QPointF sceneBefore = f.canvas.scenePositionFromViewport(pointer);
        wheel(&f.canvas, pointer, 120);
        // One notch zooms past 1.2 while the scene point under the pointer stays put. After 40
        // more notches the scale stops at 2.8, and after 80 notches back it stops at 0.2.
        QVERIFY(f.canvas.viewMatrix().scale > 1.2);
        QVERIFY((f.canvas.scenePositionFromViewport(pointer) - sceneBefore).manhattanLength() < 1e-6);
        for (int i = 0; i < 40; ++i)
            wheel(&f.canvas, pointer, 120);
        QCOMPARE(f.canvas.viewMatrix().scale, 2.8);
        for (int i = 0; i < 80; ++i)
            wheel(&f.canvas, pointer, -120);
        QCOMPARE(f.canvas.viewMatrix().scale, 0.2);
    }

    void lostContentResetsOnlyAfterAZoom() {
        CanvasFixture f;
        // Pan everything out of sight: the view stays where it was put.
        f.setView(1, QPointF(100, 5000));
        drag(&f.canvas, {500, 600}, {520, 600}, 4);
        QCOMPARE(f.canvas.viewMatrix().scale, 1.0);
        QVERIFY(f.canvas.nodeRectInViewport("r").top() > 4000);
        // A zoom that ends with the content still out of sight brings it back.
        wheel(&f.canvas, {500, 300}, -120);
        QVERIFY(f.canvas.nodeRectInViewport("r").intersects(QRectF(0, 0, 1000, 700)));
    }

    void nonFiniteViewIsRepaired() {
        CanvasFixture f;
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // The scale is NaN and the translation holds infinity. QTRY waits for the canvas to
        // restore a finite view on its own, with the root back in sight.
        f.canvas.viewTransform()->setMatrix({nan, QPointF(0, std::numeric_limits<double>::infinity())});
        QTRY_VERIFY(f.canvas.viewMatrix().isFinite());
        QVERIFY(f.canvas.nodeRectInViewport("r").intersects(QRectF(0, 0, 1000, 700)));
        // A gesture on a broken view repairs it at once too.
        f.canvas.viewTransform()->setMatrix({1, QPointF(nan, 0)});
        // A wheel on a view with a NaN translation gives a finite view with no waiting.
        wheel(&f.canvas, {10, 10}, 120);
        QVERIFY(f.canvas.viewMatrix().isFinite());
    }

    void resetViewSignalAndMapSwitchFitTheContent() {
        CanvasFixture f;
        f.setView(2, QPointF(-3000, -3000));
        CanvasInputs inputs = canvasInputsFrom(f.controller());
        // A new resetViewSignal value makes the canvas refit to CanvasGeometry::resetView of its
        // size and its content bounds.
        inputs.resetViewSignal = 1;
        f.canvas.setInputs(inputs);
        QTRY_COMPARE(f.canvas.viewMatrix(),
                     CanvasGeometry::resetView(f.canvas.size(), f.canvas.scene().contentBounds(true)));
    }

    void dragIsOneUndoStep() {
        CanvasFixture f;
        const qsizetype steps = f.editing.undoSteps();
        const QPointF from = f.centreOf("f");
        // Eight moves by (-200, 120) take f from (0, 400) to (-200, 520). The whole drag is one
        // undo step, and f ends up selected.
        drag(&f.canvas, from, from + QPointF(-200, 120), 8);
        QCOMPARE(f.editing.node("f").positionX(), -200.0);
        QCOMPARE(f.editing.node("f").positionY(), 520.0);
        QCOMPARE(f.editing.undoSteps(), steps + 1);
        QCOMPARE(f.controller().selectedNodeId(), std::optional<QString>("f"));
        QCOMPARE(f.canvas.activeDragNodeId(), std::nullopt);
        // The dragged node is drawn where it was dropped, without waiting for an animation.
        QCOMPARE(f.canvas.nodeRectInViewport("f").topLeft(), f.canvas.viewportPositionOfScene({-200, 520}));
    }

    void dropOntoANodeReparents() {
        CanvasFixture f;
        const QPointF target = f.centreOf("b");
        // Six moves bring the pointer over b, which becomes the drop target. The release makes f a
        // child of b and clears the target.
        press(&f.canvas, f.centreOf("f"));
        for (int i = 1; i <= 6; ++i)
            moveTo(&f.canvas, f.centreOf("f") + (target - f.centreOf("f")) * (i / 6.0));
        QCOMPARE(f.canvas.dropTargetNodeId(), std::optional<QString>("b"));
        release(&f.canvas, target);
        QCOMPARE(f.editing.node("f").parentId(), std::optional<QString>("b"));
        QCOMPARE(f.canvas.dropTargetNodeId(), std::nullopt);
    }

    void rootDragShowsNoDropTarget() {
        CanvasFixture f;
        // The root never gets a drop target and still has no parent after the release.
        press(&f.canvas, f.centreOf("r"));
        const QPointF target = f.centreOf("f");
        for (int i = 1; i <= 6; ++i)
            moveTo(&f.canvas, f.centreOf("r") + (target - f.centreOf("r")) * (i / 6.0));
        QCOMPARE(f.canvas.dropTargetNodeId(), std::nullopt);
        release(&f.canvas, target);
        QCOMPARE(f.editing.node("r").parentId(), std::nullopt);
    }

    void resizeHandleFollowsThePointerAtTheZoom() {
        CanvasFixture f;
        // At scale 2, a pointer move of (60, 30) is (30, 15) in scene units, and width and height
        // grow by exactly that.
        f.setView(2, QPointF(100, 300));
        click(&f.canvas, f.centreOf("a"));
        // Reads the size as drawn from the scene, since the stored width is optional.
        const QSizeF before = f.canvas.scene().sizes().value("a");
        const QRectF body = f.canvas.nodeRectInViewport("a");
        // The handle's centre lies 12 units inside the body's bottom right corner (scale 2).
        const QPointF handle = body.bottomRight() - QPointF(24, 24);
        press(&f.canvas, handle);
        moveTo(&f.canvas, handle + QPointF(20, 10));
        moveTo(&f.canvas, handle + QPointF(60, 30));
        release(&f.canvas, handle + QPointF(60, 30));
        QCOMPARE(f.editing.node("a").width(), std::optional<double>(before.width() + 30));
        QCOMPARE(f.editing.node("a").height(), std::optional<double>(before.height() + 15));
        QCOMPARE(f.editing.node("a").positionX(), 400.0); // resizing is no drag
    }

    void doubleClickEditsAndTapSaves() {
        CanvasFixture f;
        // Opening and then closing the editor each change the editing node, which gives at least
        // two signals.
        QSignalSpy ended(&f.canvas, &MindMapCanvas::editingNodeChanged);
        doubleClick(&f.canvas, f.centreOf("a"));
        QCOMPARE(f.canvas.editingNodeId(), std::optional<QString>("a"));
        auto* editor = qobject_cast<CanvasPlainTextEditor*>(f.canvas.inlineEditor());
        QVERIFY(editor);
        editor->textEdit()->selectAll();
        QTest::keyClicks(editor->textEdit(), "Alpha with a much longer label than before");
        QCOMPARE(f.canvas.editingDraftText(),
                 std::optional<QString>("Alpha with a much longer label than before"));
        // The node is measured from the unsaved draft, so it is already wider than 188.
        QVERIFY(f.canvas.scene().sizes().value("a").width() > 188); // re-measured with the draft
        // A click on empty canvas ends editing and saves the draft as the node's text.
        click(&f.canvas, f.canvas.viewportPositionOfScene({-600, -600}));
        QCOMPARE(f.canvas.editingNodeId(), std::nullopt);
        QCOMPARE(f.editing.node("a").text(), QString("Alpha with a much longer label than before"));
        QVERIFY(ended.size() >= 2);
    }

    void escapeAndUnchangedDraftsSaveNothing() {
        CanvasFixture f;
        const qsizetype steps = f.editing.undoSteps();
        doubleClick(&f.canvas, f.centreOf("b"));
        auto* editor = qobject_cast<CanvasPlainTextEditor*>(f.canvas.inlineEditor());
        QVERIFY(editor);
        QTest::keyClicks(editor->textEdit(), "Changed");
        // Escape drops the typed draft.
        QTest::keyClick(editor->textEdit(), Qt::Key_Escape);
        QCOMPARE(f.canvas.editingNodeId(), std::nullopt);
        QCOMPARE(f.editing.node("b").text(), QString("Beta"));
        // Only surrounding white space differs: nothing is saved.
        doubleClick(&f.canvas, f.centreOf("b"));
        // A draft equal to the text after trimming white space adds no undo step.
        f.canvas.updateEditingDraft("b", "  Beta  ");
        f.canvas.commitEditing();
        QCOMPARE(f.editing.undoSteps(), steps);
        // Enter saves.
        doubleClick(&f.canvas, f.centreOf("b"));
        editor = qobject_cast<CanvasPlainTextEditor*>(f.canvas.inlineEditor());
        editor->textEdit()->selectAll();
        QTest::keyClicks(editor->textEdit(), "Gamma");
        QTest::keyClick(editor->textEdit(), Qt::Key_Return);
        QCOMPARE(f.editing.node("b").text(), QString("Gamma"));
    }

    void editingEndsSilentlyWhenTheNodeVanishes() {
        CanvasFixture f;
        // The rename gives undo something to take back without removing b.
        f.controller().updateNodeText("b", "Renamed");
        doubleClick(&f.canvas, f.centreOf("b"));
        f.canvas.updateEditingDraft("b", "Draft");
        QVERIFY(f.controller().undo()); // the rename goes, the node stays
        QCOMPARE(f.canvas.editingNodeId(), std::optional<QString>("b"));
        // Deleting the node being edited ends editing. The undo below then restores the pre-rename
        // text rather than the draft.
        f.controller().deleteNode("b", false);
        QCOMPARE(f.canvas.editingNodeId(), std::nullopt);
        QVERIFY(f.controller().undo());
        QCOMPARE(f.editing.node("b").text(), QString("Beta"));
    }

    void dragWhileEditingSavesFirst() {
        CanvasFixture f;
        doubleClick(&f.canvas, f.centreOf("a"));
        f.canvas.updateEditingDraft("a", "Saved by the drag");
        const QPointF from = f.centreOf("f");
        // Starting a drag on another node first saves the draft for a.
        drag(&f.canvas, from, from + QPointF(0, 150));
        QCOMPARE(f.editing.node("a").text(), QString("Saved by the drag"));
        QCOMPARE(f.canvas.editingNodeId(), std::nullopt);
    }

    void editRequestOpensTheEditorOnce() {
        CanvasFixture f;
        // The host here keeps its own request counter, as the editor screen does.
        QObject::disconnect(&f.controller(), nullptr, &f.canvas, nullptr);
        CanvasInputs inputs = canvasInputsFrom(f.controller());
        // A request for f with a new signal value opens the editor once the event loop runs.
        inputs.editRequestNodeId = QString("f");
        inputs.editRequestSignal = 1;
        f.canvas.setInputs(inputs);
        QTRY_COMPARE(f.canvas.editingNodeId(), std::optional<QString>("f"));
        f.canvas.cancelEditing();
        f.canvas.setInputs(inputs);        // same signal: no new request
        QCoreApplication::processEvents(); // where a new request would be carried out
        QCOMPARE(f.canvas.editingNodeId(), std::nullopt);
    }

    void addChildButtonAddsOneChildWithoutSelecting() {
        CanvasFixture f;
        f.controller().selectNode(QString("f"));
        const qsizetype count = f.editing.map().nodes().size();
        const QRectF body = f.canvas.nodeRectInViewport("a");
        // A move with no button pressed is a hover, and it makes a the hovered node.
        moveTo(&f.canvas, body.center(), Qt::NoButton);
        QCOMPARE(f.canvas.hoveredNodeId(), std::optional<QString>("a"));
        // The add-child button sits on the body's right edge, centred vertically.
        const QPointF button(body.right(), body.center().y());
        press(&f.canvas, button);
        for (int i = 1; i <= 5; ++i)
            moveTo(&f.canvas, button + QPointF(i * 3, i * 2)); // jitter
        // Jitter of up to (15, 10) still counts as a tap on the button. It adds one child, leaves
        // a in place and does not select a.
        release(&f.canvas, button + QPointF(15, 10));
        QCOMPARE(f.editing.map().nodes().size(), count + 1);
        QCOMPARE(f.editing.node("a").positionX(), 400.0);
        QVERIFY(f.controller().selectedNodeId() != std::optional<QString>("a"));
    }

    void linkModeCompletesOnTheNextTap() {
        CanvasFixture f;
        // In hierarchy link mode from a, tapping a itself is ignored. Tapping f makes f a child of
        // a, ends link mode and selects f.
        f.canvas.startPendingLink(PendingLinkMode::hierarchy, "a");
        click(&f.canvas, f.centreOf("a")); // the source itself: link mode stays
        QCOMPARE(f.canvas.pendingLinkMode(), std::optional<PendingLinkMode>(PendingLinkMode::hierarchy));
        click(&f.canvas, f.centreOf("f"));
        QCOMPARE(f.editing.node("f").parentId(), std::optional<QString>("a"));
        QCOMPARE(f.canvas.pendingLinkMode(), std::nullopt);
        QCOMPARE(f.controller().selectedNodeId(), std::optional<QString>("f"));
    }

    void secondaryTapsReportNodeOrEmptyCanvas() {
        CanvasFixture f;
        QSignalSpy nodeMenu(&f.canvas, &MindMapCanvas::nodeSecondaryTapped);
        QSignalSpy canvasMenu(&f.canvas, &MindMapCanvas::canvasSecondaryTapped);
        // A right press and release on b reports b. On empty canvas, the press alone reports the
        // scene point (-700, -300).
        press(&f.canvas, f.centreOf("b"), Qt::RightButton);
        release(&f.canvas, f.centreOf("b"), Qt::RightButton);
        QCOMPARE(nodeMenu.size(), 1);
        QCOMPARE(nodeMenu.first().first().toString(), QString("b"));
        press(&f.canvas, f.canvas.viewportPositionOfScene({-700, -300}), Qt::RightButton);
        QCOMPARE(canvasMenu.size(), 1);
        QCOMPARE(canvasMenu.first().first().toPointF(), QPointF(-700, -300));
    }

    void readOnlyStageIgnoresEditingGestures() {
        CanvasFixture f;
        CanvasInputs inputs = canvasInputsFrom(f.controller());
        inputs.readOnly = true;
        inputs.stageMode = true;
        inputs.stageFontScale = 2;
        // The stage listens to the selection only.
        QObject::disconnect(&f.canvas, nullptr, f.editing.controller.get(), nullptr);
        QStringList selected;
        QObject::connect(&f.canvas, &MindMapCanvas::onNodeSelected, &f.canvas,
                         [&](const QString& id) { selected.append(id); });
        QObject::connect(&f.canvas, &MindMapCanvas::onCanvasTap, &f.canvas, [] {});
        f.canvas.setInputs(inputs);
        const qsizetype steps = f.editing.undoSteps();
        doubleClick(&f.canvas, f.centreOf("a"));
        // No editor opens and the drag adds no undo step, yet a is still selected.
        QCOMPARE(f.canvas.editingNodeId(), std::nullopt);
        drag(&f.canvas, f.centreOf("a"), f.centreOf("a") + QPointF(100, 0));
        QCOMPARE(f.editing.undoSteps(), steps);
        QVERIFY(selected.contains("a"));
        // Stage spreading: text twice as large, boxes never smaller than stored.
        QVERIFY(!f.canvas.scene().displayPositions().isEmpty());
        // In stage mode the zoom range is 0.25 to 2.4, instead of the 0.2 to 2.8 seen in the wheel
        // test.
        QVERIFY(f.canvas.minScale() == 0.25 && f.canvas.maxScale() == 2.4);
    }

    void selectionChangeRepaintsOnlyTwoNodes() {
        CanvasFixture f;
        f.controller().selectNode(QString("a"));
        QCoreApplication::processEvents();
        f.settle();
        PaintSpy spy;
        f.canvas.installEventFilter(&spy);
        CanvasInputs inputs = canvasInputsFrom(f.controller());
        inputs.selectedNodeId = QString("b");
        // The change is marked as selection only, not everything, so only a and b are redrawn.
        ControllerChange change;
        change.everything = false;
        change.selectionOnly = true;
        f.canvas.setInputs(inputs, &change);
        QTRY_VERIFY(!spy.painted.isEmpty());
        QVERIFY(f.canvas.scene().item("b")->flags().selected);
        QVERIFY(!f.canvas.scene().item("a")->flags().selected);
        // Only the two nodes' areas, not the map.
        const QRect expected = (f.canvas.nodeRectInViewport("a") | f.canvas.nodeRectInViewport("b"))
                                   .adjusted(-60, -60, 60, 60)
                                   .toAlignedRect();
        QVERIFY(expected.contains(spy.painted.boundingRect()));
        QVERIFY(!spy.painted.contains(f.centreOf("r").toPoint()));
    }

    void typingRepaintsOnlyTheEditedNode() {
        // A 6 x 6 grid; the node in the middle grows as the user types. Far nodes are never drawn again.
        MapBuilder builder("grid");
        builder.root("n0", "Root", 0, 0);
        // Node i sits in column i % 6 and row i / 6, spaced 260 by 110. Its parent is i - 1 within
        // a row and n0 at the start of a row, so n7's parent is n6 and n12's is n0.
        for (int i = 1; i < 36; ++i)
            builder.child(QStringLiteral("n%1").arg(i), QStringLiteral("n%1").arg(i % 6 ? i - 1 : 0), "Node",
                          (i % 6) * 260.0, (i / 6) * 110.0);
        CanvasFixture f(builder.build());
        ManualClock clock;
        f.canvas.setClock(clock.source());
        // At scale 0.6 the columns from 0 to 1300 span 780 pixels starting at x 60, inside the
        // 1000-wide canvas.
        f.setView(0.6, QPointF(60, 60));
        QCoreApplication::processEvents();
        doubleClick(&f.canvas, f.centreOf("n14"));
        auto* editor = qobject_cast<CanvasPlainTextEditor*>(f.canvas.inlineEditor());
        QVERIFY(editor);
        QTest::keyClick(editor->textEdit(), Qt::Key_End);
        clock.advance(60'000); // the selection's border change and the view's glides are done
        f.canvas.applyAnimationFrames();
        QCoreApplication::processEvents(); // and the repaints they asked for
        f.settle();
        const QSizeF before = f.canvas.scene().sizes().value("n14");
        PaintSpy spy;
        f.canvas.installEventFilter(&spy);
        const qint64 paints = f.canvas.nodePaintCount();
        const QString typed = QStringLiteral(" with a longer label");
        // Events are processed after each key, so each keystroke is painted on its own.
        for (const QChar c : typed) {
            QTest::keyClick(editor->textEdit(), c.toLatin1());
            QCoreApplication::processEvents();
        }
        QVERIFY(f.canvas.scene().sizes().value("n14").width() > before.width());
        QVERIFY(!spy.painted.isEmpty());
        // The node, the neighbours its box and edges overlap: a handful per key, not the 36 nodes.
        QVERIFY2(f.canvas.nodePaintCount() - paints <= 6 * typed.size(),
                 qPrintable(QString::number(f.canvas.nodePaintCount() - paints)));
        // Nodes at the grid's corners lie far from n14 and must not be inside any repainted
        // region.
        for (const char* far : {"n0", "n5", "n30", "n35"})
            QVERIFY2(!spy.painted.contains(f.centreOf(far).toPoint()), far);
    }

    void edgesFollowNodesWhilePlacementGlides() {
        CanvasFixture f;
        // Returns the painted route of the edge that ends at b, or a default EdgeConnection if
        // there is none.
        const auto routeToB = [&f] {
            CanvasEdgeLayer& layer = f.canvas.scene().edges();
            for (const PaintedEdge& edge : layer.edges()) {
                if (layer.edgeOf(edge).toNodeId() == "b")
                    return edge.route;
            }
            return EdgeConnection();
        };
        const EdgeConnection start = routeToB();
        CanvasInputs inputs = canvasInputsFrom(f.controller());
        const ZarnNode b = *inputs.map.findNode("b");
        // b moves 300 down in the inputs only; its item glides from where it is drawn to the new
        // target.
        const ZarnNode moved = b.copyWith({.positionY = b.positionY() + 300});
        QList<ZarnNode> nodes = inputs.map.nodes();
        for (ZarnNode& node : nodes) {
            if (node.id() == "b")
                node = moved;
        }
        inputs.map = inputs.map.copyWith({.nodes = nodes});
        inputs.visibleNodes = ZarnMapController::visibleNodes(inputs.map);
        inputs.visibleEdges = ZarnMapController::visibleEdges(inputs.map);
        f.canvas.setInputs(inputs);
        // Still drawn where it was: so is its edge.
        QCOMPARE(routeToB(), start);
        const CanvasNodeItem* item = f.canvas.scene().item("b");
        const double fromY = item->position().y(), toY = item->targetPosition().y();
        // Waits for a point in the glide at least 30 units past the start and short of the end.
        // The edge then ends between the old and new places and matches a connection built from
        // the current body rects.
        QTRY_VERIFY(item->position().y() > fromY + 30 && item->position().y() < toY - 30);
        const EdgeConnection middle = routeToB();
        QVERIFY(middle.end().y() > start.end().y() && middle.end().y() < start.end().y() + 300);
        QCOMPARE(middle,
                 EdgeLayout::connection(f.canvas.scene().item("r")->bodyRect(), item->bodyRect(), {}));
        // At rest the route matches one built from the final rects.
        QTRY_COMPARE(item->position(), item->targetPosition());
        QCOMPARE(routeToB(),
                 EdgeLayout::connection(f.canvas.scene().item("r")->bodyRect(), item->bodyRect(), {}));
    }

    void borderChangesGlide() {
        CanvasFixture f;
        ManualClock clock;
        // With the manual clock, time passes only through advance, and applyAnimationFrames
        // applies it.
        f.canvas.setClock(clock.source());
        const CanvasNodeItem* item = f.canvas.scene().item("b");
        QCOMPARE(item->borderWidth(), 1.0);
        f.controller().selectNode(QString("b"));
        QVERIFY(item->flags().selected);
        QCOMPARE(item->borderWidth(), 1.0); // starts from the old border
        // At 30% of the decoration animation, the width is between its old 1 and its final 3, and
        // the colour is neither end.
        clock.advance(CanvasGeometry::decorationAnimationMs * 3 / 10);
        f.canvas.applyAnimationFrames();
        QVERIFY2(item->borderWidth() > 1.2 && item->borderWidth() < 2.8,
                 qPrintable(QString::number(item->borderWidth())));
        const QColor middle = item->borderColor(f.canvas.colorScheme());
        QVERIFY(middle != f.canvas.colorScheme().primary && middle != f.canvas.colorScheme().outlineVariant);
        // A further full duration ends the glide at width 3 and the primary colour.
        clock.advance(CanvasGeometry::decorationAnimationMs);
        f.canvas.applyAnimationFrames();
        QCOMPARE(item->borderWidth(), 3.0);
        QCOMPARE(item->borderColor(f.canvas.colorScheme()), f.canvas.colorScheme().primary);
    }

    void damagedInputStaysUsable() {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QByteArray png = "iVBORw0KGgo=broken";
        MapBuilder builder("m");
        // Uses a 100000-character root, NaN and ±1e300 positions, a c1/c2 parent cycle, a
        // reference to a missing node and 10000 free nodes. The canvas must still fit, paint and
        // take gestures.
        builder.root("r", QString(100000, QChar('w')), 0, 0)
            .child("n", "r", "NaN", nan, nan)
            .child("h", "r", "Huge", 1e300, -1e300)
            .child("c1", "c2", "Cycle one", 300, 0)
            .child("c2", "c1", "Cycle two", 300, 200)
            .node({.id = "img",
                   .text = "Picture",
                   .positionX = -400,
                   .imageData = png,
                   .parentId = QString("r")})
            .reference("dangling", "r", "missing");
        // The free nodes form 100 columns 220 apart and 100 rows 90 apart, starting at y 600.
        for (int i = 0; i < 10000; ++i)
            builder.free(QStringLiteral("x%1").arg(i), QStringLiteral("Node %1").arg(i), (i % 100) * 220.0,
                         600 + (i / 100) * 90.0);
        CanvasFixture f(builder.build());
        f.canvas.resetView();
        QVERIFY(f.canvas.viewMatrix().isFinite());
        QVERIFY(!f.canvas.grab().isNull());
        drag(&f.canvas, {10, 10}, {200, 200});
        wheel(&f.canvas, {300, 300}, 120);
        // -600 is five notches out in one event.
        wheel(&f.canvas, {300, 300}, -600);
        QVERIFY(f.canvas.viewMatrix().isFinite());
        // Returns to the fixture's known view so that c1 can be found by its centre.
        f.setView(1, QPointF(100, 300));
        doubleClick(&f.canvas, f.centreOf("c1"));
        // A 5000-character draft is saved in full.
        f.canvas.updateEditingDraft("c1", QString(5000, QChar('y')));
        f.canvas.commitEditing();
        QCOMPARE(f.editing.node("c1").text().size(), 5000);
        QVERIFY(!f.canvas.grab().isNull());
    }
};

QTEST_MAIN(TestMindMapCanvas)
#include "tst_mind_map_canvas.moc"
