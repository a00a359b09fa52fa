// Canvas drawing and interaction cost, offscreen with software rendering. Every figure is a ratio or
// a frame budget measured in this one run; exits non-zero when one is exceeded.
#include "common/bench_timing.h"
#include "common/canvas_bench_maps.h"
#include "common/canvas_feed.h"
#include "common/limit_checks.h"
#include "common/opened_map_session.h"
#include "painting/edge_painter.h"
#include "state/zarn_map_controller.h"
#include "utils/edge_layout.h"
#include "utils/layout_utils.h"
#include "utils/node_layout.h"
#include "widgets/canvas/canvas_view_transform.h"
#include "widgets/canvas/mind_map_canvas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using canvas_bench::gridMap;

// Renders the canvas widget into `frame`. Every timing in this file goes through this one call, so
// a change here shifts all figures alike.
void drawFrame(MindMapCanvas& canvas, QImage& frame) {
    canvas.render(&frame);
}

// Frame times of panning across the top-left corner of two maps at 100%, interleaved step by step so
// that the load of the shared machine falls on both alike; the fastest of `reps` runs of each step,
// then the median over the steps.
// Each canvas draws into its own frame (the two may differ in pixel density).
std::pair<double, double> panFrameMs(MindMapCanvas& a, QImage& frameA, MindMapCanvas& b, QImage& frameB,
                                     int reps) {
    // Each list gets one entry per step: the fastest of the `reps` draws of that step. The 30
    // steps give 30 entries per canvas.
    std::vector<double> timesA, timesB;
    for (int step = 0; step < 30; ++step) {
        // The view moves by (-13, -7) scene units per step. Step 0 starts at (40, 40) and step 29
        // ends at (-337, -163), so each frame shows a slightly different area.
        const QPointF sceneZero(40 - step * 13.0, 40 - step * 7.0);
        double bestA = 1e300, bestB = 1e300;
        for (int rep = 0; rep < reps; ++rep) {
            for (MindMapCanvas* canvas : {&a, &b}) {
                // Scale 1 with a translation offset by the canvas's own scene origin. This keeps
                // the two maps showing the same relative area even when their origins differ.
                canvas->viewTransform()->setMatrix({1, sceneZero + canvas->sceneOrigin()});
                QImage& frame = canvas == &a ? frameA : frameB;
                const double ms = elapsedMs([&] { drawFrame(*canvas, frame); });
                (canvas == &a ? bestA : bestB) = std::min(canvas == &a ? bestA : bestB, ms);
            }
        }
        // Only the best of the repetitions is kept, so a single slow draw caused by machine load
        // does not count.
        timesA.push_back(bestA);
        timesB.push_back(bestB);
    }
    std::sort(timesA.begin(), timesA.end());
    std::sort(timesB.begin(), timesB.end());
    // With 30 sorted values, index 15 is the upper of the two middle values, and it is taken as
    // the median.
    return {timesA[timesA.size() / 2], timesB[timesB.size() / 2]};
}

long residentKb() {
    // Linux only. The second field of statm is the resident size in pages.
    QFile file(QStringLiteral("/proc/self/statm"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = file.readAll().split(' ');
    // Pages are converted to KB at 4 KB per page.
    return fields.size() > 1 ? fields[1].toLong() * 4 : 0;
}

} // namespace

int main(int argc, char** argv) {
    // An offscreen platform is used unless the caller chose one, so the bench runs without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    LimitChecks check;
    QImage frame(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    // A 3,840 x 2,160 screen at device ratio 2: the same window size, four times the pixels.
    QImage frame4k(3840, 2160, QImage::Format_ARGB32_Premultiplied);
    // The logical size stays 1,920 x 1,080, so the same canvas size fills this frame at double
    // density.
    frame4k.setDevicePixelRatio(2);

    // ZARNMAP_BENCH_OPEN_ONLY skips panning and memory and also ends the run after the open
    // figure.
    if (!qEnvironmentVariableIsSet("ZARNMAP_BENCH_OPEN_ONLY")) {
        // Panning: 5,000 nodes with 200 arrows against 500 nodes at the same density on screen.
        const ZarnMap large = gridMap(5000, 100, 200, 1);
        const ZarnMap small = gridMap(500, 25, 20, 2);
        // The reading is taken before the canvas exists. That way the memory added by building it
        // and drawing its first frame is counted.
        const long rssBefore = residentKb();
        MindMapCanvas largeCanvas;
        largeCanvas.resize(1920, 1080);
        largeCanvas.setInputs(canvasInputsFor(large, QStringLiteral("n3")));
        drawFrame(largeCanvas, frame);
        const double addedMb = (residentKb() - rssBefore) / 1024.0;
        MindMapCanvas smallCanvas;
        smallCanvas.resize(1920, 1080);
        smallCanvas.setInputs(canvasInputsFor(small, QStringLiteral("n3")));
        drawFrame(smallCanvas, frame);
        // Both canvases are 1,920 x 1,080, so they can share one frame.
        const auto [largePan, smallPan] = panFrameMs(largeCanvas, frame, smallCanvas, frame, 5);
        std::printf("pan frame: 5,000 nodes %.2f ms, 500 nodes %.2f ms\n", largePan, smallPan);
        check("pan frame 5,000 nodes / 500 nodes", largePan / smallPan, 1.5);
        check("pan frame 5,000 nodes (ms)", largePan, 16);
        // Checked against three limits: the ratio to the small map, the 16 ms frame budget and a
        // tighter 4 ms bound.
        check("pan frame 5,000 nodes at 1,920 x 1,080 (ms)", largePan, 4);

        const long rssBefore4k = residentKb();
        MindMapCanvas canvas4k;
        canvas4k.resize(1920, 1080);
        canvas4k.setInputs(canvasInputsFor(large, QStringLiteral("n3")));
        drawFrame(canvas4k, frame4k);
        const double addedMb4k = (residentKb() - rssBefore4k) / 1024.0;
        // The 1,920 x 1,080 large canvas is timed again alongside the 4K one so that both meet the
        // same load. Its figure is only printed.
        const auto [pan4k, largePanAgain] = panFrameMs(canvas4k, frame4k, largeCanvas, frame, 5);
        std::printf("pan frame, 5,000 nodes: 3,840 x 2,160 ratio 2 %.2f ms, 1,920 x 1,080 %.2f ms\n", pan4k,
                    largePanAgain);
        check("pan frame 5,000 nodes at 3,840 x 2,160, ratio 2 (ms)", pan4k, 12);
        check("memory added by a 5,000-node canvas at 3,840 x 2,160, ratio 2 (MB)", addedMb4k, 150);

        // The whole 5,000-node map fitted into the window.
        largeCanvas.resetView();
        // Fastest of five full redraws of the fitted view.
        double fitted = 1e300;
        for (int rep = 0; rep < 5; ++rep) {
            // Drawn whole each time, not copied from the picture the canvas keeps.
            largeCanvas.setColorScheme(largeCanvas.colorScheme());
            fitted = std::min(fitted, elapsedMs([&] { drawFrame(largeCanvas, frame); }));
        }
        check("frame of the whole 5,000-node map zoomed to fit (ms)", fitted, 33);
        // `addedMb` was measured right after the first draw of the large canvas, before any
        // panning.
        check("memory added by a 5,000-node canvas (MB)", addedMb, 60);
    }

    // Opening a 2,000-node map: first frame against the headless work it needs.
    const ZarnMap opened = gridMap(2000, 50, 80, 3);
    double headless = 1e300, firstFrame = 1e300;
    for (int rep = 0; rep < 3; ++rep) {
        // Caches are cleared before each side, so both the headless work and the first frame start
        // cold.
        NodeLayout::clearCaches();
        headless = std::min(headless, elapsedMs([&] {
                                QHash<QString, QSizeF> sizes;
                                for (const ZarnNode& node : opened.nodes())
                                    sizes.insert(node.id(), NodeLayout::sizeFor(node));
                                const ZarnMap arranged = LayoutUtils::arrangeHierarchically(opened);
                                EdgeRoutingInput routing{
                                    arranged.nodes(), arranged.edges(), sizes, {}, {}, false, true};
                                // An empty routing result aborts the run, so a failed routing
                                // cannot pass as a fast one.
                                if (EdgeLayout::routeEdges(routing).isEmpty())
                                    std::abort();
                            }));
        NodeLayout::clearCaches();
        // These are running totals since construction: after resize, after setInputs, after
        // resetView and after the draw. They are not per-phase durations.
        double phases[4] = {0, 0, 0, 0};
        firstFrame = std::min(firstFrame, elapsedMs([&] {
                                  QElapsedTimer t;
                                  t.start();
                                  MindMapCanvas canvas;
                                  canvas.resize(1920, 1080);
                                  phases[0] = t.nsecsElapsed() / 1e6;
                                  canvas.setInputs(canvasInputsFor(opened));
                                  phases[1] = t.nsecsElapsed() / 1e6;
                                  canvas.resetView();
                                  phases[2] = t.nsecsElapsed() / 1e6;
                                  drawFrame(canvas, frame);
                                  phases[3] = t.nsecsElapsed() / 1e6;
                              }));
        // Diagnostics only. They time the edge painter and the routing on the map as given,
        // without arranging it first.
        if (qEnvironmentVariableIsSet("ZARNMAP_BENCH_PHASES")) {
            QHash<QString, QSizeF> sizes;
            for (const ZarnNode& node : opened.nodes())
                sizes.insert(node.id(), NodeLayout::sizeFor(node));
            const double painterMs = elapsedMs([&] {
                EdgePainter painter(EdgeLook::canvas(false, 1));
                painter.setInput({opened.nodes(), opened.edges(), sizes, {}, false, 1, false, {}, {}});
                painter.edges();
            });
            const double routeMs = elapsedMs([&] {
                EdgeRoutingInput routing{opened.nodes(), opened.edges(), sizes, {}, {}, false, true};
                EdgeLayout::routeEdges(routing);
            });
            std::printf("edge painter %.2f ms, routeEdges %.2f ms\n", painterMs, routeMs);
        }
        if (qEnvironmentVariableIsSet("ZARNMAP_BENCH_PHASES"))
            std::printf("phases %.2f %.2f %.2f %.2f\n", phases[0], phases[1], phases[2], phases[3]);
    }
    std::printf("open 2,000 nodes: first frame %.2f ms, headless size+arrange+route %.2f ms\n", firstFrame,
                headless);
    // The first frame may take at most twice the headless sizing, arranging and routing.
    check("first frame of a 2,000-node map / headless size+arrange+route", firstFrame / headless, 2);
    if (qEnvironmentVariableIsSet("ZARNMAP_BENCH_OPEN_ONLY"))
        return check.exitCode();

    // Dragging a node of a 2,000-node map with automatic arrangement through a real controller.
    OpenedMapSession session(LayoutUtils::arrangeHierarchically(gridMap(2000, 40, 40, 4)), true);
    ZarnMapController& controller = session.controller();
    MindMapCanvas dragCanvas;
    dragCanvas.resize(1920, 1080);
    followController(dragCanvas, controller);
    const QString dragged = QStringLiteral("n1234");
    const ZarnNode start = *controller.selectedMap()->nodeById(dragged);
    // The translation puts the dragged node's scene position, relative to the origin, at viewport
    // point (900, 500).
    dragCanvas.viewTransform()->setMatrix(
        {1, QPointF(900, 500) - (QPointF(start.positionX(), start.positionY()) - dragCanvas.sceneOrigin())});
    // 40 steps of one drag, each handled and drawn into `target`; the median and 90th percentile (ms).
    const auto dragTimes = [&](QImage& target, double direction) {
        drawFrame(dragCanvas, target);
        const ZarnNode from = *controller.selectedMap()->nodeById(dragged);
        // Moves are wrapped in beginNodeMove and endNodeMove. Each timed step includes the
        // controller call and one drawn frame.
        controller.beginNodeMove(dragged);
        std::vector<double> moves;
        for (int step = 1; step <= 40; ++step) {
            moves.push_back(elapsedMs([&] {
                // Step n moves the node by (6n, 2n) times `direction`, so the last step is 240 x
                // 80 units from where the drag started.
                controller.moveNode(dragged, from.positionX() + direction * step * 6.0,
                                    from.positionY() + direction * step * 2.0);
                drawFrame(dragCanvas, target);
            }));
        }
        controller.endNodeMove(dragged);
        std::sort(moves.begin(), moves.end());
        // For 40 sorted moves, index 20 is the median and index 36 is the 90th percentile.
        return std::pair(moves[moves.size() / 2], moves[moves.size() * 9 / 10]);
    };
    const auto [median, p90] = dragTimes(frame, 1);
    std::printf("drag move in a 2,000-node map: median %.2f ms, 90th percentile %.2f ms\n", median, p90);
    check("drag move handled and drawn, 2,000 nodes, median (ms)", median, 16);

    // The same drag, back again, drawn for a 3,840 x 2,160 screen at ratio 2.
    dragCanvas.resize(1920, 1080);
    // `from` is read again here, at the end of the first drag. Direction -1 then carries the node
    // back over the same path to its original position.
    const auto [median4k, p904k] = dragTimes(frame4k, -1);
    std::printf("drag move at 3,840 x 2,160 ratio 2: median %.2f ms, 90th percentile %.2f ms\n", median4k,
                p904k);
    check("drag move, 2,000 nodes, 3,840 x 2,160 ratio 2, median (ms)", median4k, 16);

    // Both drag checks and every earlier check decide the exit code.
    std::printf("%s\n", check.ok() ? "OK" : "LIMIT EXCEEDED");
    return check.exitCode();
}
