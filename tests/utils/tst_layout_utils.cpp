/*
 * Checks LayoutUtils on maps built with MapBuilder: hierarchical arrangement, reordering siblings
 * by position, side switching, smart moves of dragged nodes, and robustness on damaged and random
 * maps. Expected positions are id-to-point tables compared through COMPARE_POSITIONS. The data
 * keep to one spacing: a 468 horizontal step (188 width plus 280) and an 82 vertical step (76
 * height plus 6), with each sibling block centred on its parent. Later tests feed maps that
 * arrangeHierarchically already laid out into the other calls.
 */
#include "utils/layout_utils.h"

#include "layout_test_support.h"
#include "support/map_builder.h"

#include <QTest>

#include <random>

// Nodes with short texts measure 188 × 76 throughout.
class TstLayoutUtils : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void arrange_data() {
        QTest::addColumn<ZarnMap>("map");
        QTest::addColumn<Positions>("expected");

        // a (stored y 0) sorts above b (y 10). The pair spans -41..117, whose centre 38 is the
        // root's centre, 0 + 76/2, and x 468 is the root's 188 width plus 280.
        QTest::newRow("root with two right children")
            << MapBuilder()
                   .root("r", "Root")
                   .child("a", "r", "A", 300, 0)
                   .child("b", "r", "B", 300, 10)
                   .build()
            << at({{"r", {0, 0}}, {"a", {468, -41}}, {"b", {468, 41}}});
        // c lies right of its parent b, but takes b's side.
        QTest::newRow("two sides, grandchild inherits side")
            << MapBuilder()
                   .root("r", "Root", 10, 20)
                   .child("a", "r", "A", 300)
                   .child("b", "r", "B", -300)
                   .child("c", "b", "C", 500)
                   .build()
            << at({{"r", {10, 20}}, {"a", {478, 20}}, {"b", {-458, 20}}, {"c", {-926, 20}}});
        // At equal x the child goes right, and a single child takes its parent's y, so its stored
        // y of 300 is dropped.
        QTest::newRow("equal centres give a right child")
            << MapBuilder().root("r").child("a", "r", "A", 0, 300).build() << at({{"a", {468, 0}}});
        // a's children span -82..76, and a sits at the centre of that band, -3, minus 38, which
        // gives -41. b starts 6 below the band at 82, and the whole block -82..158 is again
        // centred on 38.
        QTest::newRow("deep subtrees space their parents")
            << MapBuilder()
                   .root("r")
                   .child("a", "r", "A", 300)
                   .child("a1", "a", "A1")
                   .child("a2", "a", "A2")
                   .child("b", "r", "B", 300, 50)
                   .build()
            << at({{"a", {468, -41}}, {"a1", {936, -82}}, {"a2", {936, 0}}, {"b", {468, 82}}});
        // d's parent names no node, so d forms its own tree. Trees stack in list order, not by
        // stored y (f was at -700): d at 76 + 82 = 158, then f's children at 234 + 82 = 316 and
        // 398 with f centred at 357, all at the root's x of 0.
        QTest::newRow("free trees stacked below, dangling parent included")
            << MapBuilder()
                   .root("r", "Root", 0, 0)
                   .node({.id = "d", .text = "D", .positionX = 900, .positionY = 900, .parentId = "ghost"})
                   .free("f", "F", -50, -700)
                   .child("f1", "f", "F1", 100)
                   .child("f2", "f", "F2", 100)
                   .build()
            << at({{"r", {0, 0}}, {"d", {0, 158}}, {"f", {0, 357}}, {"f1", {468, 316}}, {"f2", {468, 398}}});
        // The root id names no node, so the first node keeps (10, 20) and b stacks at 20 + 76 + 82
        // = 178 with a's x.
        QTest::newRow("root id naming nothing stacks from the first node")
            << MapBuilder().free("a", "A", 10, 20).free("b", "B", 300, 300).build()
            << at({{"a", {10, 20}}, {"b", {10, 178}}});
        // x and y are each other's parent and s is its own. They keep their stored places, as does
        // z, whose parent lies on the cycle.
        QTest::newRow("parent cycles keep their places")
            << MapBuilder()
                   .root("r")
                   .child("x", "y", "X", 5, 6)
                   .child("y", "x", "Y", 7, 8)
                   .child("z", "x", "Z", 9, 10)
                   .child("s", "s", "Self", 11, 12)
                   .build()
            << at({{"r", {0, 0}}, {"x", {5, 6}}, {"y", {7, 8}}, {"z", {9, 10}}, {"s", {11, 12}}});
        // Horizontal offsets carry the subtree; vertical ones move the node alone.
        QTest::newRow("manual offsets") << MapBuilder()
                                               .root("r")
                                               .node({.id = "a",
                                                      .positionX = 300,
                                                      .parentId = "r",
                                                      .manualOffsetX = 48,
                                                      .manualOffsetY = 2})
                                               .child("a1", "a", "A1")
                                               .build()
                                        << at({{"a", {516, 2}}, {"a1", {984, 0}}});
        // The root's automatic place is its stored position minus its offset, (70, 30), and adding
        // the offset back keeps it at (100, 50). Its x offset carries a to 70 + 468 + 30 = 568,
        // but its y offset leaves a at 30. f, a separate tree, stacks at x 70 and y 30 + 76 + 82 =
        // 188.
        QTest::newRow("root offset keeps the root in place")
            << MapBuilder()
                   .node({.id = "r",
                          .positionX = 100,
                          .positionY = 50,
                          .manualOffsetX = 30,
                          .manualOffsetY = 20})
                   .child("a", "r", "A", 400, 0)
                   .free("f", "F")
                   .build()
            << at({{"r", {100, 50}}, {"a", {568, 30}}, {"f", {70, 188}}});
        // The upper sibling's offset puts its bottom 20 below the lower one's top: push 26, subtree too.
        QTest::newRow("sibling separation")
            << MapBuilder()
                   .root("r")
                   .node({.id = "u", .positionX = 300, .parentId = "r", .manualOffsetY = 26})
                   .child("l", "r", "L", 300, 10)
                   .child("l1", "l", "L1")
                   .build()
            << at({{"u", {468, -15}}, {"l", {468, 67}}, {"l1", {936, 67}}});
    }

    void arrange() {
        QFETCH(ZarnMap, map);
        QFETCH(Positions, expected);
        const ZarnMap arranged = LayoutUtils::arrangeHierarchically(map);
        COMPARE_POSITIONS(arranged, expected);
        // Arranging moves nodes but must not add, drop or reorder them.
        QCOMPARE(idsOf(arranged), idsOf(map));
        // Arranging is idempotent and leaves its input alone.
        COMPARE_POSITIONS(LayoutUtils::arrangeHierarchically(arranged), expected);
        // After two arrangements, the input's last node must still report its own stored
        // coordinates.
        QCOMPARE(positionOf(map, map.nodes().last().id()),
                 QPointF(map.nodes().last().positionX(), map.nodes().last().positionY()));
    }

    void arrangeWithoutOffsetsAndAutomaticPosition() {
        const ZarnMap map = MapBuilder()
                                .node({.id = "r", .positionX = 100, .positionY = 50, .manualOffsetX = 30})
                                .node({.id = "a", .positionX = 300, .parentId = "r", .manualOffsetY = 40})
                                .build();
        // Passing false ignores manual offsets. r's 30 no longer shifts its automatic place, so r
        // stays at (100, 50) and a lands at 100 + 468 = 568 with r's y of 50, not 50 + 40.
        const ZarnMap plain = LayoutUtils::arrangeHierarchically(map, false);
        const Positions expected = at({{"r", {100, 50}}, {"a", {568, 50}}});
        COMPARE_POSITIONS(plain, expected);
        QCOMPARE(plain.findNode("a")->manualOffsetY(), 40.0); // offsets are kept, only ignored
        // automaticPositionFor agrees with the offset-free layout, and an unknown id yields the
        // origin.
        QCOMPARE(LayoutUtils::automaticPositionFor(map, "a"), QPointF(568, 50));
        QCOMPARE(LayoutUtils::automaticPositionFor(map, "missing"), QPointF(0, 0));
        // An empty map may come back as the same map or as any map without nodes; both pass.
        QVERIFY(LayoutUtils::arrangeHierarchically(ZarnMap()).isSameAs(ZarnMap()) ||
                LayoutUtils::arrangeHierarchically(ZarnMap()).nodes().isEmpty());
    }

    void reorderSiblings() {
        // Right group a, b, c interleaved with a left child and a grandchild; only the right group moves.
        const ZarnMap map = MapBuilder()
                                .root("r")
                                .child("a", "r", "A", 400, 0)
                                .child("l", "r", "L", -400, 500)
                                .child("b", "r", "B", 400, 100)
                                .child("g", "a", "G", 800, -900)
                                .child("c", "r", "C", 400, 50)
                                .build();
        // Only the moved node's group, r's right children, is sorted by y: a (0), c (50), b (100).
        // The three refill the group's old list slots 1, 3 and 5, so l and g keep slots 2 and 4
        // and the list reads r, a, l, c, g, b.
        QCOMPARE(idsOf(LayoutUtils::reorderSiblingsForSmartLayout(map, "c")),
                 QStringList({"r", "a", "l", "c", "g", "b"}));
        // An unknown id, the root, a lone left child and a lone grandchild leave nothing to
        // reorder, and the map comes back as it was.
        for (const char* id : {"missing", "r", "l", "g"})
            QVERIFY2(LayoutUtils::reorderSiblingsForSmartLayout(map, id).isSameAs(map), id);
        const ZarnMap orphan =
            MapBuilder().root("r").child("x", "ghost").child("y", "ghost", "", 0, -5).build();
        // y lies above x, but their shared parent names no node, so nothing is reordered.
        QVERIFY(LayoutUtils::reorderSiblingsForSmartLayout(orphan, "y").isSameAs(orphan));
    }

    void reorderAllSiblings() {
        const ZarnMap map = MapBuilder()
                                .root("r")
                                .child("a", "r", "A", 400, 90)
                                .child("b", "r", "B", 400, 10)
                                .child("l1", "r", "L1", -400, 30)
                                .child("l2", "r", "L2", -400, 30) // equal y keeps list order
                                .child("a1", "a", "A1", 900, 5)
                                .child("a2", "a", "A2", 900, -5)
                                .build();
        // Every sibling group is sorted by y inside its own slots. r's right pair a (90), b (10)
        // becomes b, a; the left pair ties at 30 and stays; a's children a1 (5), a2 (-5) become
        // a2, a1.
        QCOMPARE(idsOf(LayoutUtils::reorderAllSiblingsByCurrentPosition(map)),
                 QStringList({"r", "b", "a", "l1", "l2", "a2", "a1"}));
        const ZarnMap sorted =
            MapBuilder().root("r").child("a", "r", "A", 400, 0).child("l", "r", "L", -400).build();
        // When no group needs sorting, the result must pass isSameAs against the input.
        QVERIFY(LayoutUtils::reorderAllSiblingsByCurrentPosition(sorted).isSameAs(sorted));
    }

    void requestSwitchesChildSide_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<double>("centreFromRoot"); // requested centre x minus the root's centre x
        QTest::addColumn<bool>("switches");
        // A right child switches only when its centre lies more than 140 left of the root's
        // centre; exactly 140 does not switch it. A left child switches at 141 to the right.
        QTest::newRow("right child 150 left") << "a" << -150.0 << true;
        QTest::newRow("right child 100 left") << "a" << -100.0 << false;
        QTest::newRow("right child exactly 140 left") << "a" << -140.0 << false;
        QTest::newRow("left child 141 right") << "l" << 141.0 << true;
        QTest::newRow("left child far left") << "l" << -900.0 << false;
        // The root, an unknown id and a node whose parent names no node never switch.
        QTest::newRow("root") << "r" << -900.0 << false;
        QTest::newRow("missing node") << "zz" << -900.0 << false;
        QTest::newRow("missing parent") << "o" << -900.0 << false;
    }

    void requestSwitchesChildSide() {
        QFETCH(QString, id);
        QFETCH(double, centreFromRoot);
        QFETCH(bool, switches);
        const ZarnMap map = MapBuilder()
                                .root("r")
                                .child("a", "r", "A", 468)
                                .child("l", "r", "L", -468)
                                .child("o", "ghost", "O", 468)
                                .build();
        // 94 is half the 188 width. The expression gives the top-left x whose centre, x + 94, lies
        // centreFromRoot from the root's centre of 94, so the value is simply centreFromRoot.
        const QPointF requested(94 + centreFromRoot - 94, 0);
        QCOMPARE(LayoutUtils::requestSwitchesChildSide(map, id, requested), switches);
    }

    void smartMove_data() {
        QTest::addColumn<ZarnMap>("map");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QPointF>("requested");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<Positions>("expected");

        // Arranged first, so a sits at (468, -41) and b at (468, 41) before each move.
        const ZarnMap tree = LayoutUtils::arrangeHierarchically(
            MapBuilder().root("r").child("a", "r", "A", 400).child("b", "r", "B", 400, 10).build());
        // a's automatic place stays (468, -41) for small drops: the reordering keeps it above b.
        QTest::newRow("child nudged snaps back")
            << tree << "a" << QPointF(568, 9) << QPointF(0, 0) << at({{"a", {468, -41}}, {"b", {468, 41}}});
        // A drag of 400 to the right keeps an offset of only 48, so a lands at 468 + 48 = 516.
        QTest::newRow("child dragged far right keeps 48")
            << tree << "a" << QPointF(868, -41) << QPointF(48, 0) << at({{"a", {516, -41}}});
        // Dropped 100 below its place a passes b; its automatic place is then (468, 41).
        QTest::newRow("child dragged below sibling reorders and keeps 2")
            << tree << "a" << QPointF(468, 141) << QPointF(0, 2) << at({{"b", {468, -41}}, {"a", {468, 43}}});
        // b's centre, -150 + 94, lies 150 left of the root's centre, past 140, so b moves left to
        // -468, and a, now alone on the right, takes the root's y of 0.
        QTest::newRow("child dropped 150 left of root switches side")
            << tree << "b" << QPointF(-150, 41) << QPointF(0, 0)
            << at({{"a", {468, 0}}, {"b", {-468, 0}}, {"r", {0, 0}}});
        // At 100 left, b stays on the right. Its 568 leftward drag keeps an offset of -48, so b
        // sits at 420.
        QTest::newRow("child dropped 100 left of root stays right")
            << tree << "b" << QPointF(-100, 41) << QPointF(-48, 0) << at({{"b", {420, 41}}});

        const ZarnMap leftTree =
            LayoutUtils::arrangeHierarchically(MapBuilder().root("r").child("l", "r", "L", -400).build());
        // The mirror case: l is dragged 568 to the right, keeps 48, and sits at -468 + 48 = -420.
        QTest::newRow("left child dropped 100 right of root stays left")
            << leftTree << "l" << QPointF(100, 0) << QPointF(48, 0) << at({{"l", {-420, 0}}});

        // f is a separate tree stacked at (0, 158), with c at (468, 158).
        const ZarnMap freeTree = LayoutUtils::arrangeHierarchically(
            MapBuilder().root("r").free("f", "F").child("c", "f", "C", 400).build());
        // A drop 300 straight down snaps back. The next row's drop of (192, 256), which is 320
        // long, keeps the whole drag as the offset, so a free node is not held to 48.
        QTest::newRow("free node dragged 300 snaps back")
            << freeTree << "f" << QPointF(0, 458) << QPointF(0, 0)
            << at({{"f", {0, 158}}, {"c", {468, 158}}});
        // Children follow sideways but keep their band around the automatic place.
        QTest::newRow("free node dragged 320 stays")
            << freeTree << "f" << QPointF(192, 414) << QPointF(192, 256)
            << at({{"f", {192, 414}}, {"c", {660, 158}}});
        // Dragging the root keeps no offset and shifts its children by the same (100, 50): a moves
        // from (468, -41) to (568, 9).
        QTest::newRow("root drag moves everything")
            << tree << "r" << QPointF(100, 50) << QPointF(0, 0)
            << at({{"r", {100, 50}}, {"a", {568, 9}}, {"b", {568, 91}}});
    }

    void smartMove() {
        QFETCH(ZarnMap, map);
        QFETCH(QString, id);
        QFETCH(QPointF, requested);
        QFETCH(QPointF, offset);
        QFETCH(Positions, expected);
        // offsetOf reads the dragged node's stored manual offset, and each expected table lists
        // only the nodes that row cares about.
        const ZarnMap moved = LayoutUtils::moveNodeInSmartLayout(map, id, requested);
        QCOMPARE(offsetOf(moved, id), offset);
        COMPARE_POSITIONS(moved, expected);
    }

    void smartMoveSwitchClearsOffsets() {
        const ZarnMap map = LayoutUtils::arrangeHierarchically(
            MapBuilder()
                .root("r")
                .node({.id = "a", .positionX = 400, .parentId = "r", .manualOffsetX = 48})
                .build());
        // Dropping a at x -300 moves it to the left side, which clears its 48 offset, so it lands
        // exactly at -468.
        const ZarnMap moved = LayoutUtils::moveNodeInSmartLayout(map, "a", {-300, 0});
        QCOMPARE(offsetOf(moved, "a"), QPointF(0, 0));
        QCOMPARE(positionOf(moved, "a"), QPointF(-468, 0));
        QVERIFY(LayoutUtils::moveNodeInSmartLayout(map, "missing", {1, 1}).isSameAs(map));
    }

    // Files may break every invariant; the layout must still end, keep every node and stay finite.
    void damagedMapsStayWorkable_data() {
        QTest::addColumn<ZarnMap>("map");
        const double nan = qQNaN();
        // Duplicate ids, with r also listed as a child of b, which closes a cycle through the
        // root.
        QTest::newRow("duplicate ids")
            << MapBuilder().root("r").child("a", "r").child("a", "r").child("b", "a").child("r", "b").build();
        QTest::newRow("root on a parent cycle") << MapBuilder()
                                                       .node({.id = "r", .parentId = "b"})
                                                       .child("a", "r")
                                                       .child("b", "a")
                                                       .child("c", "r")
                                                       .build();
        // Reference edges whose ends name no node.
        QTest::newRow("edges to missing nodes") << MapBuilder()
                                                       .root("r")
                                                       .child("a", "r")
                                                       .reference("x", "ghost", "a")
                                                       .reference("y", "r", "gone")
                                                       .build();
        QTest::newRow("root with a parent") << MapBuilder().free("p").child("r", "p").child("a", "r").build();
        QTest::newRow("NaN coordinates")
            << MapBuilder()
                   .node({.id = "r", .positionX = nan, .positionY = nan})
                   .child("a", "r", "A", nan, 3)
                   .node({.id = "b", .positionX = 1, .positionY = nan, .parentId = "r", .manualOffsetX = nan})
                   .build();
        // Values at the edge of the double range, where a sum of two of them overflows to
        // infinity.
        QTest::newRow("huge coordinates and sizes")
            << MapBuilder()
                   .root("r", "R", 1e308, -1e308)
                   .node({.id = "a", .positionX = -1e308, .height = 1e308, .parentId = "r"})
                   .node({.id = "b",
                          .positionX = 1e308,
                          .width = 1e308,
                          .height = 1e308,
                          .parentId = "r",
                          .manualOffsetX = 1e308,
                          .manualOffsetY = -1e308})
                   .child("c", "b")
                   .build();
        // A 20000-level parent chain, with each n(i) under n(i-1); arranging and moving must still
        // finish.
        MapBuilder chain;
        chain.root("n0");
        for (int i = 1; i < 20000; ++i)
            chain.child(QStringLiteral("n%1").arg(i), QStringLiteral("n%1").arg(i - 1));
        QTest::newRow("very deep chain") << chain.build();
    }

    void damagedMapsStayWorkable() {
        QFETCH(ZarnMap, map);
        const ZarnMap arranged = LayoutUtils::arrangeHierarchically(map);
        QCOMPARE(idsOf(arranged), idsOf(map));
        QVERIFY(allFinite(arranged)); // non-finite results fall back, so the map can still be saved
        // mid(0, 5) takes at most the first five nodes, so the 20000-node chain gets only five
        // drags.
        for (const ZarnNode& node : map.nodes().mid(0, 5)) {
            const QPointF target(node.positionX() + 500, 40);
            const ZarnMap moved = LayoutUtils::moveNodeInSmartLayout(map, node.id(), target);
            QStringList before = idsOf(map), after = idsOf(moved); // siblings may be reordered
            before.sort();
            after.sort();
            QCOMPARE(after, before);
            // The sorted-id check just above means every moved id exists in map, so findNode has a
            // node to dereference. A non-finite offset is accepted only where the input already
            // held one.
            for (const ZarnNode& n : moved.nodes())
                QVERIFY(std::isfinite(n.manualOffsetX()) ||
                        !std::isfinite(map.findNode(n.id())->manualOffsetX()));
            // The results are discarded: these calls only have to return on damaged input.
            LayoutUtils::reorderAllSiblingsByCurrentPosition(map);
            LayoutUtils::requestSwitchesChildSide(map, node.id(), target);
        }
    }

    // Random small maps with arbitrary parent links (dangling, cyclic, repeated ids) and coordinates.
    void randomDamagedMapsStayWorkable() {
        // A fixed seed makes every run build the same 150 maps.
        std::mt19937 rng(7);
        const double values[] = {0, 1, -3.5, 468, 1e9, -1e308, 1e308, qQNaN(), qInf()};
        auto pick = [&] { return values[rng() % std::size(values)]; };
        for (int round = 0; round < 150; ++round) {
            MapBuilder builder;
            const int count = 1 + int(rng() % 12);
            for (int i = 0; i < count; ++i) {
                // Ids come from n0..n(count+1), two more names than nodes, so repeated ids and
                // parents that name no node both occur. Offsets are picked when rng() % 3 is 0.
                // The braced initializer evaluates its rng calls left to right, which keeps the
                // sequence the same on every compiler.
                ZarnNodeFields fields{.id = QStringLiteral("n%1").arg(rng() % (count + 2)),
                                      .positionX = pick(),
                                      .positionY = pick(),
                                      .manualOffsetX = rng() % 3 ? 0 : pick(),
                                      .manualOffsetY = rng() % 3 ? 0 : pick()};
                // About three nodes in four get a parent id, and the rest keep the default.
                if (rng() % 4)
                    fields.parentId = QStringLiteral("n%1").arg(rng() % (count + 2));
                // About one node in five gets a width from the table, which may be zero, negative,
                // huge or NaN.
                if (rng() % 5 == 0)
                    fields.width = pick();
                builder.node(fields);
            }
            const ZarnMap map =
                builder.build().copyWith({.rootNodeId = QStringLiteral("n%1").arg(rng() % 4)});
            const QString id = map.nodes()[rng() % count].id();
            QVERIFY(allFinite(LayoutUtils::arrangeHierarchically(map)));
            QVERIFY(allFinite(LayoutUtils::moveNodeInSmartLayout(map, id, {pick(), pick()})));
            // A lone node is returned as it came, even when a position is already non-finite.
            QVERIFY(allFinite(LayoutUtils::resolveOverlaps(map, {id})) || (count == 1 && !allFinite(map)));
            // nextChildPosition must give a finite point even for a node whose own coordinates are
            // not finite.
            const QPointF next = LayoutUtils::nextChildPosition(map, id);
            QVERIFY(std::isfinite(next.x()) && std::isfinite(next.y()));
            QCOMPARE(LayoutUtils::reorderAllSiblingsByCurrentPosition(map).nodes().size(),
                     map.nodes().size());
        }
    }
};

QTEST_MAIN(TstLayoutUtils)
#include "tst_layout_utils.moc"
