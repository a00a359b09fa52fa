// Maps from files may break every rule the controller keeps; every operation must still end, keep
// the map writable and never lose the root.
#include "editing_controller_fixture.h"
#include "support/map_builder.h"

#include <QTest>

#include <cmath>

namespace {

// Node fields whose text is the id itself, placed at (x, y), with the parent id stored as given,
// so the cases can point a parent at a missing node, at the node itself or around a cycle.
ZarnNodeFields at(const QString& id, double x, double y, std::optional<QString> parent = std::nullopt) {
    return {.id = id, .text = id, .positionX = x, .positionY = y, .parentId = std::move(parent)};
}

// Returns every node id plus "ghost", an id that no case builds as a node, so each operation is
// also tried on a node that does not exist. removeDuplicates leaves one entry for the twin "a" of
// the repeated-ids case, so each id is driven once.
QStringList allIds(const ZarnMap& map) {
    QStringList ids = {QStringLiteral("ghost")};
    for (const ZarnNode& node : map.nodes())
        ids << node.id();
    ids.removeDuplicates();
    return ids;
}

} // namespace

class TstControllerNodesDamaged : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyOperationEnds_data();
    void everyOperationEnds();
    void movingRepairsBadCoordinates();
};

// Each damaged map becomes two rows, one with free placement and one with auto-arrange, so that
// the arranging code also meets every broken shape.
void TstControllerNodesDamaged::everyOperationEnds_data() {
    QTest::addColumn<ZarnMap>("map");
    QTest::addColumn<bool>("autoArrange");
    // The "root inside a cycle" case is built with no root call and gets its root id afterwards
    // through copyWith. The same happens in "root names nothing", where the root id is set to an
    // id with no node.
    const QList<std::pair<const char*, ZarnMap>> maps = {
        {"parent cycle", MapBuilder("m")
                             .root("r")
                             .node(at("a", 100, 0, "b"))
                             .node(at("b", 200, 0, "a"))
                             .edge({"x", "a", "b"})
                             .edge({"y", "b", "a"})
                             .build()},
        {"root inside a cycle", MapBuilder("m")
                                    .node(at("r", 0, 0, "a"))
                                    .node(at("a", 100, 0, "r"))
                                    .build()
                                    .copyWith({.rootNodeId = "r"})},
        {"own parent", MapBuilder("m").root("r").node(at("a", 100, 0, "a")).edge({"x", "a", "a"}).build()},
        {"dangling parent and edges", MapBuilder("m")
                                          .root("r")
                                          .node(at("a", 100, 0, "ghost"))
                                          .edge({"x", "ghost", "a"})
                                          .reference("y", "a", "ghost")
                                          .build()},
        {"root names nothing",
         MapBuilder("m").free("a").child("b", "a").build().copyWith({.rootNodeId = "ghost"})},
        {"bad coordinates", MapBuilder("m")
                                .root("r", "R", qQNaN(), 0)
                                .child("a", "r", "A", qInf(), -qInf())
                                .child("b", "a", "B", 1e308, -1e308)
                                .build()},
        {"repeated ids", MapBuilder("m").root("r").child("a", "r").child("a", "r").child("c", "a").build()},
    };
    for (const auto& [name, map] : maps) {
        QTest::addRow("%s, free", name) << map << false;
        QTest::addRow("%s, arranged", name) << map << true;
    }
}

// Runs every editing call on each id and links each id with every other id, self and ghost
// included. It then deletes each id with both flag values, and after that undoes and redoes the
// whole history. The two while loops end only if undo and redo eventually return false, so the
// history must also stay finite.
void TstControllerNodesDamaged::everyOperationEnds() {
    QFETCH(ZarnMap, map);
    QFETCH(bool, autoArrange);
    EditingControllerFixture f(map, autoArrange);
    ZarnMapController& c = *f.controller;
    // True only when the map's root id names an existing node. It is false only for "root names
    // nothing", which must therefore still have no root at the end, while every other case must
    // keep one.
    const bool hadRoot = map.findNode(map.rootNodeId());
    for (const QString& id : allIds(map)) {
        c.selectNode(id);
        c.addChild(id);
        // Selected again so that the selection-based calls below act on id even if addChild moved
        // the selection.
        c.selectNode(id);
        c.addParentToSelected();
        c.addChildToSelectedAt(10, 10);
        // One full drag (begin, two moves, end), followed by a plain move and a resize outside any
        // drag.
        c.beginNodeMove(id);
        c.moveNode(id, 50, 60);
        c.moveNode(id, 500, -600);
        c.endNodeMove(id);
        c.moveNode(id, 1e9, 1e9);
        c.resizeNode(id, 300, 300);
        // The style range starts before the three-character text and ends far past it, with an
        // extreme third value.
        c.updateNodeRichText(id, " x ", {ZarnTextStyleRange(-1, 1 << 30, 1e9, true)});
        for (const QString& other : allIds(map)) {
            c.linkNodeToParent(id, other);
            c.addReferenceEdge(id, other);
        }
        c.unlinkNode(id);
        // Called on the map after each id's round only to see that it returns on the damaged map.
        ZarnMapController::visibleEdges(f.map());
    }
    for (const QString& id : allIds(map)) {
        c.deleteNode(id, true);
        c.deleteNode(id, false);
    }
    QCOMPARE(bool(f.map().findNode(f.map().rootNodeId())), hadRoot);
    while (c.undo()) {
    }
    while (c.redo()) {
    }
    // Still a map that writes and reads back.
    QCOMPARE(ZarnMap::fromJsonBytes(f.map().toJsonBytes()).nodes().size(), f.map().nodes().size());
}

// The third fixture argument is false here, unlike in the other tests. The node a sits at x =
// 1.5e308, so moving it to -1.5e308 is a step of -3e308, which overflows.
void TstControllerNodesDamaged::movingRepairsBadCoordinates() {
    EditingControllerFixture f(
        MapBuilder("m").root("r").child("a", "r", "A", 1.5e308, 10).child("b", "a", "B", 300, 300).build(),
        false, false);
    // The x step overflows: the dragged node still lands where asked, its branch keeps its x.
    f.controller->moveNode("a", -1.5e308, 50);
    QCOMPARE(f.node("a").positionX(), -1.5e308);
    QCOMPARE(f.node("a").positionY(), 50.0);
    QCOMPARE(f.node("b").positionX(), 300.0);
    // The y step is not broken: 50 - 10 = 40, so the child b moves from 300 to 340 in y.
    QCOMPARE(f.node("b").positionY(), 340.0);
    // A NaN target is refused as a whole: y stays at 50 and no second undo step is recorded.
    f.controller->moveNode("a", qQNaN(), 0);
    QCOMPARE(f.node("a").positionY(), 50.0);
    QCOMPARE(f.undoSteps(), 1);
}

QTEST_GUILESS_MAIN(TstControllerNodesDamaged)
#include "tst_controller_nodes_damaged.moc"
