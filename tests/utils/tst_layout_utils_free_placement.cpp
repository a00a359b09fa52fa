/*
 * Table-driven Qt tests for two free-layout helpers in LayoutUtils: nextChildPosition, which picks
 * where a new child of a parent goes, and resolveOverlaps, which pushes nodes apart so that no two
 * overlap. Each case builds a small map with MapBuilder and compares the returned point, or the
 * resolved node positions, against fixed numbers. The fixed numbers encode the column spacing, row
 * spacing, clearance and push distances the helpers must keep. The last group feeds NaN, huge and
 * cyclic maps to both helpers. It checks that every result stays finite and that no node id is
 * lost.
 */
#include "utils/layout_utils.h"

#include "layout_test_support.h"
#include "support/map_builder.h"

#include <QTest>

// Registers QSet<QString> as a metatype so QTest data columns can carry the set of moved node ids.
Q_DECLARE_METATYPE(QSet<QString>)

namespace {

// Appends a child at whatever nextChildPosition returns for the current map and gives back a new
// map. Successive calls therefore see the children placed before them.
ZarnMap withChildAtNextPosition(const ZarnMap& map, const QString& parentId, const QString& id) {
    const QPointF p = LayoutUtils::nextChildPosition(map, parentId);
    QList<ZarnNode> nodes = map.nodes();
    nodes << ZarnNode({.id = id, .positionX = p.x(), .positionY = p.y(), .parentId = parentId});
    return map.copyWith({.nodes = nodes});
}

// A tall box blocking the first `columns` candidate columns right of a 188-wide parent at x = 0, on
// every row.
ZarnNodeFields wall(int columns) {
    // With a parent 188 wide at x = 0 and columns 468 apart, wall(1) spans x 468 to 656. wall(6)
    // is 468 × 5 + 188 = 2528 wide and reaches the end of the sixth column. It runs from y -6000
    // to 6000.
    return {.id = "wall",
            .positionX = 468,
            .positionY = -6000,
            .width = 468.0 * (columns - 1) + 188,
            .height = 12000};
}

} // namespace

class TstLayoutUtilsFreePlacement : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nextChildPosition_data() {
        QTest::addColumn<ZarnMap>("map");
        QTest::addColumn<QPointF>("expected");
        // A lone parent at the origin puts its child in the first column, x 468, on the parent's
        // own row.
        QTest::newRow("alone: centred on the parent") << MapBuilder().root("p").build() << QPointF(468, 0);
        // Matches centring a 76-high child on a 200-high parent: 100 - 38 = 62.
        QTest::newRow("tall parent") << MapBuilder().node({.id = "p", .height = 200}).build()
                                     << QPointF(468, 62);
        // A parent at (10, 0.12345) gives x 10 + 468 = 478, and the y is kept to three decimals as
        // 0.123.
        QTest::newRow("rows rounded to thousandths")
            << MapBuilder().root("p", "P", 10, 0.12345).build() << QPointF(478, 0.123);
        // Preferred row 6 below the lowest child; blocked there, the next free row down is taken.
        QTest::newRow("below the lowest child")
            << MapBuilder().root("p").child("a", "p", "A", 468, 0).child("b", "p", "B", 900, 300).build()
            << QPointF(468, 382);
        // The free nodes x, y and z block the rows near a at -200. The expected row is 164 above
        // a, at -364.
        QTest::newRow("blocked row tries above") << MapBuilder()
                                                        .root("p")
                                                        .child("a", "p", "A", 468, -200)
                                                        .free("x", "X", 468, -123)
                                                        .free("y", "Y", 468, -41)
                                                        .free("z", "Z", 468, 50)
                                                        .build()
                                                 << QPointF(468, -364);
        // Only the first column is walled off, so the child moves one column further out, to 2 ×
        // 468 = 936.
        QTest::newRow("first column full") << MapBuilder().root("p").node(wall(1)).build() << QPointF(936, 0);
        // With every candidate column blocked, the child falls back to the first column just under
        // the wall's bottom edge at -6000 + 12000 = 6000.
        QTest::newRow("all columns full: below the lowest node")
            << MapBuilder().root("p").node(wall(6)).build() << QPointF(468, 6011);
        // The id "missing" names no node, and the expected fallback is the origin.
        QTest::newRow("unknown parent") << MapBuilder().root("r", "R", 50, 50).build() << QPointF(0, 0);
    }

    void nextChildPosition() {
        QFETCH(ZarnMap, map);
        QFETCH(QPointF, expected);
        // Only the "unknown parent" row uses root "r", so that row alone asks for a parent id that
        // is absent from the map.
        const QString parent = map.rootNodeId() == "r" ? "missing" : "p";
        const QPointF p = LayoutUtils::nextChildPosition(map, parent);
        // The comparison uses a tolerance rather than exact equality. On failure it prints the
        // actual point.
        QVERIFY2(std::abs(p.x() - expected.x()) < 1e-9 && std::abs(p.y() - expected.y()) < 1e-9,
                 qPrintable(QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y())));
    }

    // Each probe keeps 10 clear of the previous child, so rows 82 apart are skipped one in two.
    void successiveChildrenKeepClear() {
        // Each child is placed after the previous one has been added. The expected rows 0, 164 and
        // 328 step by 2 × 82.
        ZarnMap map = MapBuilder().root("p").build();
        map = withChildAtNextPosition(map, "p", "a");
        map = withChildAtNextPosition(map, "p", "b");
        map = withChildAtNextPosition(map, "p", "c");
        const Positions expected = at({{"a", {468, 0}}, {"b", {468, 164}}, {"c", {468, 328}}});
        COMPARE_POSITIONS(map, expected);
    }

    void resolveOverlaps_data() {
        QTest::addColumn<ZarnMap>("map");
        QTest::addColumn<QSet<QString>>("moved");
        QTest::addColumn<Positions>("expected");

        // a and b are 188 × 76 boxes offset by (100, 50), so they overlap. Only the moved set
        // changes between the next four rows.
        const ZarnMap pair = MapBuilder().free("a", "A", 0, 0).free("b", "B", 100, 50).build();
        // A vertical push leaves the two nodes 91 apart, here 0 → 91. In the next row, b's 50 - 91
        // gives a's -41.
        QTest::newRow("moved node pushes the other down")
            << pair << QSet<QString>{"a"} << at({{"a", {0, 0}}, {"b", {100, 91}}});
        QTest::newRow("earlier unmoved node pushed up")
            << pair << QSet<QString>{"b"} << at({{"a", {0, -41}}, {"b", {100, 50}}});
        QTest::newRow("two moved nodes stay")
            << pair << QSet<QString>{"a", "b"} << at({{"a", {0, 0}}, {"b", {100, 50}}});
        // With no node marked as moved, the later node in the list is the one that moves.
        QTest::newRow("two unmoved nodes: later one pushed")
            << pair << QSet<QString>{} << at({{"b", {100, 91}}});
        // At x 198, a's 188 width plus a 10 gap counts as clear.
        QTest::newRow("touching after clearance is no overlap")
            << MapBuilder().free("a", "A").free("b", "B", 198, 0).build() << QSet<QString>{"a"}
            << at({{"b", {198, 0}}});
        // The overlap is 1 across but the full 76 down, and the push goes across to 203. A
        // sideways push therefore separates by 203, five more than touching.
        QTest::newRow("narrow overlap pushes sideways")
            << MapBuilder().free("a", "A").free("b", "B", 197, 0).build() << QSet<QString>{"a"}
            << at({{"b", {203, 0}}});
        // a is pushed left to 150 - 203 = -53.
        QTest::newRow("moved node pushes an earlier one left")
            << MapBuilder().free("a", "A").free("b", "B", 150, 10).build() << QSet<QString>{"b"}
            << at({{"a", {-53, 0}}});
        // b is seen at its new place by the later pair (b, c) in the same pass.
        QTest::newRow("pushes cascade")
            << MapBuilder().free("a", "A").free("b", "B", 100, 50).free("c", "C", 100, 100).build()
            << QSet<QString>{"a"} << at({{"b", {100, 91}}, {"c", {100, 182}}});
        // c is a child of b, yet it keeps its place when b is pushed down.
        QTest::newRow("children do not follow")
            << MapBuilder().free("a", "A").free("b", "B", 100, 50).child("c", "b", "C", 1000, 1000).build()
            << QSet<QString>{"a"} << at({{"b", {100, 91}}, {"c", {1000, 1000}}});
    }

    void resolveOverlaps() {
        QFETCH(ZarnMap, map);
        QFETCH(QSet<QString>, moved);
        QFETCH(Positions, expected);
        // Besides positions, the test checks that resolving keeps exactly the same node ids.
        const ZarnMap resolved = LayoutUtils::resolveOverlaps(map, moved);
        COMPARE_POSITIONS(resolved, expected);
        QCOMPARE(idsOf(resolved), idsOf(map));
    }

    // The twelve nodes sit at (i, i). Each box is checked grown by 5 on every side, 198 × 86, so
    // the resolved nodes must keep at least 10 apart in one direction.
    void crowdIsSeparatedWithinPasses() {
        // Twelve nodes on one spot: after resolving, no two grown boxes overlap, and the moved one stayed.
        MapBuilder builder;
        for (int i = 0; i < 12; ++i)
            builder.free(QStringLiteral("n%1").arg(i), "N", i, i);
        const ZarnMap resolved = LayoutUtils::resolveOverlaps(builder.build(), {"n0"});
        // n0 is the only moved node, so it must stay exactly where it was.
        QCOMPARE(positionOf(resolved, "n0"), QPointF(0, 0));
        const QList<ZarnNode>& nodes = resolved.nodes();
        for (int j = 0; j < nodes.size(); ++j) {
            for (int k = j + 1; k < nodes.size(); ++k) {
                const QRectF a(nodes[j].positionX() - 5, nodes[j].positionY() - 5, 198, 86);
                const QRectF b(nodes[k].positionX() - 5, nodes[k].positionY() - 5, 198, 86);
                QVERIFY2(!a.intersects(b), qPrintable(nodes[j].id() + " " + nodes[k].id()));
            }
        }
    }

    void damagedInputEndsWithFinitePositions_data() {
        QTest::addColumn<ZarnMap>("map");
        const double nan = qQNaN();
        // NaN coordinates appear on the parent, on a child and on a free node. c keeps its builder
        // defaults.
        QTest::newRow("NaN") << MapBuilder()
                                    .node({.id = "p", .positionX = nan, .positionY = nan})
                                    .child("a", "p", "A", nan, 0)
                                    .free("b", "B", 0, nan)
                                    .free("c", "C")
                                    .build();
        // Values near the double limit, so sums of positions and sizes could overflow to infinity.
        QTest::newRow("huge") << MapBuilder()
                                     .root("p", "P", 1e308, 1e308)
                                     .child("a", "p", "A", 1e308, 1e308)
                                     .node({.id = "b", .positionX = -1e308, .width = 1e308, .height = 1e308})
                                     .free("c", "C", -1e308, -1e308)
                                     .build();
        // The id "p" is repeated, p names itself as parent, a and b are each other's parent, and a
        // is listed twice.
        QTest::newRow("duplicate ids and cycles")
            << MapBuilder().root("p").child("p", "p").child("a", "b").child("b", "a").child("a", "p").build();
    }

    void damagedInputEndsWithFinitePositions() {
        QFETCH(ZarnMap, map);
        // Each node in turn is asked for as a parent. This includes duplicates and nodes whose
        // coordinates are not finite.
        for (const ZarnNode& node : map.nodes()) {
            const QPointF p = LayoutUtils::nextChildPosition(map, node.id());
            QVERIFY(std::isfinite(p.x()) && std::isfinite(p.y()));
        }
        // p and a are marked as moved, and both ids may be duplicated in the damaged rows.
        const ZarnMap resolved = LayoutUtils::resolveOverlaps(map, {"p", "a"});
        QCOMPARE(idsOf(resolved), idsOf(map));
        QVERIFY(allFinite(resolved));
    }
};

QTEST_MAIN(TstLayoutUtilsFreePlacement)
#include "tst_layout_utils_free_placement.moc"
