/*
 * Tests the handle that shows a reference arrow's label on the canvas. The free functions
 * edgeLabelLook, edgeLabelDragDelta, referenceEdgeLabelCenters and edgeLabelHandleTopLeft are
 * checked as plain values. EdgeLabelHandleItem is placed in a real scene and view and driven with
 * synthetic mouse and context-menu events, while QSignalSpy records what it emits.
 */
#include "support/map_builder.h"
#include "widgets/canvas_menus/edge_label_handle.h"

#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QSignalSpy>
#include <QTest>

class TestEdgeLabelHandle : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void blankLabelsShowDotsAndLongOnesAreCut() {
        QFont font;
        font.setPixelSize(12);
        // A label of only spaces is shown as three dots instead of an empty box.
        QCOMPARE(edgeLabelLook("   ", font, 1).shownText, QStringLiteral("..."));
        const EdgeLabelLook dots = edgeLabelLook(QString(), font, 1);
        // Even with no text the handle keeps at least 32 by 32 pixels.
        QVERIFY(dots.size.width() >= 32 && dots.size.height() >= 32);

        const EdgeLabelLook longOne = edgeLabelLook(QStringLiteral("because ").repeated(30), font, 1);
        // Thirty copies of "because " make 240 characters, far past the cap, so the width stays
        // just under 360 and the text is cut instead.
        QVERIFY(longOne.size.width() <= 360 && longOne.size.width() > 340);
        // The cut is marked with the single ellipsis character U+2026, not three dots.
        QVERIFY(longOne.shownText.endsWith(QChar(0x2026)));
        // Stage text scale enlarges everything, the width cap included.
        const EdgeLabelLook staged = edgeLabelLook(QStringLiteral("because ").repeated(30), font, 2);
        // At scale 2 the same bounds double to 680..720, and the 12 px font becomes 24 px.
        QVERIFY(staged.size.width() <= 720 && staged.size.width() > 680);
        QCOMPARE(staged.font.pixelSize(), 24);
    }

    void dragFollowsTheViewScale_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QPointF>("expected");
        // The expected delta is the raw delta divided by the view scale: 10 / 0.5 = 20 and -4 /
        // 0.5 = -8, while 10 / 2 = 5.
        QTest::newRow("half size") << 0.5 << QPointF(20, -8);
        QTest::newRow("double size") << 2.0 << QPointF(5, -2);
        // A NaN or zero scale gives back the raw delta unchanged instead of infinities or NaN.
        QTest::newRow("broken transform") << qQNaN() << QPointF(10, -4);
        QTest::newRow("zero scale") << 0.0 << QPointF(10, -4);
    }

    void dragFollowsTheViewScale() {
        QFETCH(double, scale);
        QFETCH(QPointF, expected);
        QCOMPARE(edgeLabelDragDelta(QPointF(10, -4), scale), expected);
    }

    // Only reference arrows get a label; it sits mid-route, the handle 16 up and left of it.
    void labelsSitOnTheMiddleOfReferenceRoutes() {
        // Node a is a child of r at x 400, and f is a free node at y 300. Reference e runs from a
        // to f with the label "why", so the r to a hierarchy edge must get no center.
        const ZarnMap map = MapBuilder()
                                .root("r", "R", 0, 0)
                                .child("a", "r", "A", 400, 0)
                                .free("f", "F", 0, 300)
                                .reference("e", "a", "f", "why")
                                .build();
        EdgeRoutingInput input;
        input.nodes = map.nodes();
        input.edges = map.edges();
        // The offset moves every node box, and nodeBox below takes the same input, so both sides
        // of the check agree on positions.
        input.sceneOffset = QPointF(-100, -100);
        const QHash<QString, QPointF> centers = referenceEdgeLabelCenters(input);
        QCOMPARE(centers.keys(), QStringList({"e"}));
        const QRectF from = EdgeLayout::nodeBox(*map.findNode("a"), input);
        const QRectF to = EdgeLayout::nodeBox(*map.findNode("f"), input);
        // This is a loose check: the mid-route point has to fall inside the box spanning both
        // ends.
        QVERIFY(from.united(to).contains(centers["e"]));
        // The handle's top left is the center minus 16 on each axis: 50 - 16 = 34 and 60 - 16 =
        // 44.
        QCOMPARE(edgeLabelHandleTopLeft(QPointF(50, 60)), QPointF(34, 44));

        input.nodes.removeLast(); // an end out of sight: no handle
        QVERIFY(referenceEdgeLabelCenters(input).isEmpty());
    }

    void gesturesAreReported() {
        QGraphicsScene scene;
        // addItem below hands ownership of the item to the scene, so no delete is needed.
        auto* item = new EdgeLabelHandleItem("e");
        QFont font;
        item->setLook("why", font, 1, ColorScheme::fromSeed(ColorScheme::appSeed(), false));
        scene.addItem(item);
        QGraphicsView view(&scene);
        view.resize(300, 200);
        view.show();
        // The view must be exposed before synthetic mouse events reach a mapped viewport.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy edits(item, &EdgeLabelHandleItem::editRequested);
        QSignalSpy drags(item, &EdgeLabelHandleItem::dragged);
        QSignalSpy menus(item, &EdgeLabelHandleItem::menuRequested);

        // Every gesture aims at the center of the item, converted from scene to viewport
        // coordinates.
        const QPoint at = view.mapFromScene(item->sceneBoundingRect().center());
        // A double-click emits editRequested, with the edge id as its first argument.
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(edits.size(), 1);
        QCOMPARE(edits.first().first().toString(), QStringLiteral("e"));

        // The drag is made of two moves, and dragged may fire once per move. Its second arguments
        // are summed, and with the view's unscaled transform they must add up to the 10, 5 pixels
        // the pointer travelled.
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseMove(view.viewport(), at + QPoint(10, 0));
        QTest::mouseMove(view.viewport(), at + QPoint(10, 5));
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, at + QPoint(10, 5));
        QPointF total;
        for (const QList<QVariant>& drag : drags)
            total += drag.at(1).toPointF();
        QCOMPARE(total, QPointF(10, 5));

        // The context menu event is sent straight to the viewport. The second argument of
        // menuRequested carries the global position, which lets a menu open there.
        QContextMenuEvent context(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
        QApplication::sendEvent(view.viewport(), &context);
        QCOMPARE(menus.size(), 1);
        QCOMPARE(menus.first().at(1).toPoint(), view.viewport()->mapToGlobal(at));
    }
};

QTEST_MAIN(TestEdgeLabelHandle)
#include "tst_edge_label_handle.moc"
