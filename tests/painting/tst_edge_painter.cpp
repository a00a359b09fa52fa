/*
 * Tests edge drawing and the background grid. For edges it checks EdgeLook sizes, arrowhead
 * geometry from EdgeRouteCache, and which edges EdgePainter keeps for the displayed nodes. It also
 * checks that routes kept across setInput calls match a fresh painter and that the changed area
 * covers every moved route. Further cases cover when a repaint is requested and whether painting
 * in bands gives the same pixels as painting whole. For the grid it checks GridPainter's line
 * offsets, pixels and repaint test. Each edge test builds a map, turns it into an EdgePaintInput
 * and reads the painter's PaintedEdge list.
 */
#include "painting/edge_painter.h"
#include "painting/grid_painter.h"
#include "support/map_builder.h"
#include "utils/edge_layout.h"

#include <QImage>
#include <QPainter>
#include <QtTest>
#include <algorithm>
#include <random>

namespace {

// The points of a path's elements, in order.
QList<QPointF> pointsOf(const QPainterPath& path) {
    // Move-to elements are included, so a path made of separate strokes lists each stroke's start
    // point again.
    QList<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i)
        points.append(path.elementAt(i));
    return points;
}

EdgePaintInput inputOf(const ZarnMap& map) {
    // Only nodes, edges and colour are set; display positions, sizes, scene offset and right-angle
    // routing keep their defaults.
    EdgePaintInput input;
    input.nodes = map.nodes();
    input.edges = map.edges();
    input.edgeColor = Qt::black;
    return input;
}

// Painted edges refer to input edges by edgeIndex, because edges left out of the painted list
// would shift positions. The edge is found by id and nullptr is returned when it was not painted.
const PaintedEdge* paintedEdge(EdgePainter& painter, const QString& edgeId) {
    for (const PaintedEdge& edge : painter.edges()) {
        if (painter.input().edges.at(edge.edgeIndex).id() == edgeId)
            return &edge;
    }
    return nullptr;
}

} // namespace

class TstEdgePainter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void strokeAndArrowheadFollowTheMode_data() {
        QTest::addColumn<bool>("stage");
        QTest::addColumn<double>("fontScale");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<double>("length");
        QTest::addColumn<double>("halfWidth");
        // Outside stage mode the font scale has no effect. In stage mode the arrow scales with the
        // font scale, clamped to at least 1: 0.8 gives 14 and 2 gives 28.
        QTest::newRow("normal") << false << 2.0 << 3.0 << 0.62 << 11.0 << 5.5;
        QTest::newRow("stage at scale 1") << true << 1.0 << 4.0 << 0.72 << 14.0 << 7.0;
        QTest::newRow("stage below 1 counts as 1") << true << 0.8 << 4.0 << 0.72 << 14.0 << 7.0;
        QTest::newRow("stage at scale 2") << true << 2.0 << 4.0 << 0.72 << 28.0 << 14.0;
    }
    void strokeAndArrowheadFollowTheMode() {
        QFETCH(bool, stage);
        QFETCH(double, fontScale);
        QFETCH(double, width);
        QFETCH(double, opacity);
        QFETCH(double, length);
        QFETCH(double, halfWidth);
        const EdgeLook look = EdgeLook::canvas(stage, fontScale);
        QCOMPARE(look.strokeWidth, width);
        QCOMPARE(look.opacity, opacity);
        // Arriving from the left at (100, 50): an open V, two strokes from the tip.
        const EdgeConnection route({0, 50}, {20, 50}, {60, 50}, {100, 50});
        const QPainterPath head = EdgeRouteCache::arrowHead(route, look.arrowLength, look.arrowHalfWidth);
        // Expected order: the tip, one wing, a move back to the tip, then the other wing. Both
        // wings lie length units back along the arrival direction and halfWidth units to each
        // side.
        QCOMPARE(pointsOf(head),
                 (QList<QPointF>{
                     {100, 50}, {100 - length, 50 + halfWidth}, {100, 50}, {100 - length, 50 - halfWidth}}));
        QVERIFY(head.elementAt(2).isMoveTo());
    }

    void noArrowheadWithoutArrivingDirection() {
        // The last control point equals the end point, so there is no direction of arrival and no
        // arrowhead is drawn.
        const EdgeConnection route({0, 0}, {30, 0}, {100, 40}, {100, 40});
        QVERIFY(EdgeRouteCache::arrowHead(route, 11, 5.5).isEmpty());
    }

    void edgesFollowTheDisplayedNodesAndTheirKind() {
        const ZarnMap map = MapBuilder()
                                .root("r", "Root", 0, 0)
                                .child("a", "r", "A", 500, 300)
                                .child("hidden", "a", "Hidden", 900, 300)
                                .reference("ref", "r", "a")
                                .reference("toHidden", "hidden", "r")
                                .build();
        EdgePaintInput input = inputOf(map);
        // The hidden node stays in the map's edges but not in the displayed nodes, so both edges
        // touching it must be dropped.
        input.nodes.removeIf([](const ZarnNode& n) { return n.id() == QLatin1String("hidden"); });
        // With right-angle routing, hierarchy edges become polylines with no arrowhead. The
        // reference keeps its arrowhead and curved route.
        input.rightAngle = true;
        EdgePainter painter;
        painter.setInput(input);
        QCOMPARE(painter.edges().size(), 2); // both edges of the hidden node are left out
        // "e-r-a" is the id the builder gives to the hierarchy edge from r to a.
        const PaintedEdge* hierarchy = paintedEdge(painter, "e-r-a");
        const PaintedEdge* reference = paintedEdge(painter, "ref");
        QVERIFY(hierarchy && reference);
        QVERIFY(hierarchy->head.isEmpty());
        QVERIFY(hierarchy->route.isPolyline());
        QVERIFY(!reference->head.isEmpty());
        QVERIFY(!reference->route.isPolyline());
    }

    void referenceArrowsAvoidObstaclesOnlyWithoutControlOffset() {
        // Two stacked nodes take a side loop; a third node on the right makes the left loop win.
        const auto mapWith = [](double offsetX) {
            // The edge is built as a reference (true) with a horizontal control offset of offsetX.
            return MapBuilder()
                .free("a", "A", 0, 0)
                .free("b", "B", 0, 200)
                .free("block", "Block", 260, 60)
                .edge(ZarnEdge(QStringLiteral("ref"), QStringLiteral("a"), QStringLiteral("b"), true,
                               QString(), offsetX, 0))
                .build();
        };
        // The default node size is 188 by 76, placed at each node's position; these rects match a
        // and b.
        const QRectF a(0, 0, 188, 76), b(0, 200, 188, 76);
        EdgePainter painter;
        painter.setInput(inputOf(mapWith(0)));
        const EdgeConnection avoiding = paintedEdge(painter, "ref")->route;
        QVERIFY(avoiding.control1().x() < 0); // bowed to the left, away from the block
        EdgeRoutingInput routing;
        routing.nodes = mapWith(0).nodes();
        routing.edges = mapWith(0).edges();
        // With no control offset the painter must use the same obstacle-aware route that
        // EdgeLayout::routeEdges gives for the whole map.
        QCOMPARE(avoiding, EdgeLayout::routeEdges(routing).first().route);

        painter.setInput(inputOf(mapWith(0.5)));
        // Any non-zero control offset skips obstacle avoidance and gives the plain connection
        // between the two boxes.
        QCOMPARE(paintedEdge(painter, "ref")->route,
                 EdgeLayout::connection(a, b, {.controlOffset = {0.5, 0}, .reference = true}));
    }

    void unchangedRoutesAreNotRoutedAgain() {
        MapBuilder builder;
        builder.root("r", "Root", 0, 0).child("a", "r", "A", 400, 0).child("b", "r", "B", 400, 200);
        builder.free("far", "Far", 2000, 2000).reference("ref", "a", "b");
        const ZarnMap map = builder.build();
        EdgePainter painter;
        painter.setInput(inputOf(map));
        painter.edges();
        // Three routes in total: the hierarchy edges r-a and r-b, and the reference a-b.
        QCOMPARE(painter.routesComputedLastUpdate(), 3);

        // A node far from every route moves: nothing is routed again, nothing is repainted.
        painter.takeChangedArea();
        EdgePaintInput moved = inputOf(map);
        moved.displayPositions.insert(QStringLiteral("far"), QPointF(2100, 2000));
        painter.setInput(moved);
        painter.edges();
        QCOMPARE(painter.routesComputedLastUpdate(), 0);
        QVERIFY(painter.takeChangedArea().isEmpty());
        // Next to the arrow it may change the arrow's best side: only the arrow is routed again.
        moved.displayPositions.insert(QStringLiteral("far"), QPointF(500, 100));
        painter.setInput(moved);
        painter.edges();
        QCOMPARE(painter.routesComputedLastUpdate(), 1);
        // The same input again must route nothing, because the cache compares against the last
        // input.
        painter.setInput(moved);
        painter.edges();
        QCOMPARE(painter.routesComputedLastUpdate(), 0);
    }

    void keptRoutesMatchRoutingAfresh() {
        // A grid of nodes with hierarchy edges and arrows; nodes move, grow, vanish and come back. After
        // every step the kept routes equal a fresh painter's, and the changed area covers every route
        // that moved.
        MapBuilder builder;
        builder.root("n0", "Root", 0, 0);
        // Thirty-five children laid out in rows of six, each linked to its left neighbour, with
        // the first of each row linked to the root. For example, n7 hangs from n6 at (240, 120),
        // and n6 hangs from n0 at (0, 120).
        for (int i = 1; i < 36; ++i)
            builder.child(QStringLiteral("n%1").arg(i), QStringLiteral("n%1").arg(i % 6 ? i - 1 : 0), "Node",
                          (i % 6) * 240.0, (i / 6) * 120.0);
        // Fourteen arrows spread over the grid: arrow k runs from n(7k mod 36) to n(11k+5 mod 36),
        // so arrow 0 runs from n0 to n5.
        for (int k = 0; k < 14; ++k)
            builder.reference(QStringLiteral("ref%1").arg(k), QStringLiteral("n%1").arg((k * 7) % 36),
                              QStringLiteral("n%1").arg((k * 11 + 5) % 36));
        const ZarnMap map = builder.build();
        EdgePainter kept;
        EdgePaintInput input = inputOf(map);
        kept.setInput(input);
        kept.edges();
        kept.takeChangedArea();
        // A fixed seed keeps the sequence of changes the same on every run.
        std::mt19937 rng(7);
        for (int step = 0; step < 60; ++step) {
            const ZarnNode& node = map.nodes().at(int(rng() % map.nodes().size()));
            const QList<PaintedEdge> before = kept.edges();
            // Each step makes one change. It moves a node up to 150 by 100 from its stored
            // position, or sets its size in 150–349 by 60–149, or restores all nodes and, on odd
            // steps, removes the chosen one.
            switch (rng() % 3) {
            case 0:
                input.displayPositions.insert(node.id(), QPointF(node.positionX() + int(rng() % 300) - 150,
                                                                 node.positionY() + int(rng() % 200) - 100));
                break;
            case 1:
                input.sizes.insert(node.id(), QSizeF(150 + rng() % 200, 60 + rng() % 90));
                break;
            default:
                input.nodes = map.nodes();
                if (step % 2)
                    input.nodes.removeIf([&](const ZarnNode& n) { return n.id() == node.id(); });
            }
            kept.setInput(input);
            // The area is taken before kept.edges() is called at this step. It is widened by 0.01
            // so that bounds equal to its edge are not lost to rounding in contains().
            const QRectF changedArea = kept.takeChangedArea().adjusted(-0.01, -0.01, 0.01, 0.01);
            EdgePainter fresh;
            fresh.setInput(input);
            const QList<PaintedEdge>& expected = fresh.edges();
            const QList<PaintedEdge>& actual = kept.edges();
            QCOMPARE(actual.size(), expected.size());
            for (qsizetype i = 0; i < expected.size(); ++i) {
                QCOMPARE(actual[i].edgeIndex, expected[i].edgeIndex);
                QCOMPARE(actual[i].route, expected[i].route);
                QCOMPARE(actual[i].bounds, expected[i].bounds);
            }
            // Each route that vanished or changed must have its old bounds, and its new bounds if
            // it still exists, inside the changed area, or stale pixels would stay on screen.
            for (const PaintedEdge& old : before) {
                const auto now = std::find_if(actual.cbegin(), actual.cend(), [&](const PaintedEdge& e) {
                    return e.edgeIndex == old.edgeIndex;
                });
                if (now == actual.cend() || !(now->route == old.route)) {
                    QVERIFY(changedArea.contains(old.bounds));
                    if (now != actual.cend())
                        QVERIFY(changedArea.contains(now->bounds));
                }
            }
        }
    }

    void repaintOnlyWhenTheInputDiffers() {
        const ZarnMap map = MapBuilder().root("r").child("a", "r", "A", 300, 0).build();
        EdgePainter painter;
        const EdgePaintInput input = inputOf(map);
        painter.setInput(input);
        QVERIFY(!painter.shouldRepaint(input));
        EdgePaintInput offset = input;
        // Even a 1e-9 shift of the scene offset counts as a change.
        offset.sceneOffset = QPointF(0, 1e-9);
        QVERIFY(painter.shouldRepaint(offset));
        EdgePaintInput colour = input;
        colour.edgeColor = Qt::white;
        QVERIFY(painter.shouldRepaint(colour));
        EdgePaintInput rebuilt = input;
        // A copied list with equal nodes still counts as changed.
        rebuilt.nodes = QList<ZarnNode>(map.nodes().cbegin(), map.nodes().cend()); // same values, new list
        QVERIFY(painter.shouldRepaint(rebuilt));
    }

    void paintingInBandsMatchesPaintingWhole_data() {
        QTest::addColumn<double>("pieceLength");
        // The canvas piece length and a much shorter one, so that a curve splits into many pieces.
        QTest::newRow("canvas pieces") << EdgeRouteCache::pieceLength;
        QTest::newRow("short sheet pieces") << 64.0;
    }

    void paintingInBandsMatchesPaintingWhole() {
        // A long curve and arrow, painted whole and in bands of 37 rows.
        QFETCH(double, pieceLength);
        const ZarnMap map = MapBuilder()
                                .root("r", "Root", 0, 0)
                                .child("a", "r", "A", 60, 2600)
                                .reference("ref", "a", "r")
                                .build();
        EdgeLook look;
        look.pieceLength = pieceLength;
        EdgePainter painter(look);
        painter.setInput(inputOf(map));
        const QSize size(400, 2800);
        QImage whole(size, QImage::Format_RGB32);
        whole.fill(Qt::white);
        {
            QPainter p(&whole);
            painter.paint(p);
        }
        // The hierarchy edge must actually be split into pieces, or the banded run would not use
        // the piece path.
        QVERIFY(!paintedEdge(painter, "e-r-a")->pieces.isEmpty());
        QImage banded(size, QImage::Format_RGB32);
        banded.fill(Qt::white);
        // 2800 is not a multiple of 37, so the last band reaches past the image; the clip rect
        // limits what is drawn in it.
        for (int top = 0; top < size.height(); top += 37) {
            QImage band(size.width(), 37, QImage::Format_RGB32);
            band.fill(Qt::white);
            {
                QPainter p(&band);
                p.translate(0, -top);
                painter.paint(p, QRectF(0, top, size.width(), 37));
            }
            // The temporary QPainter ends at the end of the statement, before the next band is
            // drawn.
            QPainter(&banded).drawImage(0, top, band);
        }
        QCOMPARE(banded, whole);
        QImage blank(size, QImage::Format_RGB32);
        blank.fill(Qt::white);
        // Checks that something was drawn, so two blank images cannot pass the comparison above.
        QVERIFY(whole != blank);
    }

    void gridLinesStartFromTheSceneOffset_data() {
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("spacing");
        QTest::addColumn<double>("extent");
        QTest::addColumn<QList<double>>("lines");
        // The first line sits one spacing before the offset's remainder. Here -1000 + 5·240 = 200,
        // so lines fall at -40, 200 and 440, and 680 is past 500. In the last row, 100 mod 82 =
        // 18, which gives -64, 18, 100 and 182.
        QTest::newRow("offset -1000") << -1000.0 << 240.0 << 500.0 << QList<double>{-40, 200, 440};
        QTest::newRow("on a line, extent inclusive") << 0.0 << 240.0 << 480.0 << QList<double>{0, 240, 480};
        QTest::newRow("positive offset") << 100.0 << 82.0 << 200.0 << QList<double>{-64, 18, 100, 182};
    }
    void gridLinesStartFromTheSceneOffset() {
        QFETCH(double, offset);
        QFETCH(double, spacing);
        QFETCH(double, extent);
        QFETCH(QList<double>, lines);
        QCOMPARE(GridPainter::lineOffsets(offset, spacing, extent), lines);
    }

    void gridPaintsFaintOneUnitLines() {
        QImage image(500, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            // The offset -1000 puts vertical lines at -40, 200 and 440 with 240 spacing, and the
            // zero y offset puts a horizontal line at y = 0.
            GridPainter(QPointF(-1000, 0), Qt::black).paint(p, image.size());
        }
        // A vertical line at x = 200 covers pixels 199 and 200 by halves; x = 100 has none.
        QVERIFY(qAlpha(image.pixel(199, 50)) + qAlpha(image.pixel(200, 50)) >= 60);
        QCOMPARE(qAlpha(image.pixel(100, 50)), 0);
        QVERIFY(qAlpha(image.pixel(100, 0)) > 0); // the horizontal line at y = 0
        // shouldRepaint is false for an equal offset and colour, and true when the offset differs.
        QVERIFY(!GridPainter(QPointF(1, 2), Qt::red).shouldRepaint(GridPainter(QPointF(1, 2), Qt::red)));
        QVERIFY(GridPainter(QPointF(1, 2), Qt::red).shouldRepaint(GridPainter(QPointF(1, 3), Qt::red)));
    }
};

QTEST_MAIN(TstEdgePainter)
#include "tst_edge_painter.moc"
