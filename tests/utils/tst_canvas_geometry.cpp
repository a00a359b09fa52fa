/*
 * Qt Test cases for the static CanvasGeometry helpers: scene and content bounds, fitting and
 * zooming views, gliding between views, hit tests and drop targets, the reparenting rule,
 * resizing, stage spread and overlap resolution. Each case builds a small map with MapBuilder and
 * passes node sizes and, where needed, display positions as tables keyed by node id. It then
 * checks the exact numbers the helpers return. Data-driven cases pair a _data slot that adds rows
 * with a slot of the same name that reads them through QFETCH.
 */
#include "support/map_builder.h"
#include "utils/canvas_geometry.h"

#include <QTest>
#include <cmath>
#include <limits>

using G = CanvasGeometry;

class TestCanvasGeometry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyMapScene() {
        // A map with no nodes gives a fixed 200000 by 200000 scene centred on the origin.
        QCOMPARE(G::sceneRect({}, {}), QRectF(-100000, -100000, 200000, 200000));
        // An empty map fits one default box around the origin, capped at 1.25.
        const QRectF bounds = G::contentBounds({}, {}).translated(100000, 100000);
        // 94 and 38 are the half sizes of the default 188 by 76 box, which is centred on the
        // origin before the shift.
        QCOMPARE(bounds, QRectF(100000 - 94, 100000 - 38, 188, 76));
        const CanvasViewMatrix view = G::resetView({1000, 600}, bounds);
        // Fitting 188 into 1000 would give 1000 / 188 × 0.82 ≈ 4.36, so the 1.25 cap decides.
        QCOMPARE(view.scale, 1.25);
        // The reset view puts the centre of the content at the centre of the viewport.
        QCOMPARE(view.map(bounds.center()), QPointF(500, 300));
    }

    void resetViewHasNoLowerLimit() {
        // Content far wider than the viewport gets the smaller fitting scale, below 0.2.
        const CanvasViewMatrix view = G::resetView({1000, 600}, QRectF(0, 0, 20000, 600));
        // The width ratio decides: 1000 / 20000 × 0.82 = 0.041, while the height gives 600 / 600 ×
        // 0.82 = 0.82.
        QCOMPARE(view.scale, 1000.0 / 20000 * 0.82);
        // The translation centres the scaled content on both axes.
        QCOMPARE(view.translation, QPointF((1000 - 20000 * view.scale) / 2, (600 - 600 * view.scale) / 2));
        // A zero-width viewport gives the default matrix instead of a zero or infinite scale.
        QCOMPARE(G::resetView({0, 600}, QRectF(0, 0, 10, 10)), CanvasViewMatrix());
    }

    void contentBoundsAndSceneGrowth() {
        const ZarnMap map = MapBuilder().root("r", "R", 0, 0).child("far", "r", "F", 200000, 50).build();
        const G::Sizes sizes{{"far", QSizeF(300, 100)}};
        // Without margins the bounds run from r's default box at the origin to far's 300-wide box
        // at x 200000. The height is far's y of 50 plus its height of 100.
        QCOMPARE(G::contentBounds(map.nodes(), sizes, nullptr, false), QRectF(0, 0, 200300, 150));
        // The default margins add 180 on each side and 160 above and below: left -180, width
        // 200300 + 360, top -160, height 150 + 320.
        QCOMPARE(G::contentBounds(map.nodes(), sizes), QRectF(-180, -160, 200660, 470));
        const QRectF scene = G::sceneRect(map.nodes(), sizes);
        // The content does not reach the fixed left edge, so that edge stays at -100000.
        QCOMPARE(scene.left(), -100000.0);
        // On the right, the scene grows past the padded content edge (200300 + 180) by another
        // 2400.
        QCOMPARE(scene.right(), 200300 + 180 + 2400.0);
        // Damaged coordinates are left out instead of spreading the bounds to infinity.
        const ZarnMap damaged = MapBuilder()
                                    .root("r", "R", 10, 20)
                                    .child("nan", "r", "N", std::numeric_limits<double>::quiet_NaN(), 0)
                                    .child("huge", "r", "H", 1e300, 1e300)
                                    .build();
        // Only r is counted: the NaN node and the node at 1e300 are dropped, leaving one default
        // box at (10, 20).
        QCOMPARE(G::contentBounds(damaged.nodes(), {}, nullptr, false), QRectF(10, 20, 188, 76));
    }

    void zoomKeepsThePointUnderThePointer() {
        const CanvasViewMatrix start{1, QPointF(40, -30)};
        const QPointF pointer(300, 200);
        // anchor is the scene point under the pointer before the zoom.
        const QPointF anchor = start.inverted(pointer);
        const CanvasViewMatrix zoomed = G::zoomedAbout(start, pointer, 1.5, 0.2, 2.8);
        QCOMPARE(zoomed.scale, 1.5);
        // After the zoom, that same scene point still maps to the pointer.
        QCOMPARE(zoomed.map(anchor), pointer);
        // The new scale is clamped to the limits given: factor 100 stops at 2.8, and factor 0.001
        // in the next call stops at 0.25.
        QCOMPARE(G::zoomedAbout(start, pointer, 100, 0.2, 2.8).scale, 2.8);
        QCOMPARE(G::zoomedAbout(start, pointer, 0.001, 0.25, 2.4).scale, 0.25);
        // A scale that is infinite or zero reads as 1.
        QCOMPARE(G::safeScale({std::numeric_limits<double>::infinity(), {}}), 1.0);
        QCOMPARE(G::safeScale({0, {}}), 1.0);
    }

    // A fitted huge map lies below the zoom limit: zooming out keeps it, zooming in never shrinks it.
    void zoomNeverMovesAgainstItsDirection_data() {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("factor");
        QTest::addColumn<double>("expected");
        // Each row gives the starting scale, the factor and the expected scale; the limits in the
        // test are 0.2 and 2.8.
        QTest::newRow("out from below the limit stays") << 0.004 << 0.9 << 0.004;
        QTest::newRow("out far from below the limit stays") << 0.05 << 0.001 << 0.05;
        // 0.004 × 1.1 = 0.0044: a factor that grows the scale applies even though the result is
        // still below 0.2.
        QTest::newRow("in from below the limit grows") << 0.004 << 1.1 << 0.0044;
        QTest::newRow("in from below the limit stops at the limit") << 0.1 << 100.0 << 2.8;
        QTest::newRow("out to the limit") << 0.3 << 0.1 << 0.2;
        // Above 2.8, zooming in keeps 3.5, and zooming out by 0.5 gives 1.75 with no clamp up to
        // the limit.
        QTest::newRow("in from above the limit stays") << 3.5 << 1.2 << 3.5;
        QTest::newRow("out from above the limit shrinks") << 3.5 << 0.5 << 1.75;
    }
    void zoomNeverMovesAgainstItsDirection() {
        QFETCH(double, start);
        QFETCH(double, factor);
        QFETCH(double, expected);
        const QPointF pointer(300, 200);
        const CanvasViewMatrix view{start, QPointF(10, 20)};
        const CanvasViewMatrix zoomed = G::zoomedAbout(view, pointer, factor, 0.2, 2.8);
        // The comparison uses a tolerance because 0.004 × 1.1 is not exact in binary.
        QVERIFY2(std::abs(zoomed.scale - expected) < 1e-12, qPrintable(QString::number(zoomed.scale)));
        // Whatever the clamp does, the scale never moves against the direction of the factor.
        if (factor < 1)
            QVERIFY(zoomed.scale <= start);
        else
            QVERIFY(zoomed.scale >= start);
        // In every row, clamped or not, the scene point under the pointer stays under it.
        QVERIFY((zoomed.map(view.inverted(pointer)) - pointer).manhattanLength() < 1e-9);
    }

    void glideBetweenViews() {
        const QSizeF viewport(800, 600);
        const CanvasViewMatrix from{0.05, QPointF(400, 300)};
        // The target view centres (5000, -2000) at scale 0.8.
        const CanvasViewMatrix to = G::centredOn(viewport, {5000, -2000}, 0.8);
        // t = 0 gives from exactly; t = 1 reaches to's scale, and its translation to within
        // rounding.
        QCOMPARE(G::viewBetween(from, to, viewport, 0), from);
        QCOMPARE(G::viewBetween(from, to, viewport, 1).scale, to.scale);
        QVERIFY((G::viewBetween(from, to, viewport, 1).translation - to.translation).manhattanLength() <
                1e-9);
        // Halfway: the geometric mean of the scales, the middle of the screen halfway between the two points.
        const CanvasViewMatrix half = G::viewBetween(from, to, viewport, 0.5);
        // The geometric mean: sqrt(0.05 × 0.8) = sqrt(0.04) = 0.2.
        QVERIFY(qFuzzyCompare(half.scale, 0.2));
        const QPointF focus = half.inverted({400, 300});
        // from shows scene (0, 0) at the screen centre, because its translation is (400, 300).
        // Half-way towards (5000, -2000) is (2500, -1000).
        QVERIFY((focus - QPointF(2500, -1000)).manhattanLength() < 1e-6);
    }

    void contentVisibility() {
        const QRectF content(0, 0, 100, 100);
        // A default view at the origin shows the 100 by 100 content inside an 800 by 600 viewport.
        QVERIFY(G::contentIntersectsViewport({}, {800, 600}, content));
        // 80 units of margin still count as visible; beyond them the content is lost.
        QVERIFY(G::contentIntersectsViewport({1, QPointF(-179, 0)}, {800, 600}, content));
        // At translation -179 the content's right edge sits at screen x -79, less than 80 off
        // screen. At -180 it sits at exactly -80, which no longer counts.
        QVERIFY(!G::contentIntersectsViewport({1, QPointF(-180, 0)}, {800, 600}, content));
        // A zero-size viewport counts any content as visible.
        QVERIFY(G::contentIntersectsViewport({1, QPointF(-5000, 0)}, {0, 0}, content));
    }

    void centring() {
        const CanvasViewMatrix view = G::centredOn({800, 600}, {100, 50}, 2, 200);
        // Horizontally the point is centred at x 400. The fourth argument moves it off the
        // vertical centre: to y 200 here, and to y 0.5 in the next check.
        QCOMPARE(view.map({100, 50}), QPointF(400, 200));
        QCOMPARE(G::centredOn({800, 600}, {0, 0}, 1, 5000).translation, QPointF(400, 0.5));
    }

    void hitTesting() {
        const ZarnMap map = MapBuilder().root("a", "A", 0, 0).free("b", "B", 100, 0).build();
        const G::Sizes sizes{{"a", QSizeF(188, 76)}, {"b", QSizeF(188, 76)}};
        // The later node is on top; right and bottom edges are outside for taps.
        QCOMPARE(G::nodeAt(map.nodes(), sizes, nullptr, {150, 10}), std::optional<QString>("b"));
        QCOMPARE(G::nodeAt(map.nodes(), sizes, nullptr, {50, 10}), std::optional<QString>("a"));
        // x 288 is b's right edge (100 + 188) and y 76 is the bottom edge; a tap on either misses.
        QCOMPARE(G::nodeAt(map.nodes(), sizes, nullptr, {288, 10}), std::nullopt);
        QCOMPARE(G::nodeAt(map.nodes(), sizes, nullptr, {150, 76}), std::nullopt);
        // ...but inside for the canvas menu.
        QVERIFY(!G::isEmptyCanvasPosition(map.nodes(), sizes, {288, 76}));
        QVERIFY(G::isEmptyCanvasPosition(map.nodes(), sizes, {288.5, 76}));
        const G::Positions shown{{"b", QPointF(1000, 1000)}};
        // When display positions are given, b is hit where it is shown, at (1000, 1000), not at
        // its stored place.
        QCOMPARE(G::nodeAt(map.nodes(), sizes, &shown, {1010, 1010}), std::optional<QString>("b"));
    }

    void dropCatchMargin_data() {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QString>("expected");
        // t's box spans x 500 to 688 and y 500 to 576, and a drop still catches it near its edges.
        // On the left, 476 (24 away) catches and 475 does not. On the right, 688 + 23.9 catches
        // and 688 + 24 does not.
        QTest::newRow("inside") << QPointF(500, 520) << "t";
        QTest::newRow("24 left") << QPointF(476, 520) << "t";
        QTest::newRow("25 left") << QPointF(475, 520) << "";
        QTest::newRow("23.9 right") << QPointF(500 + 188 + 23.9, 520) << "t";
        QTest::newRow("24 right") << QPointF(500 + 188 + 24, 520) << "";
        QTest::newRow("24 above") << QPointF(550, 476) << "t";
        // (10, 10) lies inside d and dc, which are both in d's excluded subtree. r's box ends at x
        // -212, so no node catches.
        QTest::newRow("own child skipped") << QPointF(10, 10) << "";
    }
    void dropCatchMargin() {
        QFETCH(QPointF, point);
        QFETCH(QString, expected);
        const ZarnMap map = MapBuilder()
                                .root("r", "R", -400, 0)
                                .child("d", "r", "D", 0, 0)
                                .child("dc", "d", "C", 0, 0)
                                .free("t", "T", 500, 500)
                                .build();
        // The subtree of d is the set to skip, so a node can never be dropped onto its own
        // subtree.
        const auto found = G::catchingNodeAt(map.nodes(), {}, nullptr, point, G::subtreeIds(map, "d"));
        QCOMPARE(found.value_or(QString()), expected);
    }

    void reparentingRule_data() {
        QTest::addColumn<QString>("child");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("to a sibling") << "a"
                                      << "b" << true;
        // The root can never become a child.
        QTest::newRow("root as child") << "r"
                                       << "b" << false;
        QTest::newRow("to itself") << "a"
                                   << "a" << false;
        // Linking a node to the parent it already has is refused.
        QTest::newRow("to current parent") << "a"
                                           << "r" << false;
        // a2 lies under a through a1, so putting a under a2 would close a loop; moving a2 up under
        // b is allowed.
        QTest::newRow("to own grandchild") << "a"
                                           << "a2" << false;
        QTest::newRow("missing parent") << "a"
                                        << "zz" << false;
        QTest::newRow("grandchild up") << "a2"
                                       << "b" << true;
    }
    void reparentingRule() {
        QFETCH(QString, child);
        QFETCH(QString, parent);
        QFETCH(bool, allowed);
        const ZarnMap map =
            MapBuilder().root("r").child("a", "r").child("a1", "a").child("a2", "a1").child("b", "r").build();
        QCOMPARE(G::canLinkNodeToParent(map, child, parent), allowed);
    }

    void cyclesDoNotHang() {
        // a and b name each other as parent: walks must end.
        const ZarnMap map = MapBuilder().root("r").child("a", "b").child("b", "a").build();
        // Each id comes back once: the walk from a reaches b and then ends instead of going round
        // the loop.
        QCOMPARE(G::subtreeIds(map, "a"), (QSet<QString>{"a", "b"}));
        // b already lies under a, so linking a under b is refused.
        QVERIFY(!G::canLinkNodeToParent(map, "a", "b"));
    }

    void addChildSide_data() {
        QTest::addColumn<QString>("node");
        QTest::addColumn<bool>("onLeft");
        QTest::newRow("root") << "r" << false;
        QTest::newRow("left of root") << "l" << true;
        QTest::newRow("right of root") << "rt" << false;
        // c at x 0.5 is almost on the root's x but lies left of its parent rt at x 400, and its
        // button goes on the left.
        QTest::newRow("on centre line, parent right") << "c" << true;
        // f at x -900 is far left of the root, yet as a free node it gets its button on the right.
        QTest::newRow("free node") << "f" << false;
    }
    void addChildSide() {
        QFETCH(QString, node);
        QFETCH(bool, onLeft);
        const ZarnMap map = MapBuilder()
                                .root("r", "R", 0, 0)
                                .child("l", "r", "L", -400, 0)
                                .child("rt", "r", "Rt", 400, 0)
                                .child("c", "rt", "C", 0.5, 200)
                                .free("f", "F", -900, 0)
                                .build();
        QCOMPARE(G::addChildButtonShouldBeOnLeft(map, *map.findNode(node), {}), onLeft);
    }

    void resizing_data() {
        QTest::addColumn<QSizeF>("current");
        QTest::addColumn<QPointF>("delta");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QSizeF>("expected");
        QTest::newRow("scale 2 halves the move")
            << QSizeF(200, 100) << QPointF(20, 20) << 2.0 << QSizeF(210, 110);
        // 140 - 40 = 100 is raised to the minimum width, 132.
        QTest::newRow("min width") << QSizeF(140, 100) << QPointF(-40, 0) << 1.0 << QSizeF(132, 100);
        // 880 + 50 = 930 is lowered to the maximum height, 900.
        QTest::newRow("max height") << QSizeF(200, 880) << QPointF(0, 50) << 1.0 << QSizeF(200, 900);
        // At scale 0 the move is used as it is, with no division by zero.
        QTest::newRow("zero scale counts as 1")
            << QSizeF(200, 100) << QPointF(10, 0) << 0.0 << QSizeF(210, 100);
    }
    void resizing() {
        QFETCH(QSizeF, current);
        QFETCH(QPointF, delta);
        QFETCH(double, scale);
        QFETCH(QSizeF, expected);
        QCOMPARE(G::resizedSize(current, delta, scale), expected);
    }

    void stageSpread() {
        // A stage scale of 2 spreads positions by a factor of 1.5.
        QCOMPARE(G::stageSpreadFactor(2), 1.5);
        const ZarnMap map = MapBuilder().root("a", "A", 0, 0).free("b", "B", 400, 0).build();
        const G::Sizes base{{"a", QSizeF(100, 50)}, {"b", QSizeF(100, 50)}};
        // With the stage flag off, or at scale 1, the returned table is empty.
        QVERIFY(G::displayPositions(map.nodes(), base, base, false, 2).isEmpty());
        QVERIFY(G::displayPositions(map.nodes(), base, base, true, 1).isEmpty());
        // Centre of the content is (250, 25); centres 50 and 450 move to -50 and 550.
        const G::Sizes shown{{"a", QSizeF(200, 100)}, {"b", QSizeF(200, 100)}};
        const G::Positions spread = G::displayPositions(map.nodes(), base, shown, true, 2);
        // Each box is placed by its spread centre minus half its 200 by 100 shown size: a at -50 -
        // 100 = -150, b at 550 - 100 = 450, and y 25 - 50 = -25 for both.
        QCOMPARE(spread.value("a"), QPointF(-150, -25));
        QCOMPARE(spread.value("b"), QPointF(450, -25));
    }

    void stageOverlaps_data() {
        // a stays as the root at (0, 0); b is the free node placed at the row's point. The
        // expected values are the resolved positions of both.
        QTest::addColumn<QPointF>("b");
        QTest::addColumn<QPointF>("expectedA");
        QTest::addColumn<QPointF>("expectedB");
        // 100 x 50 boxes grown by 14. Apart: nothing moves.
        QTest::newRow("apart") << QPointF(200, 0) << QPointF(0, 0) << QPointF(200, 0);
        // Overlap 28 wide and 78 high: pushed sideways by 29, half each.
        QTest::newRow("side by side") << QPointF(100, 0) << QPointF(-14.5, 0) << QPointF(114.5, 0);
        // Overlap 128 wide and 28 high: pushed vertically.
        QTest::newRow("stacked") << QPointF(0, 50) << QPointF(0, -14.5) << QPointF(0, 64.5);
        // Same centre: d = (1, 0), wider overlap than high -> vertical push downwards for b.
        QTest::newRow("same place") << QPointF(0, 0) << QPointF(0, -39.5) << QPointF(0, 39.5);
        // b left of and above a: pushes go the other way.
        QTest::newRow("left") << QPointF(-100, 0) << QPointF(14.5, 0) << QPointF(-114.5, 0);
    }
    void stageOverlaps() {
        QFETCH(QPointF, b);
        QFETCH(QPointF, expectedA);
        QFETCH(QPointF, expectedB);
        const ZarnMap map = MapBuilder().root("a", "A", 0, 0).free("b", "B", b.x(), b.y()).build();
        const G::Sizes sizes{{"a", QSizeF(100, 50)}, {"b", QSizeF(100, 50)}};
        G::Positions positions;
        // Starts from an empty table, fills it from the stored positions, and pushes overlapping
        // boxes apart.
        G::resolveStageOverlaps(map.nodes(), sizes, positions);
        QCOMPARE(positions.value("a"), expectedA);
        QCOMPARE(positions.value("b"), expectedB);
    }

    void stageOverlapsEndWithinPassLimit() {
        // Many nodes on one spot settle or stop after the pass limit, without hanging.
        MapBuilder builder;
        builder.root("n0", "N", 0, 0);
        for (int i = 1; i < 60; ++i)
            builder.free(QStringLiteral("n%1").arg(i), "N", 0, 0);
        const ZarnMap map = builder.build();
        G::Positions positions;
        // With no sizes, every node takes the default box, so all 60 start fully on top of each
        // other.
        G::resolveStageOverlaps(map.nodes(), {}, positions);
        // Every node ends up with an entry, and no coordinate is NaN or infinite.
        QCOMPARE(positions.size(), 60);
        for (const QPointF& p : positions)
            QVERIFY(std::isfinite(p.x()) && std::isfinite(p.y()));
    }
};

// Runs the slots without a GUI application; the .moc include supplies the Q_OBJECT code for a
// class defined in a .cpp file.
QTEST_GUILESS_MAIN(TestCanvasGeometry)
#include "tst_canvas_geometry.moc"
