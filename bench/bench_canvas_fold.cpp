// Folding and unfolding a 2,000-node branch of a 5,000-node map through a real controller and canvas,
// against a plain re-arrangement of the same map (a text edit): each figure is a ratio measured in this
// one run, plus the frames of the placement animation that follows. Exits non-zero past a limit.
#include "common/bench_timing.h"
#include "common/canvas_feed.h"
#include "common/limit_checks.h"
#include "common/opened_map_session.h"
#include "state/zarn_map_controller.h"
#include "utils/layout_utils.h"
#include "widgets/canvas/mind_map_canvas.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// A branch of `count` nodes under `parent`, breadth first, each node with up to `fanout` children.
void addBranch(QList<ZarnNode>& nodes, QList<ZarnEdge>& edges, const QString& parent, const QString& prefix,
               int count, int fanout) {
    QStringList ids;
    for (int i = 0; i < count; ++i) {
        const QString id = prefix + QString::number(i);
        const QString up = i == 0 ? parent : ids[(i - 1) / fanout];
        nodes << ZarnNode({.id = id, .text = QStringLiteral("idea %1").arg(i), .parentId = up});
        edges << ZarnEdge(QStringLiteral("e-") + id, up, id);
        ids << id;
    }
}

// The root with a 2,000-node branch "big0" on the right and 2,999 nodes in three other branches.
ZarnMap foldMap() {
    QList<ZarnNode> nodes = {ZarnNode({.id = "root", .text = "Talk", .positionX = 0, .positionY = 0})};
    QList<ZarnEdge> edges;
    addBranch(nodes, edges, QStringLiteral("root"), QStringLiteral("big"), 2000, 4);
    addBranch(nodes, edges, QStringLiteral("root"), QStringLiteral("p"), 1000, 4);
    addBranch(nodes, edges, QStringLiteral("root"), QStringLiteral("q"), 1000, 4);
    addBranch(nodes, edges, QStringLiteral("root"), QStringLiteral("s"), 999, 4);
    return ZarnMap({.id = "bench", .title = "Bench", .nodes = nodes, .edges = edges, .rootNodeId = "root"});
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    LimitChecks check;
    QImage frame(1920, 1080, QImage::Format_ARGB32_Premultiplied);

    OpenedMapSession session(LayoutUtils::arrangeHierarchically(foldMap()), true);
    ZarnMapController& controller = session.controller();
    MindMapCanvas canvas;
    canvas.resize(1920, 1080);
    followController(canvas, controller);
    canvas.resetView();
    canvas.render(&frame);

    // One step: the controller call, the canvas update and one frame.
    const auto step = [&](const std::function<void()>& call) {
        return elapsedMs([&] {
            call();
            canvas.render(&frame);
        });
    };
    const auto settle = [&] { QTest::qWait(250); }; // the placement animation ends

    std::vector<double> plain, fold, unfold, animation;
    for (int rep = 0; rep < 7; ++rep) {
        plain.push_back(step(
            [&] { controller.updateNodeText(QStringLiteral("p7"), QStringLiteral("edit %1").arg(rep)); }));
        settle();
        fold.push_back(step([&] { controller.toggleCollapsed(QStringLiteral("big0")); }));
        // Frames while the other branches glide into the room the fold freed.
        for (int f = 0; f < 4; ++f) {
            QTest::qWait(16);
            animation.push_back(elapsedMs([&] { canvas.render(&frame); }));
        }
        settle();
        unfold.push_back(step([&] { controller.toggleCollapsed(QStringLiteral("big0")); }));
        settle();
    }
    const double plainMs = median(plain), foldMs = median(fold), unfoldMs = median(unfold);
    std::printf("5,000 nodes: plain re-arrange %.2f ms, fold 2,000 %.2f ms, unfold %.2f ms, animation frame "
                "%.2f ms\n",
                plainMs, foldMs, unfoldMs, median(animation));
    check("fold of a 2,000-node branch / plain re-arrange (handled + drawn)", foldMs / plainMs, 3);
    check("unfold of a 2,000-node branch / plain re-arrange (handled + drawn)", unfoldMs / plainMs, 3);
    check("placement animation frame after a fold / plain re-arrange", median(animation) / plainMs, 1);

    std::printf("%s\n", check.ok() ? "OK" : "LIMIT EXCEEDED");
    return check.exitCode();
}
