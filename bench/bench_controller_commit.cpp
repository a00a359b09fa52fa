// How a library edit scales with the size of the library: every rename copies the list, re-sorts it
// by natural title order and notifies. Prints the cost per edit at two sizes and their ratio, which
// should stay near the size ratio (10) times its logarithmic share, far below quadratic (100).
#include "services/store/storage_service.h"
#include "state/zarn_map_controller.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {

QByteArray libraryJson(int count) {
    QByteArray json = "[";
    for (int i = 0; i < count; ++i) {
        const ZarnNode root({.id = "r", .text = "Theme"});
        const QDateTime at = QDateTime(QDate(2025, 1, 1), QTime(0, 0)).addSecs(i * 60);
        const ZarnMap map({.id = QString::number(i),
                           .title = QStringLiteral("Chapter %1 part %2").arg(i % 97).arg(i),
                           .createdAt = at,
                           .updatedAt = at,
                           .nodes = {root},
                           .rootNodeId = "r"});
        json += map.toJsonBytes(false) + (i + 1 < count ? "," : "");
    }
    return json + "]";
}

// Mean microseconds per rename on a library of `count` maps sorted by title.
double microsecondsPerRename(int count) {
    QTemporaryDir dir;
    QFile file(dir.filePath("zarn_maps.json"));
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    file.write(libraryJson(count));
    file.close();
    StorageService storage(dir.path());
    ZarnMapController controller({.storage = &storage});
    QFuture<void> loading = controller.loadMaps();
    while (!loading.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    controller.setSortOption(MapSortOption::titleAsc).waitForFinished();

    constexpr int kRenames = 200;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kRenames; ++i)
        controller.renameMap(QString::number((i * 7919) % count), QStringLiteral("Chapter %1").arg(i));
    const double perRename = double(timer.nsecsElapsed()) / 1000.0 / kRenames;
    controller.dispose();
    return perRename;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const double small = microsecondsPerRename(200);
    const double large = microsecondsPerRename(2000);
    const double ratio = large / small;
    std::printf("rename on 200 maps: %.1f us, on 2000 maps: %.1f us\n", small, large);
    std::printf("ratio 2000/200 maps: %.1f (near-linear below 30, quadratic would be ~100)\n", ratio);
    return ratio < 30 ? 0 : 1;
}
