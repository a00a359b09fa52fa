/*
 * Checks that a canvas reusing its kept frame shows the same picture as one drawn from scratch.
 * Each test renders a canvas, changes its view or inputs, renders again and compares with
 * freshFrame, a new canvas set straight to the same view. samePicture lets a small share of pixels
 * differ. Pans, motion coming to rest, and changes of selection, colours, grid or text are covered
 * at ratios 1, 1.5 and 2. The last test drives CanvasFrameCache directly for its size limit and
 * its reuse.
 */
#include "state/zarn_map_controller.h"
#include "support/map_builder.h"
#include "widgets/canvas/canvas_frame_cache.h"
#include "widgets/canvas/canvas_view_transform.h"
#include "widgets/canvas/mind_map_canvas.h"

#include <QPainter>
#include <QTest>
#include <cmath>

namespace {

// A tree on both sides, a free node and an arrow with a label: text, strokes and a curve to check.
ZarnMap sampleMap() {
    // Children alternate sides: even i at x = 360 and odd i at x = -360, stepping 60 down from y =
    // -330. So c0 sits at (360, -330) and c11 at (-360, 330).
    MapBuilder builder("m");
    builder.root("r", "Root of the talk", 0, 0);
    for (int i = 0; i < 12; ++i) {
        const double side = i % 2 ? -1 : 1;
        builder.child(QStringLiteral("c%1").arg(i), "r", QStringLiteral("Point %1 with some words").arg(i),
                      side * 360, -330 + i * 60);
    }
    // The labelled reference edge starts at c3, the node the pan test selects.
    builder.free("f", "Free note", 80, 520).reference("e-ref", "c3", "f", "see");
    return builder.build();
}

// Unlike canvasInputsFrom, this always shows the grid and leaves right-angle edges at their
// default.
CanvasInputs inputsFor(const ZarnMap& map, std::optional<QString> selected = std::nullopt) {
    CanvasInputs inputs;
    inputs.map = map;
    inputs.visibleNodes = ZarnMapController::visibleNodes(map);
    inputs.visibleEdges = ZarnMapController::visibleEdges(map);
    inputs.selectedNodeId = std::move(selected);
    inputs.showCanvasGrid = true;
    return inputs;
}

// The size is rounded up from the widget size times the ratio, so 640 x 420 at 1.5 gives 960 x
// 630. The magenta fill makes any pixel the canvas leaves unpainted show up.
QImage frameOf(MindMapCanvas& canvas, qreal ratio) {
    QImage image(int(std::ceil(canvas.width() * ratio)), int(std::ceil(canvas.height() * ratio)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::magenta);
    canvas.render(&image);
    return image;
}

// Pixels whose channels differ by more than anti-aliasing noise.
int differingPixels(const QImage& a, const QImage& b) {
    // A size mismatch returns -1, which samePicture treats as a failure.
    if (a.size() != b.size())
        return -1;

    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            // Takes the largest difference over red, green and blue, ignoring alpha. A pixel
            // counts only if that difference is above 3.
            const int d =
                std::max({std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                          std::abs(qBlue(pa[x]) - qBlue(pb[x]))});
            if (d > 3)
                ++count;
        }
    }
    return count;
}

// The same picture, but for glyphs cut by the window's edge, whose sub-pixel placement the raster
// engine may round another way (a few dozen pixels); a missed change of a node costs hundreds.
bool samePicture(const QImage& a, const QImage& b) {
    const int differing = differingPixels(a, b);
    // Allows one pixel in 2000 of the device-pixel image. That is 537 of 1280 x 840 at ratio 2,
    // and 134 of 640 x 420 at ratio 1.
    if (differing < 0 || differing > a.width() * a.height() / 2000) {
        qWarning("%d pixels differ", differing);
        return false;
    }
    return true;
}

// A canvas drawn once at `view`, with nothing kept from before: the reference picture.
QImage freshFrame(const CanvasInputs& inputs, const CanvasViewMatrix& view, qreal ratio,
                  const ColorScheme* scheme = nullptr) {
    // Uses the same 640 x 420 size as the tests' canvases, so the images compare pixel for pixel.
    MindMapCanvas canvas;
    canvas.resize(640, 420);
    if (scheme)
        canvas.setColorScheme(*scheme);
    canvas.setInputs(inputs);
    QCoreApplication::processEvents(); // the first inputs' fit, before the view is set
    canvas.viewTransform()->setMatrix(view);
    return frameOf(canvas, ratio);
}

void setSceneZero(MindMapCanvas& canvas, double scale, QPointF at) {
    // Puts scene zero at viewport point `at` with translation = at + sceneOrigin * scale. For
    // example, scale 0.45, origin (1000, 500) and at (300, 200) give (750, 425).
    canvas.viewTransform()->setMatrix({scale, at + canvas.sceneOrigin() * scale});
}

} // namespace

class TestCanvasFrameCache : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row's steps are applied in turn, so each pan starts where the last one stopped. In the
    // last row, moves of 900 and 3000 pixels exceed the 640 x 420 window, so nothing drawn before
    // lines up with the new view.
    void panMatchesFullRepaint_data() {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QList<QPointF>>("steps");
        const QList<QPointF> steps{{13, 7}, {-40, 25}, {0, -300}, {250, 0}, {-1, -1}};
        QTest::newRow("ratio 1") << qreal(1) << 1.0 << steps;
        QTest::newRow("ratio 2") << qreal(2) << 1.0 << steps;
        QTest::newRow("ratio 2, zoomed out") << qreal(2) << 0.45 << steps;
        // At ratio 1.5 these even steps are whole device pixels: 4 becomes 6 and -10 becomes -15.
        QTest::newRow("ratio 1.5, even steps")
            << qreal(1.5) << 1.3 << QList<QPointF>{{4, 6}, {-10, 2}, {0, 120}};
        QTest::newRow("beyond the window") << qreal(1) << 1.0 << QList<QPointF>{{900, 0}, {-3000, 2000}};
    }
    void panMatchesFullRepaint() {
        QFETCH(qreal, ratio);
        QFETCH(double, scale);
        QFETCH(QList<QPointF>, steps);
        MindMapCanvas canvas;
        canvas.resize(640, 420);
        const CanvasInputs inputs = inputsFor(sampleMap(), QStringLiteral("c3"));
        canvas.setInputs(inputs);
        QCoreApplication::processEvents();
        setSceneZero(canvas, scale, QPointF(300, 200));
        // Renders once at the starting view, so every checked frame follows an earlier one.
        frameOf(canvas, ratio);
        for (const QPointF& step : steps) {
            CanvasViewMatrix view = canvas.viewMatrix();
            // The steps add up, because the view is read back from the canvas each time.
            view.translation += step;
            canvas.viewTransform()->setMatrix(view);
            // The reference is a canvas that never saw the earlier views.
            QVERIFY(samePicture(frameOf(canvas, ratio), freshFrame(inputs, view, ratio)));
        }
    }

    // A glide or zoom in motion may be drawn from the kept picture, but once the view rests the
    // picture is the full drawing again.
    void motionSharpensAtRest_data() {
        // The glide keeps scale 1.25 and moves by (-17.3, 5.7) per frame. The zoom goes from scale
        // 1.11 to 1.88 while moving by (-21, -9) per frame.
        QTest::addColumn<QList<CanvasViewMatrix>>("frames");
        QList<CanvasViewMatrix> glide, zoom;
        for (int i = 1; i <= 8; ++i) {
            glide << CanvasViewMatrix{1.25, QPointF(300 - i * 17.3, 200 + i * 5.7)};
            zoom << CanvasViewMatrix{1 + i * 0.11, QPointF(300 - i * 21.0, 200 - i * 9.0)};
        }
        QTest::newRow("glide by fractions of a pixel") << glide;
        QTest::newRow("zoom") << zoom;
    }
    void motionSharpensAtRest() {
        QFETCH(QList<CanvasViewMatrix>, frames);
        // Each ratio gets its own canvas, so nothing is carried over from ratio 1 to ratio 2.
        for (const qreal ratio : {qreal(1), qreal(2)}) {
            MindMapCanvas canvas;
            canvas.resize(640, 420);
            const CanvasInputs inputs = inputsFor(sampleMap());
            canvas.setInputs(inputs);
            QCoreApplication::processEvents();
            canvas.viewTransform()->setMatrix({1.25, QPointF(300, 200)});
            frameOf(canvas, ratio);
            for (const CanvasViewMatrix& view : frames) {
                canvas.viewTransform()->setMatrix(view);
                // While moving, only the existence of a frame is checked, not its content.
                QVERIFY(!frameOf(canvas, ratio).isNull());
            }
            const QImage expected = freshFrame(inputs, frames.last(), ratio);
            // QTRY_VERIFY renders again until the pictures match or it times out, which gives the
            // canvas time to see that the view is at rest.
            QTRY_VERIFY(samePicture(frameOf(canvas, ratio), expected));
        }
    }

    // What changes at rest after a pan is drawn again: selection, colours, the grid, the map.
    void changesAfterPanAreDrawn_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("selection") << "selection";
        QTest::newRow("dark scheme") << "scheme";
        QTest::newRow("grid hidden") << "grid";
        QTest::newRow("node text") << "text";
    }
    void changesAfterPanAreDrawn() {
        QFETCH(QString, change);
        MindMapCanvas canvas;
        canvas.resize(640, 420);
        CanvasInputs inputs = inputsFor(sampleMap(), QStringLiteral("c3"));
        canvas.setInputs(inputs);
        QCoreApplication::processEvents();
        // Renders at the start view, pans by (-31, 12) and renders again. The change below
        // therefore hits a canvas whose last frame followed a pan.
        setSceneZero(canvas, 1, QPointF(300, 200));
        frameOf(canvas, 2);
        CanvasViewMatrix view = canvas.viewMatrix();
        view.translation += QPointF(-31, 12);
        canvas.viewTransform()->setMatrix(view);
        frameOf(canvas, 2);

        // Made before the branches, so the fresh frame can be drawn with the same scheme.
        const ColorScheme dark = ColorScheme::fromSeed(ColorScheme::appSeed(), true);
        if (change == "selection") {
            inputs.selectedNodeId = QStringLiteral("r"); // in plain view: the view stays
            canvas.setInputs(inputs);
        } else if (change == "scheme") {
            canvas.setColorScheme(dark);
        } else if (change == "grid") {
            inputs.showCanvasGrid = false;
            canvas.setInputs(inputs);
        } else {
            // Replaces c2's text in a copy of the node list. The inputs are then rebuilt so that
            // visible nodes and edges come from the new map, and the selection c3 is kept.
            QList<ZarnNode> nodes = inputs.map.nodes();
            for (ZarnNode& node : nodes) {
                if (node.id() == "c2")
                    node = node.copyWith({.text = QStringLiteral("A new and longer text")});
            }
            inputs = inputsFor(inputs.map.copyWith({.nodes = nodes}), inputs.selectedNodeId);
            canvas.setInputs(inputs);
        }
        const ColorScheme* scheme = change == "scheme" ? &dark : nullptr;
        // Compared at the canvas's current view, so the fresh frame uses that same view.
        QVERIFY(samePicture(frameOf(canvas, 2), freshFrame(inputs, canvas.viewMatrix(), 2, scheme)));
    }

    void tooLargeAPictureIsNotKept() {
        CanvasFrameCache cache;
        int drawn = 0;
        const auto draw = [&drawn](QPainter&, const QRect&, const CanvasViewMatrix&) { ++drawn; };
        // 8000 x 6000 at ratio 2 would be 16000 x 12000 device pixels, 192 million. prepare
        // refuses it before calling the draw callback.
        QVERIFY(!cache.prepare(QSize(8000, 6000), 2, {}, {}, draw));
        QCOMPARE(drawn, 0);
        QVERIFY(cache.image().isNull());
        QVERIFY(cache.prepare(QSize(300, 200), 2, {}, {}, draw));
        // The image is held in device pixels, so 300 x 200 at ratio 2 gives 600 x 400.
        QCOMPARE(cache.image().size(), QSize(600, 400));
        QCOMPARE(drawn, 1);
        // Nothing changed, nothing moved: the picture is reused as it is.
        QVERIFY(cache.prepare(QSize(300, 200), 2, {}, {}, draw));
        QCOMPARE(drawn, 1);
    }
};

QTEST_MAIN(TestCanvasFrameCache)
#include "tst_canvas_frame_cache.moc"
