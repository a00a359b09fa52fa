/*
 * Tests map_navigation. target picks the node that an arrow key moves the selection to, given the
 * visible nodes, their sizes and a start id. followShift computes how far to scroll the view so
 * that a node comes into sight. The arrow cases run over one fixed sample map in which every node
 * is given a 100 × 40 box. Further cases cover hidden children, parent cycles and edge scrolling
 * in an 800 × 600 viewport.
 */
#include "support/map_builder.h"
#include "utils/map_navigation.h"

#include <QTest>

using map_navigation::Direction;
// Registers Direction so it can be used as a QTest data column.
Q_DECLARE_METATYPE(map_navigation::Direction)

namespace {

// Boxes are 100 x 40. The root r has right children a (above) and b, left children l1 (above) and l2;
// a has children a1, a2 further right; f is a free tree below with child g; the parent of x is gone.
ZarnMap sampleMap() {
    // Children are added out of their top-to-bottom order, so any ordering the navigation shows
    // must come from positions.
    return MapBuilder("m")
        .root("r", "R", 0, 0)
        .child("b", "r", "B", 300, 60)
        .child("a", "r", "A", 300, -60)
        .child("l2", "r", "L2", -300, 60)
        .child("l1", "r", "L1", -300, -60)
        .child("a2", "a", "A2", 600, -30)
        .child("a1", "a", "A1", 600, -90)
        .free("f", "F", 0, 400)
        .child("g", "f", "G", 300, 400)
        .node({.id = "x", .positionY = 800, .parentId = QStringLiteral("gone")})
        .build();
}

// Gives every node the same 100 × 40 size used to describe the sample map.
QHash<QString, QSizeF> sizesOf(const ZarnMap& map) {
    QHash<QString, QSizeF> sizes;
    for (const ZarnNode& node : map.nodes())
        sizes.insert(node.id(), QSizeF(100, 40));
    return sizes;
}

} // namespace

class TestMapNavigation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void arrows_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<Direction>("direction");
        QTest::addColumn<QString>("expected"); // empty: stays
        using D = Direction;
        // Both right children of r sit at x 300, so going right from the root picks the higher
        // one, a at -60.
        QTest::newRow("root right: top right child") << "r" << D::right << "a";
        QTest::newRow("root left: top left child") << "r" << D::left << "l1";
        QTest::newRow("right child back to the root") << "b" << D::left << "r";
        QTest::newRow("left child back to the root") << "l2" << D::right << "r";
        QTest::newRow("left child outwards: no children") << "l2" << D::left << "";
        QTest::newRow("right child outwards: its top child") << "a" << D::right << "a1";
        // Up and down move within the nodes of one side of the same parent, ordered by y.
        QTest::newRow("down the right column") << "a" << D::down << "b";
        QTest::newRow("bottom of the column stays") << "b" << D::down << "";
        QTest::newRow("up the left column") << "l2" << D::up << "l1";
        QTest::newRow("columns do not mix sides") << "l1" << D::up << "";
        QTest::newRow("grandchildren ordered by height") << "a1" << D::down << "a2";
        // Top-level nodes form their own column: r at y 0, then f at 400, then x at 800.
        QTest::newRow("top-level trees form a column") << "r" << D::down << "f";
        // x names a parent that does not exist and is still treated as a top-level node below f.
        QTest::newRow("a dangling parent is top level") << "f" << D::down << "x";
        QTest::newRow("free tree's child back") << "g" << D::left << "f";
        // An id that names no node yields no target.
        QTest::newRow("unknown selection") << "nope" << D::down << "";
    }

    void arrows() {
        QFETCH(QString, from);
        QFETCH(Direction, direction);
        QFETCH(QString, expected);
        const ZarnMap map = sampleMap();
        const std::optional<QString> to = map_navigation::target(map.nodes(), sizesOf(map), from, direction);
        QCOMPARE(to.value_or(QString()), expected);
    }

    void hiddenNodesAreNotReached() {
        const ZarnMap map = sampleMap();
        QList<ZarnNode> shown = map.nodes();
        // Removes a's children from the visible list while sizesOf still lists them. Going right
        // from a must then reach nothing.
        shown.removeIf([](const ZarnNode& n) { return n.parentId() == QStringLiteral("a"); });
        QVERIFY(!map_navigation::target(shown, sizesOf(map), QStringLiteral("a"), Direction::right));
    }

    // p and q are each other's parent. Both lookups must return, and an empty size hash is passed.
    void parentCyclesEnd() {
        const ZarnMap map = MapBuilder("c")
                                .node({.id = "p", .parentId = QStringLiteral("q")})
                                .node({.id = "q", .positionX = 300, .parentId = QStringLiteral("p")})
                                .build();
        QCOMPARE(map_navigation::target(map.nodes(), {}, QStringLiteral("q"), Direction::left),
                 QStringLiteral("p"));
        QCOMPARE(map_navigation::target(map.nodes(), {}, QStringLiteral("p"), Direction::right),
                 QStringLiteral("q"));
    }

    void followShift_data() {
        QTest::addColumn<QRectF>("node");
        QTest::addColumn<QPointF>("shift"); // (0, 0): no move
        const QSizeF viewport(800, 600);
        QTest::newRow("comfortably visible") << QRectF(300, 200, 100, 40) << QPointF();
        // The right edge 820 must come back to 800 - 48 = 752, a shift of -68.
        QTest::newRow("near the right edge") << QRectF(720, 200, 100, 40) << QPointF(-68, 0);
        // The top -500 must come down to the 48 margin, a shift of 548.
        QTest::newRow("off screen above") << QRectF(300, -500, 100, 40) << QPointF(0, 548);
        // A node 900 wide cannot fit in 800, so its centre 350 is moved to the viewport centre
        // 400, a shift of 50.
        QTest::newRow("too wide: centred") << QRectF(-100, 200, 900, 40) << QPointF(50, 0);
    }

    void followShift() {
        QFETCH(QRectF, node);
        QFETCH(QPointF, shift);
        // The last argument is the edge margin of 48. No shift comes back as an empty optional,
        // which value_or turns into (0, 0).
        const std::optional<QPointF> got = map_navigation::followShift(node, QSizeF(800, 600), 48);
        QCOMPARE(got.value_or(QPointF()), shift);
    }
};

QTEST_GUILESS_MAIN(TestMapNavigation)
#include "tst_map_navigation.moc"
