// Walking a 5,000-node talk on stage: from the clicker key to the first frame of the glide, and the
// cost of one glide frame, each against a 16 ms display frame, measured in this run. Offscreen,
// software rendering; exits non-zero when a figure exceeds its limit.
#include "common/bench_timing.h"
#include "common/limit_checks.h"
#include "common/opened_map_session.h"
#include "l10n/app_localizations.h"
#include "screens/stage_screen.h"
#include "state/zarn_map_controller.h"
#include "utils/layout_utils.h"
#include "widgets/canvas/canvas_view_transform.h"
#include "widgets/canvas/mind_map_canvas.h"
#include "widgets/stage/stage_glide.h"
#include "widgets/ui_context.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr double kFrameMs = 16;

// A talk of `count` nodes: ten branches per side of the root, each a chain of short sub-branches.
ZarnMap talk(int count) {
    QList<ZarnNode> nodes{ZarnNode({.id = "n0", .text = "Opening"})};
    QList<ZarnEdge> edges;
    for (int i = 1; i < count; ++i) {
        const QString parent = i <= 20 ? QStringLiteral("n0") : QStringLiteral("n%1").arg((i - 1) / 4);
        const double side = (i % 2) ? 1 : -1;
        nodes << ZarnNode({.id = QStringLiteral("n%1").arg(i),
                           .text = QStringLiteral("Point %1 of the talk").arg(i),
                           .positionX = side * (300 + (i % 7) * 40),
                           .positionY = double(i * 10),
                           .isCollapsed = i % 97 == 0,
                           .notes = QStringLiteral("(1 mn) Say it plainly."),
                           .parentId = parent});
        edges << ZarnEdge(QStringLiteral("e%1").arg(i), parent, QStringLiteral("n%1").arg(i));
    }
    return LayoutUtils::arrangeHierarchically(
        ZarnMap({.id = "talk", .title = "Talk", .nodes = nodes, .edges = edges, .rootNodeId = "n0"}));
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    LimitChecks check(3);

    OpenedMapSession session(talk(5000), false);
    ZarnMapController& controller = session.controller();
    UiContext context({.controller = &controller}, l10nForPreferredLanguages({"en"}),
                      ColorScheme::fromSeed(ColorScheme::appSeed(), true));
    StageScreen stage(context);
    stage.setFullScreenOnOpen(false);
    qint64 now = 0;
    stage.setClock([&now] { return now; });
    stage.resize(1920, 1080);
    stage.show();
    QApplication::processEvents();
    QImage frame(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    stage.canvas()->render(&frame);

    QElapsedTimer clock;
    qint64 firstFrameAt = -1;
    QObject::connect(stage.glide(), &StageGlide::frameApplied, [&] {
        if (firstFrameAt < 0)
            firstFrameAt = clock.nsecsElapsed();
    });
    struct Figures {
        double toFirst = 0, perFrame = 0, pan = 0;
    };
    // Walks 60 steps, each glide frame and pan frame drawn into `target` as the screen would.
    const auto walk = [&](QImage& target) -> std::optional<Figures> {
        std::vector<double> keyToFrame, glideFrame, panFrame;
        for (int step = 0; step < 60; ++step) {
            firstFrameAt = -1;
            QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
            clock.start();
            QApplication::sendEvent(&stage, &press);
            if (firstFrameAt < 0) {
                std::printf("no glide after the key press at step %d\n", step);
                return std::nullopt;
            }
            keyToFrame.push_back(firstFrameAt / 1e6);
            for (int f = 1; f <= 19; ++f) {
                now += 16;
                clock.start();
                stage.glide()->frame();
                stage.canvas()->render(&target);
                glideFrame.push_back(clock.nsecsElapsed() / 1e6);
            }
            now += 100;
            stage.glide()->frame();
            // The same drawing without a glide: a plain pan by a few pixels.
            for (int f = 0; f < 5; ++f) {
                CanvasViewMatrix view = stage.viewTransform()->matrix();
                view.translation += QPointF(3, 2);
                clock.start();
                stage.viewTransform()->setMatrix(view);
                stage.canvas()->render(&target);
                panFrame.push_back(clock.nsecsElapsed() / 1e6);
            }
        }
        return Figures{median(keyToFrame), median(glideFrame), median(panFrame)};
    };
    const std::optional<Figures> hd = walk(frame);
    if (!hd)
        return 1;
    const double toFirst = hd->toFirst;
    const double perFrame = hd->perFrame;
    const double pan = hd->pan;
    std::printf(
        "5,000 nodes: key to first glide frame %.3f ms, glide frame (drawn) %.3f ms, pan frame %.3f ms\n",
        toFirst, perFrame, pan);
    // The drawing itself is the canvas's; the glide must add nothing noticeable to it.
    std::printf("glide frame, drawn / 16 ms frame: %.3f\n", perFrame / kFrameMs);
    check("key press to first glide frame / 16 ms frame", toFirst / kFrameMs, 1);
    check("glide frame / pan frame of the same view", perFrame / pan, 1.25);
    check("glide frame, 5,000 nodes at 1,920 x 1,080 (ms)", perFrame, 8);

    // A 3,840 x 2,160 screen at device ratio 2: the same window, four times the pixels.
    QImage frame4k(3840, 2160, QImage::Format_ARGB32_Premultiplied);
    frame4k.setDevicePixelRatio(2);
    stage.canvas()->render(&frame4k);
    const std::optional<Figures> uhd = walk(frame4k);
    if (!uhd)
        return 1;
    std::printf(
        "3,840 x 2,160 ratio 2: key to first glide frame %.3f ms, glide frame %.3f ms, pan frame %.3f ms\n",
        uhd->toFirst, uhd->perFrame, uhd->pan);
    check("key press to first glide frame at 3,840 x 2,160, ratio 2 / 16 ms frame", uhd->toFirst / kFrameMs,
          1);
    check("glide frame, 5,000 nodes at 3,840 x 2,160, ratio 2 (ms)", uhd->perFrame, 16);
    return check.exitCode();
}
