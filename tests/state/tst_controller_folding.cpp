/*
 * Tests folding of branches through the controller: toggling a node's fold, unfolding all, and
 * revealing a hidden node. It also checks how the selection, undo history, change notifications,
 * automatic arrangement and saving treat folded nodes. Most tests open the branchy map in an
 * EditingControllerFixture, some with folds already set by withFolds, and read the result back
 * through the controller's visibleNodes and the map_tree helpers. A data-driven test checks that
 * undo and redo never leave the selection on a node hidden under a fold.
 */
#include "editing_controller_fixture.h"
#include "services/formats/map_fragment.h"
#include "state/map_tree.h"
#include "support/map_builder.h"

#include <QTest>

namespace {

// r with children a (children a1, a2, a3; a1 has a11) and b below it.
ZarnMap branchyMap() {
    return MapBuilder("m")
        .root("r", "Root", 0, 0)
        .child("a", "r", "A", 300, 0)
        .child("b", "r", "B", 300, 400)
        .child("a1", "a", "A1", 600, -100)
        .child("a2", "a", "A2", 600, 0)
        .child("a3", "a", "A3", 600, 100)
        .child("a11", "a1", "A11", 900, -100)
        .build();
}

// The map with the given nodes folded, as a file from another program would carry them.
ZarnMap withFolds(const ZarnMap& map, const QStringList& ids) {
    // Works on a copy of the node list; ids that are not in the map are ignored.
    QList<ZarnNode> nodes = map.nodes();
    for (ZarnNode& node : nodes) {
        if (ids.contains(node.id()))
            node = map_tree::withCollapsed(node, true);
    }
    return map.copyWith({.nodes = nodes});
}

QStringList visibleIds(const ZarnMap& map) {
    QStringList ids;
    // The ids keep the order visibleNodes returns, which the expected lists rely on.
    for (const ZarnNode& node : ZarnMapController::visibleNodes(map))
        ids << node.id();
    return ids;
}

} // namespace

class TestControllerFolding : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void foldingIsOneUndoStepAndHidesTheBranch() {
        EditingControllerFixture f(branchyMap());
        f.controller->toggleCollapsed(QStringLiteral("a"));
        QVERIFY(f.node(QStringLiteral("a")).isCollapsed());
        // Folding a hides a1, a2, a3 and a11, leaving r, a and b.
        QCOMPARE(visibleIds(f.map()), QStringList({"r", "a", "b"}));
        QCOMPARE(f.undoSteps(), 1);
        // One toggle gives one undo step and one notification.
        QCOMPARE(f.changes->count(), 1);

        f.controller->toggleCollapsed(QStringLiteral("a"));
        QVERIFY(!f.node(QStringLiteral("a")).isCollapsed());
        // All seven nodes show again.
        QCOMPARE(visibleIds(f.map()).size(), 7);
        QCOMPARE(f.undoSteps(), 2);

        // Undo walks back newest first: the first undo restores the fold and the second removes
        // it.
        QVERIFY(f.controller->undo());
        QVERIFY(f.node(QStringLiteral("a")).isCollapsed());
        QVERIFY(f.controller->undo());
        QVERIFY(!f.node(QStringLiteral("a")).isCollapsed());
    }

    void refusedToggles() {
        EditingControllerFixture f(branchyMap());
        // b is a leaf and "missing" does not exist, so both toggles are refused without an undo
        // step or a notification.
        for (const QString& id : {QStringLiteral("b"), QStringLiteral("missing")})
            f.controller->toggleCollapsed(id);
        QCOMPARE(f.undoSteps(), 0);
        QCOMPARE(f.changes->count(), 0);
        f.controller->unfoldAll(); // nothing folded
        QCOMPARE(f.changes->count(), 0);
    }

    void foldingAwayTheSelectionSelectsTheFoldedNode() {
        EditingControllerFixture f(branchyMap());
        f.controller->selectNode(QStringLiteral("a11"));
        f.controller->toggleCollapsed(QStringLiteral("a"));
        // a11 would be hidden under a, so the selection moves up to a.
        QCOMPARE(f.controller->selectedNodeId(), QStringLiteral("a"));
        f.controller->selectNode(QStringLiteral("b"));
        f.controller->toggleCollapsed(QStringLiteral("a"));
        // With the selection outside the branch, folding leaves it where it is.
        QCOMPARE(f.controller->selectedNodeId(), QStringLiteral("b"));
    }

    // Undo and redo may bring a fold back over the selection: it moves to the fold that is shown.
    void theSelectionNeverRestsOnAHiddenNode_data() {
        QTest::addColumn<QStringList>("folds");
        QTest::addColumn<int>("scenario");
        QTest::addColumn<QString>("expected");
        // Scenario 0 unfolds everything, selects a11 and undoes. The restored fold on a covers
        // a11, so the selection moves to a.
        QTest::newRow("fold undone back") << QStringList{"a"} << 0 << "a";
        // With a and a1 both folded, the selection goes to a, the outermost fold, because a1 is
        // itself hidden.
        QTest::newRow("nested folds undone back") << QStringList{"a", "a1"} << 0 << "a";
        // Scenario 1 starts unfolded; redoing the fold on a hides the selected a11.
        QTest::newRow("unfold redone back") << QStringList() << 1 << "a";
        // Scenario 2 deletes the folded a1 alone, so a11 shows; undo brings a1 and its fold back
        // over a11, and the selection moves to a1.
        QTest::newRow("delete undone under a fold") << QStringList{"a1"} << 2 << "a1";
    }

    void theSelectionNeverRestsOnAHiddenNode() {
        QFETCH(QStringList, folds);
        QFETCH(int, scenario);
        QFETCH(QString, expected);
        EditingControllerFixture f(withFolds(branchyMap(), folds));
        ZarnMapController& c = *f.controller;
        switch (scenario) {
        case 0: // the folds open, then the opening is undone
            c.unfoldAll();
            c.selectNode(QStringLiteral("a11"));
            QVERIFY(c.undo());
            break;
        case 1: // a fold, undone, then redone
            c.toggleCollapsed(QStringLiteral("a"));
            QVERIFY(c.undo());
            c.selectNode(QStringLiteral("a11"));
            QVERIFY(c.redo());
            break;
        case 2: // the folded node deleted alone (its child shows), then the deletion undone
            c.deleteNode(QStringLiteral("a1"), /*keepChildren=*/true);
            c.selectNode(QStringLiteral("a11"));
            QVERIFY(c.undo());
            break;
        }
        QCOMPARE(c.selectedNodeId(), expected);
        // The expected node must also be in sight, not merely selected.
        QVERIFY(visibleIds(f.map()).contains(expected));
    }

    void unfoldAllOpensEveryFoldInOneStep() {
        EditingControllerFixture f(withFolds(branchyMap(), {"a", "a1"}));
        f.controller->unfoldAll();
        QVERIFY(!f.node(QStringLiteral("a")).isCollapsed());
        QVERIFY(!f.node(QStringLiteral("a1")).isCollapsed());
        // Both folds open in a single undo step.
        QCOMPARE(f.undoSteps(), 1);
    }

    void revealOpensOnlyTheFoldsAboveTheNode() {
        EditingControllerFixture f(withFolds(branchyMap(), {"a", "a1", "b"}));
        // Only the folds above a11 (a and a1) open; b's fold stays. Opening and selecting count as
        // one undo step and one notification.
        f.controller->revealNode(QStringLiteral("a11"));
        QCOMPARE(f.controller->selectedNodeId(), QStringLiteral("a11"));
        QVERIFY(!f.node(QStringLiteral("a")).isCollapsed());
        QVERIFY(!f.node(QStringLiteral("a1")).isCollapsed());
        QVERIFY(f.node(QStringLiteral("b")).isCollapsed());
        QCOMPARE(f.undoSteps(), 1);
        QCOMPARE(f.changes->count(), 1);

        // Already in sight: a plain selection, no undo step.
        f.controller->revealNode(QStringLiteral("a2"));
        QCOMPARE(f.controller->selectedNodeId(), QStringLiteral("a2"));
        QCOMPARE(f.undoSteps(), 1);
        // An unknown id leaves the selection unchanged.
        f.controller->revealNode(QStringLiteral("missing"));
        QCOMPARE(f.controller->selectedNodeId(), QStringLiteral("a2"));
    }

    void aNewChildOfAFoldedNodeIsInSight() {
        EditingControllerFixture f(withFolds(branchyMap(), {"a", "a1"}));
        // The child is added under a1, itself inside folded a, yet it must be visible. The folds
        // above it open, and the add and the unfolding together make one undo step.
        const std::optional<QString> id = f.controller->addChild(QStringLiteral("a1"));
        QVERIFY(id);
        QVERIFY(visibleIds(f.map()).contains(*id));
        QCOMPARE(f.undoSteps(), 1);
    }

    void aBranchPastedIntoAFoldedNodeIsInSight() {
        EditingControllerFixture f(withFolds(branchyMap(), {"a", "a1"}));
        MapFragment fragment;
        fragment.nodes = {
            ZarnNode(ZarnNodeFields{.id = QStringLiteral("p"), .text = QStringLiteral("Pasted")})};
        // The test goes by the returned id, not by the fragment's own id "p".
        const std::optional<QString> id = f.controller->pasteFragment(QStringLiteral("a1"), fragment);
        QVERIFY(id);
        QCOMPARE(f.controller->selectedNodeId(), *id);
        QVERIFY(visibleIds(f.map()).contains(*id));
        QCOMPARE(f.undoSteps(), 1);
    }

    void aFoldedBranchTakesNoRoomInTheArrangement() {
        EditingControllerFixture f(branchyMap(), /*autoArrange=*/true);
        // Adding a child to b arranges the map, so the positions read next are those of the
        // arrangement.
        f.controller->toggleCollapsed(QStringLiteral("b")); // a leaf: refused, arranges nothing
        f.controller->addChild(QStringLiteral("b"));
        const double bOpen = f.node(QStringLiteral("b")).positionY();
        const double aOpen = f.node(QStringLiteral("a")).positionY();
        f.controller->toggleCollapsed(QStringLiteral("a"));
        // a's three children no longer push a and b apart.
        QVERIFY2(f.node(QStringLiteral("b")).positionY() - f.node(QStringLiteral("a")).positionY() <
                     bOpen - aOpen - 50,
                 "folded branch still takes room");
        f.controller->toggleCollapsed(QStringLiteral("a"));
        // Unfolding gives back the exact earlier position.
        QCOMPARE(f.node(QStringLiteral("b")).positionY(), bOpen);
    }

    void hiddenCountsCountEachHiddenNodeOnce() {
        const ZarnMap map = withFolds(branchyMap(), {"a", "a1"});
        const QHash<QString, int> counts = map_tree::hiddenCounts(map);
        // Only a appears: a1 is hidden under a, so it has no visible fold to count against.
        QCOMPARE(counts.size(), 1);
        // a hides a1, a2, a3 and a11, which is 4; a11 sits under two folds but counts once.
        QCOMPARE(counts.value(QStringLiteral("a")), 4);
        QVERIFY(map_tree::hiddenCounts(branchyMap()).isEmpty());

        // A parent cycle in a damaged file ends.
        const ZarnMap cycle = withFolds(MapBuilder("c")
                                            .root("r")
                                            .node({.id = "x", .parentId = QStringLiteral("y")})
                                            .node({.id = "y", .parentId = QStringLiteral("x")})
                                            .build(),
                                        {"x"});
        // x and y are each other's parent; both helpers must still return, with y counted once and
        // x listed once.
        QCOMPARE(map_tree::hiddenCounts(cycle).value(QStringLiteral("x")), 1);
        QCOMPARE(map_tree::collapsedAncestorsOf(cycle, QStringLiteral("y")), QStringList({"x"}));
    }

    void foldSurvivesSaveAndReload() {
        EditingControllerFixture f(branchyMap());
        f.controller->toggleCollapsed(QStringLiteral("a"));
        // Pending edits are written first, so loadAllMaps reads the fold from the store.
        waitFor(f.controller->flushPendingChanges());
        const LibraryLoadResult loaded = waitFor(f.storage.loadAllMaps());
        QCOMPARE(loaded.maps.size(), 1);
        QVERIFY(loaded.maps.first().findNode(QStringLiteral("a"))->isCollapsed());
        QVERIFY(!loaded.maps.first().findNode(QStringLiteral("b"))->isCollapsed());
    }
};

QTEST_GUILESS_MAIN(TestControllerFolding)
#include "tst_controller_folding.moc"
