/*
 * Tests pasting a MapFragment under a node: a branch copied from the map with
 * map_fragment::branchOf, an outline decoded from tab-indented plain text, and a hand-built
 * fragment with clashing ids and an out-of-range style. Each test builds a fixture over talk(),
 * pastes under a target id, then checks the map, the selection, the recorded changes and the undo
 * depth. A paste that lands must be one change and one undo step, and undo must remove all of it.
 * A paste with no valid target or no content must record nothing.
 */
#include "services/formats/map_fragment.h"
#include "state/editing_controller_fixture.h"
#include "support/map_builder.h"

#include <QGuiApplication>
#include <QTest>

namespace {

// Root r, Alpha under r, and Beta and Gamma under Alpha, with one reference from b to c labelled
// "see". Alpha's branch is three nodes and holds that arrow.
ZarnMap talk() {
    return MapBuilder("m", "Talk")
        .root("r", "Root", 0, 0)
        .child("a", "r", "Alpha", 400, 0)
        .child("b", "a", "Beta", 800, 0)
        .child("c", "a", "Gamma", 800, 120)
        .reference("ref", "b", "c", "see")
        .build();
}

// Texts of parentId's children, in the order childrenOf returns them.
QStringList childTexts(const ZarnMap& map, const QString& parentId) {
    QStringList texts;
    for (const ZarnNode& node : map.childrenOf(parentId))
        texts.append(node.text());
    return texts;
}

} // namespace

class TestControllerPaste : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aCopiedBranchIsPastedWithNewIdsInOneStep_data() {
        QTest::addColumn<bool>("autoArrange");
        QTest::newRow("arranged") << true;
        QTest::newRow("free placement") << false;
    }
    // Copies Alpha's branch and pastes it under Gamma, which is itself inside that branch. The map
    // grows from 4 to 7 nodes.
    void aCopiedBranchIsPastedWithNewIdsInOneStep() {
        QFETCH(bool, autoArrange);
        EditingControllerFixture f(talk(), autoArrange);
        const ZarnMap before = f.map();
        const MapFragment fragment = map_fragment::branchOf(before, QStringLiteral("a"));
        const qsizetype steps = f.undoSteps();
        // Cleared after the fixture is set up, so only the paste's own notifications are counted.
        f.changes->clear();

        const std::optional<QString> pasted = f.controller->pasteFragment(QStringLiteral("c"), fragment);
        QVERIFY(pasted);
        QCOMPARE(f.changes->size(), 1);
        QCOMPARE(f.undoSteps(), steps + 1);
        const ZarnMap after = f.map();
        // The pasted branch root becomes the selection.
        QCOMPARE(f.controller->selectedNodeId(), pasted);
        QCOMPARE(after.nodes().size(), before.nodes().size() + 3);

        // The copy hangs under Gamma with fresh ids, its own hierarchy edges and its inner arrow.
        const ZarnNode copy = *after.nodeById(*pasted);
        QCOMPARE(copy.text(), QStringLiteral("Alpha"));
        QCOMPARE(copy.parentId(), std::optional<QString>(QStringLiteral("c")));
        QCOMPARE(childTexts(after, copy.id()), QStringList({"Beta", "Gamma"}));
        QSet<QString> ids;
        for (const ZarnNode& node : after.nodes())
            ids.insert(node.id());
        // The set is as large as the node list only if no pasted id clashes with an existing one.
        QCOMPARE(ids.size(), after.nodes().size());
        int hierarchy = 0;
        int references = 0;
        for (const ZarnEdge& edge : after.edges()) {
            QVERIFY(ids.contains(edge.fromNodeId()) && ids.contains(edge.toNodeId()));
            (edge.isReference() ? references : hierarchy) += 1;
        }
        // Each node but the root has exactly one hierarchy edge: 7 nodes give 6 edges. The two
        // references are the original b→c and the copied inner arrow.
        QCOMPARE(hierarchy, after.nodes().size() - 1);
        QCOMPARE(references, 2);

        // In free placement the branch keeps its shape and starts right of its new parent.
        if (!autoArrange) {
            const ZarnNode gamma = *after.nodeById(QStringLiteral("c"));
            QVERIFY(copy.positionX() > gamma.positionX());
            const QList<ZarnNode> kids = after.childrenOf(copy.id());
            // Alpha was at x 400 and Beta at x 800, so the first child of the copy keeps that 400
            // offset.
            QCOMPARE(kids[0].positionX() - copy.positionX(), 400.0);
        }

        QVERIFY(f.controller->undo());
        QCOMPARE(f.map().nodes().size(), before.nodes().size());
    }

    // Two top-level outline lines become two children of r after Alpha, and the tab-indented line
    // becomes a child of One. The returned id is the first top-level node.
    void severalOutlineLinesBecomeSiblings() {
        EditingControllerFixture f(talk(), true);
        const MapFragment fragment = map_fragment::decodePlainText(QStringLiteral("One\n\tOne.a\nTwo\n"));
        const std::optional<QString> first = f.controller->pasteFragment(QStringLiteral("r"), fragment);
        QVERIFY(first);
        QCOMPARE(childTexts(f.map(), QStringLiteral("r")), QStringList({"Alpha", "One", "Two"}));
        QCOMPARE(f.map().nodeById(*first)->text(), QStringLiteral("One"));
        QCOMPARE(childTexts(f.map(), *first), QStringList({"One.a"}));
    }

    // A target that does not exist and an empty fragment both return no id and leave no change and
    // no undo step.
    void nothingHappensWithoutAPlaceOrContent() {
        EditingControllerFixture f(talk());
        const MapFragment fragment = map_fragment::decodePlainText(QStringLiteral("One"));
        f.changes->clear();
        QVERIFY(!f.controller->pasteFragment(QStringLiteral("missing"), fragment));
        QVERIFY(!f.controller->pasteFragment(QStringLiteral("r"), MapFragment()));
        QCOMPARE(f.changes->size(), 0);
        QCOMPARE(f.undoSteps(), 0);
    }

    // "Hi" is two characters long, so the style range ending at 99 is cut to end at 2.
    void aFragmentBuiltElsewhereIsRepairedFirst() {
        EditingControllerFixture f(talk());
        MapFragment fragment;
        // Two nodes with one id and a style range past the end of the text.
        fragment.nodes = {
            ZarnNode({.id = "x", .text = "Hi", .textStyles = {ZarnTextStyleRange(0, 99, {}, true)}}),
            ZarnNode({.id = "x", .text = "Twin"})};
        fragment.references = {ZarnEdge("e", "x", "x", true)};
        const std::optional<QString> pasted = f.controller->pasteFragment(QStringLiteral("r"), fragment);
        QVERIFY(pasted);
        const ZarnNode node = *f.map().nodeById(*pasted);
        QCOMPARE(node.textStyles().first().end(), 2);
        // Only one node and one edge are added, so the two nodes that share the id x yield a
        // single node.
        QCOMPARE(f.map().nodes().size(), talk().nodes().size() + 1);
        QCOMPARE(f.map().edges().size(), talk().edges().size() + 1);
    }
};

QTEST_MAIN(TestControllerPaste)
#include "tst_controller_paste.moc"
