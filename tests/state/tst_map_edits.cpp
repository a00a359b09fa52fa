/*
 * Tests the map_edits functions. Each takes a map and returns an optional edit: empty when
 * refused, otherwise the new map, an optional node to select and a flag to clear the selection.
 * The cases cover adding a child or parent, deleting with or without children, relinking and
 * unlinking. Each checks both the parent ids and the hierarchy edges that must stay in step with
 * them.
 */
#include "state/map_edits.h"
#include "support/map_builder.h"

#include <QTest>

namespace {

// r -> a -> b, r -> c
ZarnMap tree() {
    // r is the root with children a at (300,0) and c; b at (600,0) sits under a.
    return MapBuilder("m")
        .root("r")
        .child("a", "r", "A", 300, 0)
        .child("b", "a", "B", 600, 0)
        .child("c", "r")
        .build();
}

// Ids are kept in the map's node order, so a comparison also checks that deletion keeps the order.
QStringList ids(const ZarnMap& map) {
    QStringList out;
    for (const ZarnNode& node : map.nodes())
        out.append(node.id());
    return out;
}

std::optional<QString> parentOf(const ZarnMap& map, const QString& id) {
    // Expects the node to exist and returns its parent id, empty for the root or an unlinked node.
    return map.findNode(id)->parentId();
}

// Reference edges are skipped; only a hierarchy edge from the parent to the child counts.
bool hasHierarchyEdge(const ZarnMap& map, const QString& from, const QString& to) {
    for (const ZarnEdge& edge : map.edges())
        if (!edge.isReference() && edge.fromNodeId() == from && edge.toNodeId() == to)
            return true;
    return false;
}

} // namespace

class TstMapEdits : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void addChildOpensTheFoldsAboveIt() {
        // Index 1 is "a", second in builder order; it is folded so the child added under b is
        // hidden until the edit unfolds it.
        QList<ZarnNode> nodes = tree().nodes();
        ZarnNodeFields a = nodes[1].fields();
        a.isCollapsed = true;
        nodes[1] = ZarnNode(a);
        const ZarnMap folded = tree().copyWith({.nodes = nodes});
        const auto edit = map_edits::addChild(folded, "b", QPointF(10, 20), false);
        QVERIFY(edit && edit->select);
        const ZarnNode* child = edit->map.findNode(*edit->select);
        QCOMPARE(child->parentId(), std::optional<QString>("b"));
        QCOMPARE(QPointF(child->positionX(), child->positionY()), QPointF(10, 20));
        QVERIFY(!edit->map.findNode("a")->isCollapsed());
        QVERIFY(hasHierarchyEdge(edit->map, "b", *edit->select));
        // An unknown parent id is refused, whatever the position and flag.
        QVERIFY(!map_edits::addChild(folded, "missing", std::nullopt, true));
    }

    void addParentAboveTheRootMakesANewRoot() {
        const auto edit = map_edits::addParent(tree(), "r");
        QVERIFY(edit);
        // A parent added above the root becomes the new root, with the old root as its child.
        QCOMPARE(edit->map.rootNodeId(), *edit->select);
        QCOMPARE(parentOf(edit->map, "r"), edit->select);

        // A parent inserted between a and b takes a as its parent, and the direct edge from a to b
        // is removed.
        const auto between = map_edits::addParent(tree(), "b");
        QCOMPARE(parentOf(between->map, "b"), between->select);
        QCOMPARE(parentOf(between->map, *between->select), std::optional<QString>("a"));
        QVERIFY(!hasHierarchyEdge(between->map, "a", "b"));
    }

    void deleteNode_data() {
        QTest::addColumn<QString>("node");
        QTest::addColumn<bool>("keepChildren");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QStringList>("remaining");
        QTest::addColumn<QString>("select"); // "" leaves the selection, "-" clears it
        // Deleting a branch without keeping children removes b along with a and selects the root
        // even while c is selected; keeping children removes only a and leaves another node's
        // selection alone.
        QTest::newRow("branch") << "a" << false << "c" << QStringList{"r", "c"} << "r";
        QTest::newRow("keep children, selected") << "a" << true << "a" << QStringList{"r", "b", "c"} << "r";
        QTest::newRow("keep children, other selected")
            << "a" << true << "c" << QStringList{"r", "b", "c"} << "";
        QTest::newRow("leaf, selected") << "c" << true << "c" << QStringList{"r", "a", "b"} << "r";
    }
    void deleteNode() {
        QFETCH(QString, node);
        QFETCH(bool, keepChildren);
        QFETCH(QString, selected);
        QFETCH(QStringList, remaining);
        QFETCH(QString, select);
        const auto edit = map_edits::deleteNode(tree(), node, keepChildren, selected);
        QVERIFY(edit);
        QCOMPARE(ids(edit->map), remaining);
        // Maps the result onto the column's encoding: the id when one is set, "-" when the
        // selection is cleared, "" otherwise.
        QCOMPARE(edit->select.value_or(edit->clearSelection ? "-" : ""), select);
        if (keepChildren && node == "a")
            QVERIFY(hasHierarchyEdge(edit->map, "r", "b"));
    }

    void deletingTheRootOrAnUnknownNodeIsRefused() {
        // The root and an unknown id are refused whether or not children are kept.
        QVERIFY(!map_edits::deleteNode(tree(), "r", false, std::nullopt));
        QVERIFY(!map_edits::deleteNode(tree(), "zz", true, std::nullopt));
    }

    void relinking() {
        QVERIFY(!map_edits::linkToParent(tree(), "a", "b")); // below itself
        QVERIFY(!map_edits::linkToParent(tree(), "b", "a")); // already there
        QVERIFY(!map_edits::linkToParent(tree(), "r", "c")); // the root
        // b moves from a to c; its parent id and its hierarchy edge both change.
        const auto moved = map_edits::linkToParent(tree(), "b", "c");
        QCOMPARE(parentOf(moved->map, "b"), std::optional<QString>("c"));
        QVERIFY(hasHierarchyEdge(moved->map, "c", "b") && !hasHierarchyEdge(moved->map, "a", "b"));

        const auto freed = map_edits::unlink(tree(), "a");
        QCOMPARE(parentOf(freed->map, "a"), std::nullopt);
        QVERIFY(!hasHierarchyEdge(freed->map, "r", "a"));
        // Unlinking a node that already has no parent is refused.
        QVERIFY(!map_edits::unlink(freed->map, "a"));
    }
};

QTEST_GUILESS_MAIN(TstMapEdits)
#include "tst_map_edits.moc"
