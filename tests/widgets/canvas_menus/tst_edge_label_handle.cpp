#include "widgets/canvas_menus/edge_label_handle.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QSignalSpy>
#include <QTest>

class TestEdgeLabelHandle : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void blankLabelsShowDotsAndLongOnesAreCut() {
        QFont font;
        font.setPixelSize(12);
        QCOMPARE(edgeLabelLook("   ", font, 1).shownText, QStringLiteral("..."));
        const EdgeLabelLook dots = edgeLabelLook(QString(), font, 1);
        QVERIFY(dots.size.width() >= 32 && dots.size.height() >= 32);

        const EdgeLabelLook longOne = edgeLabelLook(QStringLiteral("because ").repeated(30), font, 1);
        QVERIFY(longOne.size.width() <= 360 && longOne.size.width() > 340);
        QVERIFY(longOne.shownText.endsWith(QChar(0x2026)));
        // Stage text scale enlarges everything, the width cap included.
        const EdgeLabelLook staged = edgeLabelLook(QStringLiteral("because ").repeated(30), font, 2);
        QVERIFY(staged.size.width() <= 720 && staged.size.width() > 680);
        QCOMPARE(staged.font.pixelSize(), 24);
    }

    void dragFollowsTheViewScale_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QPointF>("expected");
        QTest::newRow("half size") << 0.5 << QPointF(20, -8);
        QTest::newRow("double size") << 2.0 << QPointF(5, -2);
        QTest::newRow("broken transform") << qQNaN() << QPointF(10, -4);
        QTest::newRow("zero scale") << 0.0 << QPointF(10, -4);
    }

    void dragFollowsTheViewScale() {
        QFETCH(double, scale);
        QFETCH(QPointF, expected);
        QCOMPARE(edgeLabelDragDelta(QPointF(10, -4), scale), expected);
    }

    void gesturesAreReported() {
        QWidget canvas;
        canvas.resize(300, 200);
        auto* handle = new EdgeLabelHandle("e", &canvas);
        QFont font;
        handle->setLook("why", font, 1, ColorScheme::fromSeed(ColorScheme::appSeed(), false));
        handle->place(QPointF(40, 30), 2);
        QCOMPARE(handle->size(), (handle->look().size * 2).toSize());
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        QSignalSpy edits(handle, &EdgeLabelHandle::editRequested);
        QSignalSpy drags(handle, &EdgeLabelHandle::dragged);
        QSignalSpy menus(handle, &EdgeLabelHandle::menuRequested);

        const QPoint at = handle->rect().center();
        QTest::mouseDClick(handle, Qt::LeftButton, {}, at);
        QCOMPARE(edits.size(), 1);
        QCOMPARE(edits.first().first().toString(), QStringLiteral("e"));

        QTest::mousePress(handle, Qt::LeftButton, {}, at);
        QTest::mouseMove(handle, at + QPoint(10, 0));
        QTest::mouseMove(handle, at + QPoint(10, 5));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, at + QPoint(10, 5));
        QPointF total;
        for (const QList<QVariant>& drag : drags)
            total += drag.at(1).toPointF();
        QCOMPARE(total, QPointF(10, 5)); // screen units: the canvas side applies the view scale

        QContextMenuEvent context(QContextMenuEvent::Mouse, at, handle->mapToGlobal(at));
        QApplication::sendEvent(handle, &context);
        QCOMPARE(menus.size(), 1);
        QCOMPARE(menus.first().at(1).toPoint(), handle->mapToGlobal(at));
    }
};

QTEST_MAIN(TestEdgeLabelHandle)
#include "tst_edge_label_handle.moc"
