/*
 * Qt Test cases for EdgeLayout and EdgeObstacleField. They cover where an edge leaves a box, the
 * shapes of hierarchy, reference and right-angle routes, how reference candidates are scored
 * against obstacle boxes, and how routeEdges turns a map's nodes and edges into routes. Expected
 * routes are written as exact control points and compared fuzzily. Where two computations must
 * agree exactly, identical is used instead. Damaged boxes are fed through every kind of route.
 * Seeded random maps check that the field's culled scoring gives the same scores and routes as the
 * full scan.
 */
#include "support/map_builder.h"
#include "utils/edge_layout.h"
#include "utils/edge_obstacle_field.h"

#include <QRandomGenerator>
#include <QTest>
#include <cmath>
#include <limits>

// Registers both types with the meta-type system so they can be columns in data-driven rows.
Q_DECLARE_METATYPE(EdgeConnection)
Q_DECLARE_METATYPE(EdgeRouteOptions)

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// curve and polyline build expected connections from four points; passing true as the fifth value
// marks a polyline.
EdgeConnection curve(QPointF s, QPointF c1, QPointF c2, QPointF e) {
    return {s, c1, c2, e};
}
EdgeConnection polyline(QPointF s, QPointF c1, QPointF c2, QPointF e) {
    return {s, c1, c2, e, true};
}

// Expected values are written in decimal, so compare points the way QPointF does (fuzzily).
bool closeTo(const EdgeConnection& a, const EdgeConnection& b) {
    // QPointF's == compares fuzzily, so expected values written in decimal match computed doubles.
    return a.isPolyline() == b.isPolyline() && a.start() == b.start() && a.control1() == b.control1() &&
           a.control2() == b.control2() && a.end() == b.end();
}

// Bit-for-bit, NaN matching NaN: the culled and the full obstacle scan must agree exactly.
bool sameValue(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}
bool samePoint(QPointF a, QPointF b) {
    return sameValue(a.x(), b.x()) && sameValue(a.y(), b.y());
}
bool identical(const EdgeConnection& a, const EdgeConnection& b) {
    return a.isPolyline() == b.isPolyline() && samePoint(a.start(), b.start()) &&
           samePoint(a.control1(), b.control1()) && samePoint(a.control2(), b.control2()) &&
           samePoint(a.end(), b.end());
}

// QDebug's text for a connection, used in failure messages.
QByteArray describe(const EdgeConnection& c) {
    QString text;
    QDebug(&text) << c;
    return text.toUtf8();
}

// A candidate whose 17 samples all fall on one point.
EdgeConnection pointCandidate(QPointF p) {
    return {p, p, p, p};
}

} // namespace

class TstEdgeLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void anchors_data() {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QPointF>("toward");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QPointF>("normal");
        // box spans x 0 to 100 and y 0 to 50, with its centre at (50, 25).
        const QRectF box(0, 0, 100, 50);
        QTest::newRow("same centre: middle of the right side")
            << box << QPointF(50, 25) << QPointF(100, 25) << QPointF(1, 0);
        QTest::newRow("straight right") << box << QPointF(500, 25) << QPointF(100, 25) << QPointF(1, 0);
        QTest::newRow("straight left") << box << QPointF(-500, 25) << QPointF(0, 25) << QPointF(-1, 0);
        QTest::newRow("straight up") << box << QPointF(50, -500) << QPointF(50, 0) << QPointF(0, -1);
        // From the centre, the ray to (150, 75) passes exactly through the corner (100, 50), and
        // the bottom side takes that tie.
        QTest::newRow("through a corner: bottom side")
            << box << QPointF(150, 75) << QPointF(100, 50) << QPointF(0, 1);
        // Towards (60, 1025) the ray moves 10 across for every 1000 down. After 25 down it is 0.25
        // across, at (50.25, 50).
        QTest::newRow("steep ray: bottom side")
            << box << QPointF(60, 1025) << QPointF(50.25, 50) << QPointF(0, 1);
        // Towards (-950, 125) the ray moves 1000 left for every 100 down. After 50 left it is 5
        // down, at (0, 30).
        QTest::newRow("shallow ray: left side")
            << box << QPointF(-950, 125) << QPointF(0, 30) << QPointF(-1, 0);
        // A zero-size box anchors at its own point, with the normal facing the side the target
        // lies on.
        QTest::newRow("zero size, sideways")
            << QRectF(10, 10, 0, 0) << QPointF(20, 10) << QPointF(10, 10) << QPointF(1, 0);
        QTest::newRow("zero size, below")
            << QRectF(10, 10, 0, 0) << QPointF(10, 20) << QPointF(10, 10) << QPointF(0, 1);
    }
    void anchors() {
        QFETCH(QRectF, rect);
        QFETCH(QPointF, toward);
        const EdgeAnchor anchor = EdgeLayout::anchorOnRect(rect, toward);
        // QTEST fetches the named column and compares it with the value.
        QTEST(anchor.point, "point");
        QTEST(anchor.normal, "normal");
    }

    void connection_data() {
        QTest::addColumn<QRectF>("source");
        QTest::addColumn<QRectF>("target");
        QTest::addColumn<EdgeRouteOptions>("options");
        QTest::addColumn<EdgeConnection>("expected");
        const QRectF a(0, 0, 100, 50);
        const EdgeRouteOptions reference{.reference = true};

        // Hierarchy curves: handles of 0.34 x anchor distance within 56…220.
        QTest::newRow("hierarchy, anchors 100 apart: handle 56")
            << a << QRectF(200, 0, 100, 50) << EdgeRouteOptions{}
            << curve({100, 25}, {156, 25}, {144, 25}, {200, 25});
        // 0.34 × 1000 = 340 is capped at 220, so the controls sit at 100 + 220 and 1100 - 220. In
        // the row above, 0.34 × 100 = 34 is raised to 56.
        QTest::newRow("hierarchy, anchors 1000 apart: handle 220")
            << a << QRectF(1100, 0, 100, 50) << EdgeRouteOptions{}
            << curve({100, 25}, {320, 25}, {880, 25}, {1100, 25});
        // The route is the same as with default options: anchors 400 apart, handle 0.34 × 400 =
        // 136.
        QTest::newRow("hierarchy ignores offset and obstacles")
            << a << QRectF(500, 0, 100, 50)
            << EdgeRouteOptions{.controlOffset = {40, 40}, .obstacles = {QRectF(200, 0, 100, 100)}}
            << curve({100, 25}, {236, 25}, {364, 25}, {500, 25});
        // Vertical: the anchors sit on the bottom side (y 50) and the top side (y 300), 250 apart,
        // giving a handle of 0.34 × 250 = 85.
        QTest::newRow("hierarchy downwards") << a << QRectF(0, 300, 100, 50) << EdgeRouteOptions{}
                                             << curve({50, 50}, {50, 135}, {50, 215}, {50, 300});
        // The target (25 to 75) has the same centre as the source, so both anchor on their right
        // sides, at x 100 and x 75. A distance of 25 raises the handle to 56, and both handles
        // point along +x.
        QTest::newRow("hierarchy between boxes with one centre")
            << a << QRectF(25, 0, 50, 50) << EdgeRouteOptions{}
            << curve({100, 25}, {156, 25}, {131, 25}, {75, 25});

        // Bowed reference curves: bulge 0.42 x L within 86…180, reach 0.28 x L within 54…150.
        QTest::newRow("reference, anchors 100 apart: bulge 86, reach 54")
            << a << QRectF(200, 0, 100, 50) << reference
            << curve({100, 25}, {154, 111}, {146, 111}, {200, 25});
        // L = 1000: 420 is capped at 180 and 280 at 150, so the controls sit 150 in from each
        // anchor and 180 below, at y 205. In the row above, 42 and 28 are raised to 86 and 54.
        QTest::newRow("reference, anchors 1000 apart: bulge 180, reach 150")
            << a << QRectF(1100, 0, 100, 50) << reference
            << curve({100, 25}, {250, 205}, {950, 205}, {1100, 25});
        // The offset moves both controls of the 100-apart curve: x 154 + 10 and 146 + 10, y 111 -
        // 20.
        QTest::newRow("reference moved by its control offset")
            << a << QRectF(200, 0, 100, 50) << EdgeRouteOptions{.controlOffset = {10, -20}, .reference = true}
            << curve({100, 25}, {164, 91}, {156, 91}, {200, 25});
        // The obstacle at x 140 to 160 and y 90 to 110 sits on the downward bow near y 111, so the
        // curve bows up to 25 - 86 = -61.
        QTest::newRow("reference bows the other way when the first side is blocked")
            << a << QRectF(200, 0, 100, 50)
            << EdgeRouteOptions{.obstacles = {QRectF(140, 90, 20, 20)}, .reference = true}
            << curve({100, 25}, {154, -61}, {146, -61}, {200, 25});
        // With a 300 gap the anchors are (94, 76) and (94, 376), L = 300. The bow is 0.42 × 300 =
        // 126 sideways, to x -32, and the reach is 0.28 × 300 = 84 along the line.
        QTest::newRow("stacked 300 apart: no loop, a bowed curve")
            << QRectF(0, 0, 188, 76) << QRectF(0, 376, 188, 76) << reference
            << curve({94, 76}, {-32, 160}, {-32, 292}, {94, 376});

        // Side loops around two stacked boxes.
        const QRectF top(0, 0, 188, 76);
        // The second box starts 100 below the first, which overlaps it, so both loop anchors sit
        // on the right side at x 188.
        const QRectF near(0, 100, 188, 76);
        QTest::newRow("side loop, centres 100 apart: bulge 118")
            << top << near << reference << curve({188, 38}, {306, 38}, {306, 138}, {188, 138});
        // Gap 100, centres 176 apart: the loop bulges 158.4, out to x 346.4.
        QTest::newRow("side loop, gap 100") << top << QRectF(0, 176, 188, 76) << reference
                                            << curve({188, 38}, {346.4, 38}, {346.4, 214}, {188, 214});
        // The obstacle at x 296 to 316 and y 60 to 120 lies across the right loop at x 306, so the
        // mirrored loop on the left is taken.
        QTest::newRow("side loop goes left when the right scores strictly worse")
            << top << near << EdgeRouteOptions{.obstacles = {QRectF(296, 60, 20, 60)}, .reference = true}
            << curve({0, 38}, {-118, 38}, {-118, 138}, {0, 138});
        // A positive x offset keeps the right loop despite that obstacle and moves its controls
        // out by 5, to 306 + 5.
        QTest::newRow("offset (5, 0) forces the right loop")
            << top << near
            << EdgeRouteOptions{.controlOffset = {5, 0},
                                .obstacles = {QRectF(296, 60, 20, 60)},
                                .reference = true}
            << curve({188, 38}, {311, 38}, {311, 138}, {188, 138});
        // A negative x offset takes the left loop, moved out by 5 to -123.
        QTest::newRow("offset (-5, 0) forces the left loop")
            << top << near << EdgeRouteOptions{.controlOffset = {-5, 0}, .reference = true}
            << curve({0, 38}, {-123, 38}, {-123, 138}, {0, 138});
        // An x of 0.5 chooses no side, so both loops are scored. The right loop wins the tie and
        // is shifted by the offset (0.5, 30).
        QTest::newRow("offset (0.5, 30) scores both loops; right wins a tie")
            << top << near << EdgeRouteOptions{.controlOffset = {0.5, 30}, .reference = true}
            << curve({188, 38}, {306.5, 68}, {306.5, 168}, {188, 138});

        // Right-angle connectors.
        QTest::newRow("right angle to the right")
            << a << QRectF(300, 200, 100, 50) << EdgeRouteOptions{.rightAngle = true}
            << polyline({100, 25}, {200, 25}, {200, 225}, {300, 225});
        // Leaves the left side and turns at x -100, half-way between 0 and -200; neither the
        // reference flag nor the offset changes the route.
        QTest::newRow("right angle to the left, even for a reference")
            << a << QRectF(-300, 200, 100, 50)
            << EdgeRouteOptions{.controlOffset = {50, 50}, .reference = true, .rightAngle = true}
            << polyline({0, 25}, {-100, 25}, {-100, 225}, {-200, 225});
    }
    void connection() {
        QFETCH(QRectF, source);
        QFETCH(QRectF, target);
        QFETCH(EdgeRouteOptions, options);
        QFETCH(EdgeConnection, expected);
        const EdgeConnection actual = EdgeLayout::connection(source, target, options);
        // On failure, both routes are printed as QDebug text.
        QVERIFY2(closeTo(actual, expected), describe(actual) + " expected " + describe(expected));
    }

    void sideLoopNeedsStackedBoxesCloserThan220_data() {
        QTest::addColumn<QRectF>("target");
        QTest::addColumn<bool>("loop");
        const QRectF source(0, 0, 188, 76);
        // The source's bottom is at y 76: targets 219 below it get a loop, and 220 below do not.
        QTest::newRow("gap 219") << QRectF(0, 295, 188, 76) << true;
        QTest::newRow("gap 220") << QRectF(0, 296, 188, 76) << false;
        QTest::newRow("overlapping") << QRectF(50, 20, 188, 76) << true;
        // Horizontal centre distances of 134 and 136 fall either side of 0.72 × 188 = 135.36.
        QTest::newRow("above, centres 134 apart (< 0.72 x 188)") << QRectF(188, -176, 80, 76) << true;
        QTest::newRow("beside, centres 136 apart, no overlap") << QRectF(188, 50, 84, 76) << false;
    }
    void sideLoopNeedsStackedBoxesCloserThan220() {
        QFETCH(QRectF, target);
        QTEST(EdgeLayout::shouldUseSideLoop(QRectF(0, 0, 188, 76), target), "loop");
    }

    // Obstacle (0, 0, 100, 100) grows to (-12, -12)…(112, 112).
    void scoreOfOneSample_data() {
        QTest::addColumn<QPointF>("sample");
        QTest::addColumn<int>("cost");
        // Inside, or on the left or top edge, costs 100; the right and bottom edges count as
        // outside.
        QTest::newRow("inside") << QPointF(50, 50) << 100;
        QTest::newRow("on the left edge: inside") << QPointF(-12, 50) << 100;
        QTest::newRow("on the right edge: outside, distance 0") << QPointF(112, 50) << 34;
        QTest::newRow("on the bottom edge: outside, distance 0") << QPointF(50, 112) << 34;
        // Outside, the cost is 34 minus the distance, rounded: 34 at distance 0, 24 at 10, 1 at
        // 33.5 and 0 at 34.
        QTest::newRow("10 away") << QPointF(122, 50) << 24;
        QTest::newRow("33.5 away rounds half up") << QPointF(145.5, 50) << 1;
        QTest::newRow("34 away costs nothing") << QPointF(146, 50) << 0;
        // (115, 116) is 3 right of and 4 below the corner (112, 112), a distance of 5, so the cost
        // is 34 - 5 = 29.
        QTest::newRow("near a corner") << QPointF(115, 116) << 29;
    }
    void scoreOfOneSample() {
        QFETCH(QPointF, sample);
        QFETCH(int, cost);
        // The box passed in is already the grown one.
        QCOMPARE(EdgeLayout::sampleCost(sample, QRectF(-12, -12, 124, 124)), cost);
    }

    void scoreAddsUpEverySampleAndObstacle() {
        // Every sample of a candidate held at one point lies deep inside the grown obstacle.
        const QList<QRectF> obstacle{QRectF(0, 0, 100, 100)};
        // Seventeen samples at 100 each give 1700, listing the obstacle twice doubles that, and a
        // point far below costs nothing.
        QCOMPARE(EdgeLayout::referenceScore(pointCandidate({50, 50}), obstacle), 17 * 100);
        QCOMPARE(EdgeLayout::referenceScore(pointCandidate({50, 50}), obstacle + obstacle), 2 * 17 * 100);
        QCOMPARE(EdgeLayout::referenceScore(pointCandidate({50, 500}), obstacle), 0);
    }

    void scoreSamplesTheCubicEvenForAPolyline() {
        // t = i / 18 on the cubic of (0,0) (0,0) (180,0) (180,0); a polyline reading would differ.
        const EdgeConnection route = polyline({0, 0}, {0, 0}, {180, 0}, {180, 0});
        qint64 expected = 0;
        for (int i = 1; i <= 17; ++i)
            expected += EdgeLayout::sampleCost(route.cubicPointAt(i / 18.0), QRectF(60, -12, 24, 24));
        // The zero-size obstacle at (72, 0) is scored as (60, -12, 24, 24), the same box the
        // expected sum uses.
        QCOMPARE(EdgeLayout::referenceScore(route, {QRectF(72, 0, 0, 0)}), expected);
        // The samples pass close to that box, so the check above compares a non-zero sum.
        QVERIFY(expected > 0);
    }

    void pointsAndPaths() {
        const EdgeConnection c = curve({0, 0}, {0, 100}, {100, 100}, {100, 0});
        // At t = 0.5 the cubic is (P0 + 3P1 + 3P2 + P3) / 8 = (400 / 8, 600 / 8) = (50, 75).
        QCOMPARE(c.pointAt(0), QPointF(0, 0));
        QCOMPARE(c.pointAt(0.5), QPointF(50, 75));
        QCOMPARE(c.pointAt(1), QPointF(100, 0));
        const QPainterPath curvePath = c.toPath();
        // A MoveTo plus one cubic: a CurveTo element followed by its two CurveToData elements.
        QCOMPARE(curvePath.elementCount(), 4);
        QCOMPARE(curvePath.elementAt(1).type, QPainterPath::CurveToElement);
        QCOMPARE(curvePath.currentPosition(), QPointF(100, 0));

        const EdgeConnection p = polyline({0, 0}, {10, 0}, {10, 20}, {30, 20});
        QCOMPARE(p.pointAt(0), QPointF(0, 0));
        // t from 0 to 0.5 runs along the first segment and from 0.5 to 1 along the last one, so
        // 0.25 is half-way to the first bend.
        QCOMPARE(p.pointAt(0.25), QPointF(5, 0));
        QCOMPARE(p.pointAt(0.5), QPointF(10, 0)); // the first bend, never the middle segment
        QCOMPARE(p.pointAt(0.75), QPointF(20, 20));
        QCOMPARE(p.pointAt(1), QPointF(30, 20));
        const QPainterPath linePath = p.toPath();
        QCOMPARE(linePath.elementCount(), 4);
        for (int i = 1; i < 4; ++i)
            QCOMPARE(linePath.elementAt(i).type, QPainterPath::LineToElement);
        // The second LineTo ends at the second bend.
        QCOMPARE(linePath.elementAt(2), QPainterPath::Element({10, 20, QPainterPath::LineToElement}));
    }

    // NaN, infinite and huge coordinates, zero and negative sizes: every kind of route comes back,
    // and a route that cannot be drawn gives an empty path rather than a broken one.
    void badBoxesNeverBreakRouting_data() {
        QTest::addColumn<QRectF>("box");
        QTest::newRow("NaN position") << QRectF(kNaN, 10, 100, 50);
        QTest::newRow("NaN size") << QRectF(0, 0, kNaN, kNaN);
        QTest::newRow("infinite position") << QRectF(-kInf, kInf, 100, 50);
        QTest::newRow("huge position") << QRectF(1e308, -1e308, 100, 50);
        QTest::newRow("huge size") << QRectF(-1e300, -1e300, 1.7e308, 1.7e308);
        QTest::newRow("zero size") << QRectF(40, 40, 0, 0);
        QTest::newRow("negative size") << QRectF(300, 300, -500, -90);
    }
    void badBoxesNeverBreakRouting() {
        QFETCH(QRectF, box);
        const QRectF normal(0, 0, 188, 76);
        // The damaged box, a normal box and a box with NaN corners all serve as obstacles.
        const QList<QRectF> obstacles{box, normal, QRectF(kNaN, kNaN, 1, 1)};
        // The four kinds tried: hierarchy, scored reference, reference with a NaN offset, and
        // right angle.
        for (const EdgeRouteOptions& options :
             {EdgeRouteOptions{}, EdgeRouteOptions{.obstacles = obstacles, .reference = true},
              EdgeRouteOptions{.controlOffset = {kNaN, 3}, .reference = true},
              EdgeRouteOptions{.rightAngle = true}}) {
            for (const auto& [from, to] :
                 {std::pair{box, normal}, std::pair{normal, box}, std::pair{box, box}}) {
                const EdgeConnection route = EdgeLayout::connection(from, to, options);
                // Only these coordinates are checked; when any of them is not finite, the route
                // must give an empty path.
                const bool finite =
                    std::isfinite(route.pointAt(0).x()) && std::isfinite(route.pointAt(1).y()) &&
                    std::isfinite(route.control1().x()) && std::isfinite(route.control2().y());
                if (!finite)
                    QVERIFY(route.toPath().isEmpty());
                // The result is not checked; the call only has to return for a damaged route.
                route.pointAt(0.5);
            }
        }
        // The same boxes as nodes of a map: sizes from the table, edges to missing nodes skipped.
        const ZarnMap map = MapBuilder()
                                .root("r")
                                .child("a", "r", "", 400, 0)
                                .child("b", "a", "", 400, 300)
                                .reference("x", "b", "r")
                                .reference("y", "r", "ghost")
                                .reference("z", "a", "b")
                                .build();
        EdgeRoutingInput input{.nodes = map.nodes(), .edges = map.edges()};
        // Node a takes the damaged box as its size and display position.
        input.sizes.insert("a", box.size());
        input.displayPositions.insert("a", box.topLeft());
        const QList<RoutedEdge> routes = EdgeLayout::routeEdges(input);
        // There are five edges, and the one to the missing node gives no route. edgeIndex keeps
        // each route's place in the map's edge list, so the last index is 4, not 3.
        QCOMPARE(routes.size(), 4);
        QCOMPARE(routes.last().edgeIndex, 4);
    }

    void routeEdgesUsesDisplayBoxesAndSettings() {
        const ZarnMap map = MapBuilder()
                                .root("r", "Root", 0, 0)
                                .child("c", "r", "Child", 300, 200)
                                .edge(ZarnEdge("x", "c", "r", true, "see", 0, 40))
                                .reference("lost", "c", "ghost")
                                .build();
        EdgeRoutingInput input{
            .nodes = map.nodes(), .edges = map.edges(), .sceneOffset = {-10, -20}, .rightAngle = true};
        input.sizes.insert("r", QSizeF(100, 50));
        input.displayPositions.insert("c", QPointF(400, 200));
        const QRectF root(10, 20, 100, 50);
        const QRectF child(410, 220, 188, 76); // display position, default size
        // c has no size entry, so it takes the default 188 by 76, placed at its display position
        // instead of its stored (300, 200).
        QCOMPARE(EdgeLayout::nodeBox(map.nodes().at(1), input), child);

        const QList<RoutedEdge> routes = EdgeLayout::routeEdges(input);
        QCOMPARE(routes.size(), 2);
        // Edge 0 is the parent link, routed at right angles. Edge 1 is the arrow, with its offset
        // (0, 40). The edge to ghost gives no route.
        QCOMPARE(routes[0].edgeIndex, 0);
        QVERIFY(identical(routes[0].route, EdgeLayout::connection(root, child, {.rightAngle = true})));
        QCOMPARE(routes[1].edgeIndex, 1);
        QVERIFY(!routes[1].route.isPolyline()); // arrows stay curved under the right-angle setting
        QVERIFY(identical(routes[1].route, EdgeLayout::connection(
                                               child, root, {.controlOffset = {0, 40}, .reference = true})));
    }

    // a and b side by side; "block" sits where the arrow would bow by default.
    void arrowsAvoidOtherNodesUnlessBent_data() {
        QTest::addColumn<double>("offsetY");
        QTest::addColumn<bool>("avoidObstacles");
        QTest::addColumn<bool>("bowsAway");
        // Rows: the arrow's y offset, whether obstacles are passed, and whether the arrow should
        // bow up, away from block.
        QTest::newRow("no offset: scored, bows away") << 0.0 << true << true;
        QTest::newRow("bent arrow ignores obstacles") << 1.0 << true << false;
        QTest::newRow("export passes no obstacles") << 0.0 << false << false;
    }
    void arrowsAvoidOtherNodesUnlessBent() {
        QFETCH(double, offsetY);
        QFETCH(bool, avoidObstacles);
        QFETCH(bool, bowsAway);
        const ZarnMap map = MapBuilder()
                                .free("a", "", 0, 0)
                                .free("b", "", 600, 0)
                                .free("block", "", 250, 140)
                                .edge(ZarnEdge("x", "a", "b", true, "", 0, offsetY))
                                .build();
        const EdgeRoutingInput input{
            .nodes = map.nodes(), .edges = map.edges(), .avoidObstacles = avoidObstacles};
        const QList<RoutedEdge> routes = EdgeLayout::routeEdges(input);
        QCOMPARE(routes.size(), 1);
        // The default side bows downwards (+y) for an arrow running to the right.
        QCOMPARE(routes[0].route.pointAt(0.5).y() < 38, bowsAway);
    }

    void obstacleRule() {
        // r with children a (left) and b (right); the arrow runs a -> b; f is free.
        const ZarnMap map = MapBuilder()
                                .root("r", "", 0, 0)
                                .child("a", "r", "", -500, 100)
                                .child("b", "r", "", 500, 100)
                                .free("f", "", 0, 400)
                                .reference("x", "a", "b")
                                .build();
        const EdgeRoutingInput input{.nodes = map.nodes(), .edges = map.edges(), .rightAngle = true};
        const EdgeObstacleField field = EdgeObstacleField::forMap(input);
        // The arrow's own end nodes a and b are left out of its obstacles.
        const QList<QRectF> obstacles = field.obstaclesFor("a", "b");
        // Two node boxes, r and f, then 13 small boxes for each of the two parent links.
        QCOMPARE(obstacles.size(), 2 + 2 * 13);
        QCOMPARE(obstacles[0], QRectF(0, 0, 188, 76));   // r
        QCOMPARE(obstacles[1], QRectF(0, 400, 188, 76)); // f
        const EdgeConnection toA =
            EdgeLayout::connection(QRectF(0, 0, 188, 76), QRectF(-500, 100, 188, 76), {.rightAngle = true});
        // The first 13 follow the right-angle link r > a at t = 3/18 through 15/18, each a 22 by
        // 22 box centred on the route point.
        for (int k = 3; k <= 15; ++k) {
            const QPointF centre = toA.pointAt(k / 18.0);
            QCOMPARE(obstacles[2 + k - 3], QRectF(centre - QPointF(11, 11), QSizeF(22, 22)));
        }
    }

    // The culled scoring must give exactly the full scan's scores and routes, on ordinary maps
    // and on maps holding damaged boxes.
    void culledScoringMatchesFullScan_data() {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<bool>("damaged");
        // Every fourth seed also adds damaged boxes.
        for (quint32 seed = 1; seed <= 24; ++seed)
            QTest::addRow("seed %u%s", seed, seed % 4 == 0 ? " damaged" : "") << seed << (seed % 4 == 0);
    }
    void culledScoringMatchesFullScan() {
        QFETCH(quint32, seed);
        QFETCH(bool, damaged);
        QRandomGenerator random(seed);
        const auto uniform = [&](double lo, double hi) { return lo + random.generateDouble() * (hi - lo); };
        const int nodeCount = 60;
        // Seeds divisible by 3 crowd the 60 nodes into ±600, and other seeds spread them over
        // ±3000; even seeds route parent links at right angles.
        const double spread = seed % 3 == 0 ? 600 : 3000; // crowded or roomy
        MapBuilder builder;
        EdgeRoutingInput input{.rightAngle = seed % 2 == 0};
        for (int i = 0; i < nodeCount; ++i) {
            const QString id = QString::number(i);
            const double x = uniform(-spread, spread);
            const double y = uniform(-spread, spread);
            if (i == 0)
                builder.root(id, "", x, y);
            else
                builder.child(id, QString::number(random.bounded(i)), "", x, y);
            const int kind = random.bounded(8);
            if (kind == 0)
                continue; // no size: 188 x 76
            // One node in eight keeps the default size, one in eight gets zero size, and the rest
            // get random sizes.
            input.sizes.insert(id, kind == 1 ? QSizeF(0, 0) : QSizeF(uniform(20, 400), uniform(20, 200)));
        }
        if (damaged) {
            const QList<std::pair<QPointF, QSizeF>> bad{{{kNaN, 0}, {100, 50}},
                                                        {{0, 0}, {kInf, 50}},
                                                        {{1e300, -1e300}, {100, 50}},
                                                        {{0, 0}, {-300, -200}},
                                                        {{-1e307, 0}, {1e308, 1e308}}};
            for (int i = 0; i < bad.size(); ++i) {
                const QString id = QString::number(random.bounded(nodeCount));
                // Five random nodes, possibly the same node more than once, get a damaged position
                // and size.
                input.displayPositions.insert(id, bad[i].first);
                input.sizes.insert(id, bad[i].second);
            }
        }
        for (int i = 0; i < 15; ++i) {
            const QString from = QString::number(random.bounded(nodeCount));
            const QString to = QString::number(random.bounded(nodeCount));
            // Fifteen reference arrows between random nodes; self-links and repeats can occur.
            builder.reference(QStringLiteral("x%1").arg(i), from, to);
        }
        const ZarnMap map = builder.build();
        input.nodes = map.nodes();
        input.edges = map.edges();

        const EdgeObstacleField field = EdgeObstacleField::forMap(input);
        const QList<RoutedEdge> routes = EdgeLayout::routeEdges(input);
        // One batch mixing every arrow's candidates, each with its own end nodes left out.
        QList<EdgeObstacleField::Candidate> batch;
        QList<qint64> expected;
        for (const RoutedEdge& routed : routes) {
            const ZarnEdge& edge = input.edges.at(routed.edgeIndex);
            // Only reference arrows are compared and scored here.
            if (!edge.isReference())
                continue;
            const QList<QRectF> obstacles = field.obstaclesFor(edge.fromNodeId(), edge.toNodeId());
            const QRectF from = EdgeLayout::nodeBox(*map.findNode(edge.fromNodeId()), input);
            const QRectF to = EdgeLayout::nodeBox(*map.findNode(edge.toNodeId()), input);
            // The full scan: connection() given every obstacle for this arrow.
            const EdgeConnection full =
                EdgeLayout::connection(from, to, {.obstacles = obstacles, .reference = true});
            QVERIFY2(identical(routed.route, full), describe(routed.route) + " != " + describe(full));
            // The field's own referenceRoute must agree with the full scan bit for bit as well.
            QVERIFY(identical(field.referenceRoute(from, to, edge.fromNodeId(), edge.toNodeId()), full));

            // The chosen route and curves wandering over the map.
            QList<EdgeConnection> candidates{routed.route};
            for (int k = 0; k < 6; ++k) {
                const auto point = [&] {
                    return QPointF(uniform(-spread, spread), uniform(-spread, spread));
                };
                // Random curves from centre to centre reach far more of the map than a real route
                // would.
                candidates.append(curve(from.center(), point(), point(), to.center()));
            }
            for (const EdgeConnection& candidate : candidates) {
                // Each candidate carries its end ids, so the field leaves those nodes out, as
                // obstaclesFor does.
                batch.append({candidate, edge.fromNodeId(), edge.toNodeId()});
                expected.append(EdgeLayout::referenceScore(candidate, obstacles));
            }
        }
        // A single scores() call over every arrow's candidates must return the full-scan scores,
        // in the same order.
        QCOMPARE(field.scores(batch), expected);
    }
};

// Runs the slots without a GUI application; the .moc include supplies the Q_OBJECT code for a
// class defined in a .cpp file.
QTEST_GUILESS_MAIN(TstEdgeLayout)
#include "tst_edge_layout.moc"
