/*
 * Tests the editing controller's undo and redo through EditingControllerFixture, always starting
 * from the same four-node map. The cases cover the 100-step history cap, redo being cleared by a
 * new edit, and selection repair after an undo. They also cover drags collapsing into one step,
 * overlap resolution on free moves, smart layout during a drag, and switching automatic
 * arrangement on. Expected positions are not hard-coded: they come from running the same
 * LayoutUtils function on a copy of the map, so the tests check that the controller calls layout
 * at the right moment rather than what layout computes.
 */
#include "editing_controller_fixture.h"
#include "support/map_builder.h"
#include "utils/layout_utils.h"

#include <QTest>

namespace {

// Far apart, so nothing overlaps unless a test moves it there.
ZarnMap sampleMap() {
    // Root r at (0,0), a at (400,0) with its child c at (800,0), and b at (400,400) under r.
    return MapBuilder("m")
        .root("r", "Root", 0, 0)
        .child("a", "r", "A", 400, 0)
        .child("c", "a", "C", 800, 0)
        .child("b", "r", "B", 400, 400)
        .build();
}

// Packs both coordinates into one QPointF so a single QCOMPARE checks a position.
QPointF positionOf(const ZarnNode& node) {
    return QPointF(node.positionX(), node.positionY());
}

} // namespace

class TstControllerUndo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void historyIsLimitedAndRedoCleared();
    void undoRedoRestoreValuesAndSelection();
    void freeDragIsOneUndoStep_data();
    void freeDragIsOneUndoStep();
    void freeMoveOutsideDrag();
    void smartMoveDuringDrag();
    void switchingArrangementOn();
};

void TstControllerUndo::historyIsLimitedAndRedoCleared() {
    EditingControllerFixture f(sampleMap());
    // Edit i sets colour i, so the step recorded before edit i holds colour i-1; with steps for
    // edits 50..149 kept, the oldest kept one holds 49.
    for (int i = 0; i < 150; ++i)
        f.controller->setNodeColor("b", i);
    QCOMPARE(f.undoSteps(), 100);
    int undone = 0;
    while (f.controller->undo())
        ++undone;
    QCOMPARE(undone, 100);
    // The oldest 50 steps are gone: the colour stops at the 51st edit.
    QCOMPARE(f.node("b").colorIndex(), 49);
    QVERIFY(!f.controller->canUndo());
    QVERIFY(f.controller->canRedo());
    QCOMPARE(f.controller->redoHistoryOf("m").size(), 100);

    // Redo re-applies edit 50, giving colour 50; the edit after it must then empty the redo list.
    QVERIFY(f.controller->redo());
    QCOMPARE(f.node("b").colorIndex(), 50);
    f.controller->setNodeColor("b", 3);
    QVERIFY(!f.controller->canRedo());
    QVERIFY(!f.controller->redo());
}

void TstControllerUndo::undoRedoRestoreValuesAndSelection() {
    EditingControllerFixture f(sampleMap());
    const QByteArray original = f.content();
    f.controller->selectNode("b");
    const QString child = *f.controller->addChildToSelected();
    const QByteArray withChild = f.content();
    QCOMPARE(f.controller->selectedNodeId(), std::optional<QString>(child));

    // Clearing the spy isolates the undo's own notifications, which must be exactly one.
    f.changes->clear();
    QVERIFY(f.controller->undo());
    QCOMPARE(f.content(), original);
    QCOMPARE(f.changes->count(), 1);
    QVERIFY(f.controller->hasPendingAutoSave());
    // The selected node is gone with the undone step: the root is selected.
    QCOMPARE(f.controller->selectedNodeId(), std::optional<QString>("r"));

    QVERIFY(f.controller->redo());
    QCOMPARE(f.content(), withChild);
    // Undo keeps a selection that still exists after the step; "a" survives removing the added
    // child.
    f.controller->selectNode("a");
    QVERIFY(f.controller->undo());
    QCOMPARE(f.controller->selectedNodeId(), std::optional<QString>("a"));
    QVERIFY(f.controller->redo());
    // Only one step was ever recorded, so a second redo has nothing to apply.
    QVERIFY(!f.controller->redo());
}

// A step is recorded only when some move changed the node: a move onto its own place records
// nothing, while away and back records one even though it ends at the start.
void TstControllerUndo::freeDragIsOneUndoStep_data() {
    QTest::addColumn<QList<QPointF>>("moves");
    QTest::addColumn<int>("undoSteps");
    QTest::newRow("press and release") << QList<QPointF>{} << 0;
    QTest::newRow("moves onto its own place") << QList<QPointF>{{400, 400}} << 0;
    QTest::newRow("away and back") << QList<QPointF>{{410, 430}, {400, 400}} << 1;
    QTest::newRow("several moves") << QList<QPointF>{{410, 430}, {420, 460}, {430, 490}} << 1;
}

void TstControllerUndo::freeDragIsOneUndoStep() {
    QFETCH(QList<QPointF>, moves);
    QFETCH(int, undoSteps);
    // The colour change followed by an undo leaves one redo entry, and the flush settles its
    // pending save before the counters are cleared.
    EditingControllerFixture f(sampleMap(), false, true);
    const QByteArray before = f.content();
    f.controller->setNodeColor("r", 1); // a redo list to see emptied
    QVERIFY(f.controller->undo());
    waitFor(f.controller->flushPendingChanges());
    f.saves->clear();
    f.changes->clear();

    f.controller->beginNodeMove("b");
    f.controller->beginNodeMove("a"); // a second begin keeps the first snapshot
    for (const QPointF& to : moves)
        f.controller->moveNode("b", to.x(), to.y());
    // While dragging, nothing reaches the history, the autosave or the store.
    QCOMPARE(f.undoSteps(), 0);
    QVERIFY(!f.controller->hasPendingAutoSave());
    QCOMPARE(f.saves->count(), 0);
    const qsizetype changesDuringDrag = f.changes->count();
    f.controller->endNodeMove("b");
    QCOMPARE(f.changes->count() - changesDuringDrag, undoSteps); // the end of a drag notifies once

    QCOMPARE(f.undoSteps(), undoSteps);
    // A drag that records a step empties the redo list; an empty drag leaves it.
    QCOMPARE(f.controller->canRedo(), undoSteps == 0);
    QCOMPARE(f.saves->count(), undoSteps); // the end of a real drag saves at once
    if (!moves.isEmpty())
        QCOMPARE(positionOf(f.node("b")), moves.last());
    if (undoSteps) {
        QVERIFY(f.controller->undo());
        // The colour edit was undone, so undoing the drag returns to the very first content.
        QCOMPARE(f.content(), before);
    }
    // The drag is over: the next move records its own step.
    f.controller->moveNode("b", 0, 900);
    QCOMPARE(f.undoSteps(), 1);
}

// Moving a node onto its current position sends no change notification.
void TstControllerUndo::freeMoveOutsideDrag() {
    EditingControllerFixture f(sampleMap(), false, true);
    f.controller->moveNode("a", 400, 0);
    QCOMPARE(f.changes->count(), 0);

    // The branch moves along; b, under the moved a, is pushed away and a is not.
    f.controller->moveNode("a", 400, 380);
    QCOMPARE(positionOf(f.node("a")), QPointF(400, 380));
    // Moving a by (0,380) carries its child c by the same offset.
    QCOMPARE(positionOf(f.node("c")), QPointF(800, 380));
    const ZarnMap moved = MapBuilder("m")
                              .root("r", "Root", 0, 0)
                              .child("a", "r", "A", 400, 380)
                              .child("c", "a", "C", 800, 380)
                              .child("b", "r", "B", 400, 400)
                              .build();
    // a and c are passed as the moved set, so resolveOverlaps shifts only b, which matches where
    // the controller put b.
    const ZarnMap expected = LayoutUtils::resolveOverlaps(moved, {"a", "c"});
    QCOMPARE(positionOf(f.node("b")), positionOf(*expected.nodeById("b")));
    QVERIFY(positionOf(f.node("b")) != QPointF(400, 400));
    QCOMPARE(f.undoSteps(), 1);
    // A free move schedules an autosave rather than saving at once.
    QVERIFY(f.controller->hasPendingAutoSave());

    // During a drag overlaps are left until its end.
    EditingControllerFixture g(sampleMap(), false, true);
    g.controller->beginNodeMove("a");
    g.controller->moveNode("a", 400, 380);
    // Overlap resolution waits for endNodeMove, which then pushes b and records one step that undo
    // reverts, b included.
    QCOMPARE(positionOf(g.node("b")), QPointF(400, 400));
    g.controller->endNodeMove("a");
    QVERIFY(positionOf(g.node("b")) != QPointF(400, 400));
    QCOMPARE(positionOf(g.node("a")), QPointF(400, 380));
    QCOMPARE(g.undoSteps(), 1);
    QVERIFY(g.controller->undo());
    QCOMPARE(positionOf(g.node("b")), QPointF(400, 400));
}

void TstControllerUndo::smartMoveDuringDrag() {
    // With true passed here, each drag move is laid out as LayoutUtils::moveNodeInSmartLayout
    // gives from the map at the start, live during the drag.
    EditingControllerFixture f(sampleMap(), true);
    const ZarnMap start = f.map();
    f.controller->beginNodeMove("b");
    f.controller->moveNode("b", 380, -200);
    const ZarnMap expected = LayoutUtils::moveNodeInSmartLayout(start, "b", QPointF(380, -200));
    for (const ZarnNode& node : expected.nodes())
        QCOMPARE(positionOf(f.node(node.id())), positionOf(node));
    QCOMPARE(f.undoSteps(), 0);
    f.controller->endNodeMove("b");
    QCOMPARE(f.undoSteps(), 1);
    QVERIFY(f.controller->undo());
    // The single step taken at the drag's end restores b to its starting position.
    QCOMPARE(positionOf(f.node("b")), positionOf(*start.nodeById("b")));
}

void TstControllerUndo::switchingArrangementOn() {
    EditingControllerFixture f(sampleMap(), false);
    const ZarnMap before = f.map();
    waitFor(f.controller->setAutoArrangeNodes(true));
    const ZarnMap expected =
        LayoutUtils::arrangeHierarchically(LayoutUtils::reorderAllSiblingsByCurrentPosition(before));
    for (const ZarnNode& node : expected.nodes())
        QCOMPARE(positionOf(f.node(node.id())), positionOf(node));
    // The controller's content is compared with the map serialized with updatedAt cleared; the
    // switch must change it, and undo must return it byte for byte.
    QVERIFY(f.content() != before.copyWith({.updatedAt = QDateTime()}).toJsonBytes(false));
    QCOMPARE(f.changes->count(), 1);
    QCOMPARE(f.undoSteps(), 1);
    QVERIFY(f.controller->undo());
    QCOMPARE(f.content(), before.copyWith({.updatedAt = QDateTime()}).toJsonBytes(false));

    // With no map open the switch only notifies.
    EditingControllerFixture g(sampleMap(), false);
    // The id names no map, so the switch notifies once but stamps no map and records no history.
    g.controller->openMap("none");
    g.changes->clear();
    const QDateTime stamp = g.controller->library().first().updatedAt();
    waitFor(g.controller->setAutoArrangeNodes(true));
    QCOMPARE(g.changes->count(), 1);
    QCOMPARE(g.controller->library().first().updatedAt(), stamp);
    QVERIFY(g.controller->undoHistoryOf("m").isEmpty());
}

QTEST_GUILESS_MAIN(TstControllerUndo)
#include "tst_controller_undo.moc"
