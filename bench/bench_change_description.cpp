// What describing a change costs on a 5,000-node map, against the edit it describes: one node
// recoloured through the controller (the commit copies the node list), and every node moved (what
// an arrangement does). The description compares the map before and after by node id; it must stay
// well below the edit itself (at most 0.5 x for one node, 1 x for every node).
#include "services/store/storage_service.h"
#include "state/change_diff.h"
#include "state/zarn_map_controller.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>

namespace {

constexpr int kNodes = 5000;

ZarnMap bigMap() {
    ZarnMapFields fields{.id = "big", .title = "Big", .rootNodeId = "n0"};
    for (int i = 0; i < kNodes; ++i) {
        ZarnNodeFields node{.id = QStringLiteral("n%1").arg(i),
                            .text = QStringLiteral("Idea %1").arg(i),
                            .positionX = 100.0 * (i % 70),
                            .positionY = 80.0 * (i / 70)};
        if (i > 0) {
            node.parentId = QStringLiteral("n%1").arg((i - 1) / 4);
            fields.edges.append(ZarnEdge(QStringLiteral("e%1").arg(i), *node.parentId, node.id));
        }
        fields.nodes.append(ZarnNode(node));
    }
    return ZarnMap(fields);
}

// Fastest of `runs`, in microseconds.
double bestMicroseconds(int runs, const std::function<void()>& work) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e3);
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const ZarnMap map = bigMap();
    QTemporaryDir dir;
    StorageService storage(dir.path());
    storage.saveAllMaps({map}, {}).waitForFinished();
    storage.savePreferences({.autoArrangeNodes = false}).waitForFinished();
    ZarnMapController controller({.storage = &storage});
    QFuture<void> loading = controller.loadMaps();
    while (!loading.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    controller.openMap("big");

    // One node: the controller's whole edit (commit and description) against the description alone.
    int colour = 0;
    const double edit = bestMicroseconds(200, [&] { controller.setNodeColor("n2500", ++colour % 6); });
    const ZarnMap before = *controller.selectedMap();
    controller.setNodeColor("n2500", ++colour % 6);
    const ZarnMap after = *controller.selectedMap();
    const double describeOne = bestMicroseconds(200, [&] {
        ControllerChange change;
        benchmark::DoNotOptimize(change_diff::diffMap(before, after, change));
    });

    // Every node: moved by one unit, as an arrangement would.
    QList<ZarnNode> moved = map.nodes();
    const double moveAll = bestMicroseconds(20, [&] {
        QList<ZarnNode> nodes = map.nodes();
        for (ZarnNode& node : nodes)
            node = node.copyWith({.positionX = node.positionX() + 1});
        moved = nodes;
    });
    const ZarnMap arranged = map.copyWith({.nodes = moved});
    const double describeAll = bestMicroseconds(20, [&] {
        ControllerChange change;
        benchmark::DoNotOptimize(change_diff::diffMap(map, arranged, change));
    });
    controller.dispose();

    const double one = describeOne / edit;
    const double all = describeAll / moveAll;
    std::printf("%d nodes: one node recoloured %.0f us, described %.0f us: ratio %.2f (max 0.5)\n", kNodes,
                edit, describeOne, one);
    std::printf("%d nodes: every node moved %.0f us, described %.0f us: ratio %.2f (max 1.0)\n", kNodes,
                moveAll, describeAll, all);
    const bool ok = one <= 0.5 && all <= 1.0;
    std::printf("%s\n", ok ? "ok" : "FAILED");
    return ok ? 0 : 1;
}
