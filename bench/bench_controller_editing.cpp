// Editing cost on a large map through the whole controller:
//  - one moveNode during a drag with automatic arrangement on, commit included, against the 60
//    frames-a-second budget, with its ratio to one arrangeHierarchically of the same map;
//  - the memory 100 undo steps of single-node edits hold beyond the map itself.
// Prints the ratios it checks; exits non-zero when one is exceeded.
#include "common/bench_timing.h"
#include "services/store/storage_service.h"
#include "state/zarn_map_controller.h"
#include "utils/layout_utils.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <random>
#include <vector>

namespace {

constexpr int kNodes = 2000;
constexpr double kFrameBudgetMs = 1000.0 / 60;
constexpr double kMaxUndoBytes = 5.0 * 1024 * 1024;

ZarnMap randomTree(int count, unsigned seed) {
    std::mt19937 rng(seed);
    const QStringList words = {"idea",    "talk",    "opening",  "argument",
                               "example", "summary", "question", "data"};
    QList<ZarnNode> nodes;
    QList<ZarnEdge> edges;
    for (int i = 0; i < count; ++i) {
        QStringList text;
        for (int w = 0, n = 1 + int(rng() % 8); w < n; ++w)
            text << words[rng() % words.size()];
        ZarnNodeFields fields{.id = QStringLiteral("n%1").arg(i),
                              .text = text.join(u' '),
                              .positionX = double(int(rng() % 4000)),
                              .positionY = double(int(rng() % 4000))};
        if (i > 0) {
            fields.parentId = QStringLiteral("n%1").arg(int(rng() % i));
            edges << ZarnEdge(QStringLiteral("e%1").arg(i), *fields.parentId, fields.id);
        }
        nodes << ZarnNode(std::move(fields));
    }
    return ZarnMap({.id = "bench", .title = "Bench", .nodes = nodes, .edges = edges, .rootNodeId = "n0"});
}

size_t heapInUse() {
    malloc_trim(0);
    return mallinfo2().uordblks;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    StorageService storage(dir.path());
    ZarnMapController controller({.storage = &storage});

    const size_t heapBeforeMap = heapInUse();
    waitFor(storage.saveAllMaps({randomTree(kNodes, 7)}, {}));
    waitFor(controller.loadMaps());
    waitFor(controller.setAutoArrangeNodes(false));
    controller.openMap("bench");
    const size_t heapWithMap = heapInUse();

    // Undo memory: 100 colour changes, each on another node, with every step kept.
    const size_t heapBeforeEdits = heapInUse();
    for (int i = 0; i < ZarnMapController::kMaxUndoSnapshots; ++i)
        controller.setNodeColor(QStringLiteral("n%1").arg(i * 13 % kNodes), i);
    const size_t heapAfterEdits = heapInUse();
    const qsizetype undoSteps = controller.undoHistoryOf("bench").size();

    waitFor(controller.setAutoArrangeNodes(true)); // arranges the open map once
    const ZarnMap map = *controller.selectedMap();

    const double arrangeMs = medianMs(7, [&](int) { LayoutUtils::arrangeHierarchically(map); });
    const ZarnNode startNode = *map.nodeById(QStringLiteral("n%1").arg(kNodes / 2));
    const double smartMs = medianMs(7, [&](int r) {
        LayoutUtils::moveNodeInSmartLayout(
            map, startNode.id(),
            QPointF(startNode.positionX() + 40 * (r % 5), startNode.positionY() + 90 * (r % 7) - 270));
    });

    // A drag of a node with a small subtree, wandering around its place.
    const QString dragged = QStringLiteral("n%1").arg(kNodes / 2);
    const ZarnNode start = *map.nodeById(dragged);
    controller.beginNodeMove(dragged);
    const double moveMs = medianMs(15, [&](int r) {
        controller.moveNode(dragged, start.positionX() + 40 * (r % 5),
                            start.positionY() + 90 * (r % 7) - 270);
    });
    const double endMs = medianMs(1, [&](int) { controller.endNodeMove(dragged); });
    waitFor(controller.flushPendingChanges());

    const double undoBytes = double(heapAfterEdits) - double(heapBeforeEdits);
    const double mapBytes = double(heapWithMap) - double(heapBeforeMap);

    const double moveRatio = moveMs / arrangeMs;
    std::printf("map: %d nodes\n", kNodes);
    std::printf("arrangeHierarchically: %.2f ms\n", arrangeMs);
    std::printf("moveNode during a drag, arrangement on, commit included: %.2f ms (end of drag %.2f ms)\n",
                moveMs, endMs);
    std::printf("of which the smart move itself: %.2f ms; ratio moveNode / smart move: %.2f\n", smartMs,
                moveMs / smartMs);
    // A smart move arranges the map more than once, so this ratio is reported, not limited.
    std::printf("ratio moveNode / arrangeHierarchically: %.2f\n", moveRatio);
    std::printf("ratio moveNode / frame budget at 60 fps: %.2f (limit 1.0)\n", moveMs / kFrameBudgetMs);
    std::printf(
        "undo history of %lld single-node edits: %.2f MB beyond the map (the map itself with its library "
        "copy: %.2f MB); ratio to the 5 MB limit: %.2f\n",
        qint64(undoSteps), undoBytes / 1048576.0, mapBytes / 1048576.0, undoBytes / kMaxUndoBytes);

    const bool ok = moveMs <= kFrameBudgetMs && undoBytes <= kMaxUndoBytes &&
                    undoSteps == ZarnMapController::kMaxUndoSnapshots;
    std::printf("%s\n", ok ? "OK" : "LIMIT EXCEEDED");
    return ok ? 0 : 1;
}
