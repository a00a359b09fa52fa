// The autosave waits for a pause in the editing: a burst of edits is written once, the full delay
// after its last edit. Prints how long after the last edit the write started (at least the delay)
// and how many writes the burst made (one).
#include "common/bench_timing.h"
#include "common/limit_checks.h"
#include "services/store/storage_service.h"
#include "state/zarn_map_controller.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QFile file(dir.filePath("zarn_maps.json"));
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    const QDateTime at(QDate(2025, 1, 1), QTime(0, 0));
    const ZarnMap map({.id = "a",
                       .title = "A",
                       .createdAt = at,
                       .updatedAt = at,
                       .nodes = {ZarnNode({.id = "r", .text = "Theme"})},
                       .rootNodeId = "r"});
    file.write("[" + map.toJsonBytes(false) + "]");
    file.close();
    StorageService storage(dir.path());
    ZarnMapController controller({.storage = &storage});
    waitFor(controller.loadMaps());

    QElapsedTimer clock;
    qint64 savedAt = -1;
    int saves = 0;
    QObject::connect(&controller, &ZarnMapController::savingLibrary, [&] {
        savedAt = clock.elapsed();
        ++saves;
    });
    clock.start();
    controller.renameMap("a", "One");
    // Half the delay later, a second edit starts the wait again.
    while (clock.elapsed() < ZarnMapController::kAutoSaveDelayMs / 2)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const qint64 lastEdit = clock.elapsed();
    controller.renameMap("a", "Two");
    while (clock.elapsed() < lastEdit + 3 * ZarnMapController::kAutoSaveDelayMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    controller.dispose();

    LimitChecks check(0);
    const double waited = savedAt < 0 ? 0 : double(savedAt - lastEdit);
    std::printf("write started %.0f ms after the last edit (delay %d ms)\n", waited,
                ZarnMapController::kAutoSaveDelayMs);
    check("ms the write came before the delay had passed",
          std::max(0.0, ZarnMapController::kAutoSaveDelayMs - waited), 0);
    check("writes beyond one for the burst", std::abs(saves - 1), 0);
    return check.exitCode();
}
