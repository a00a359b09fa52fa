// Saving a large library (streamed to a temporary file, flushed to the disk, renamed, with the
// backup copy of the previous file), against writing, flushing and renaming the same number of
// bytes. Check: at most 1.5 x. For comparison it also prints the serialisation alone, written to
// /dev/null: what the machine needs for the text itself, with no disk at all. Also measures how late a 5 ms
// timer on the calling thread fires while a save runs: the caller's event loop must keep answering (at most
// 20 ms late). For comparison it prints the same lateness while the plain write runs on another thread: the
// disk work's own share.
//
// The times checked leave out time spent waiting for a free core (see RunQueueDelay), which on a
// shared machine swamps the rest; the plain elapsed times and their ratio are printed beside them.
#include "common/library_generator.h"
#include "common/run_queue_delay.h"
#include "services/store/library_writer.h"
#include "services/store/serial_worker.h"
#include "services/store/storage_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace {

constexpr double kMaxTimeRatio = 1.5;
constexpr double kMaxLatenessMs = 20.0;
constexpr int kRuns = 3;

struct Timing {
    double seconds; // elapsed, less the time spent waiting for a core
    double elapsed;
};

Timing timingOf(const std::function<void()>& work) {
    const double delayStart = RunQueueDelay::totalSeconds();
    const double processorStart = RunQueueDelay::processorSeconds();
    QElapsedTimer timer;
    timer.start();
    work();
    const double elapsed = double(timer.nsecsElapsed()) / 1e9;
    return {RunQueueDelay::withoutWaiting(elapsed, delayStart, processorStart), elapsed};
}

// What any safe save must at least do: write the bytes, flush them to the disk, rename, and flush the
// rename (the folder), so that the new file is there after a power cut.
void writeFlushRename(const QString& folder, qint64 size) {
    static const QByteArray block(1 << 20, 'x');
    const QString temp = folder + QStringLiteral("/plain.tmp");
    QFile file(temp);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        qFatal("cannot write %s", qPrintable(temp));
    for (qint64 left = size; left > 0; left -= block.size())
        file.write(block.constData(), std::min<qint64>(left, block.size()));
    ::fsync(file.handle());
    file.close();
    std::filesystem::rename(temp.toStdString(), (folder + QStringLiteral("/plain.json")).toStdString());
    const int folderHandle =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderHandle >= 0) {
        ::fsync(folderHandle);
        ::close(folderHandle);
    }
}

// The library's text written to /dev/null: the save's own work without the disk's.
void serialiseOnly(const QList<ZarnMap>& maps) {
    QFile sink(QStringLiteral("/dev/null"));
    if (!sink.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        qFatal("cannot write /dev/null");
    JsonFileStream out(sink);
    LibraryWriter::write(out, maps, {});
}

// Runs the event loop while `future` is pending; returns the worst lateness of a 5 ms timer.
double worstTimerLatenessMs(const QFuture<void>& future) {
    QEventLoop loop;
    QFutureWatcher<void> watcher;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(5);
    QElapsedTimer clock;
    double worst = 0;
    qint64 last = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        worst = std::max(worst, double(now - last) / 1e6 - 5.0);
        last = now;
    });
    clock.start();
    ticker.start();
    watcher.setFuture(future);
    loop.exec();
    return worst;
}

// The same while a plain write+flush+rename of `size` bytes runs on another thread: what the disk
// work itself costs the caller, whoever does it.
double plainWriteTimerLatenessMs(const QString& folder, qint64 size) {
    SerialWorker other;
    return worstTimerLatenessMs(other.run([&] { writeFlushRename(folder, size); }));
}

bool benchLibrary(const char* name, const QList<ZarnMap>& maps) {
    QTemporaryDir dir;
    StorageService storage(dir.path());
    storage.saveAllMaps(maps, {}).waitForFinished(); // so that every measured save also backs up
    const qint64 size = QFileInfo(storage.storageFile()).size();

    Timing bestSave{1e9, 1e9};
    Timing bestPlain{1e9, 1e9};
    Timing bestText{1e9, 1e9};
    for (int run = 0; run < kRuns; ++run) {
        const Timing plain = timingOf([&] { writeFlushRename(dir.path(), size); });
        const Timing save = timingOf([&] { storage.saveAllMaps(maps, {}).waitForFinished(); });
        const Timing text = timingOf([&] { serialiseOnly(maps); });
        bestPlain = {std::min(bestPlain.seconds, plain.seconds), std::min(bestPlain.elapsed, plain.elapsed)};
        bestSave = {std::min(bestSave.seconds, save.seconds), std::min(bestSave.elapsed, save.elapsed)};
        bestText = {std::min(bestText.seconds, text.seconds), std::min(bestText.elapsed, text.elapsed)};
    }
    const double lateness = worstTimerLatenessMs(storage.saveAllMaps(maps, {}));
    const double plainLateness = plainWriteTimerLatenessMs(dir.path(), size);

    const double ratio = bestSave.seconds / bestPlain.seconds;
    const bool ok = ratio <= kMaxTimeRatio && lateness <= kMaxLatenessMs;
    std::printf("%s, %.1f MB: save %.3f s, write+flush+rename %.3f s: time ratio %.2f (max %.1f; elapsed "
                "%.3f s / %.3f s = %.2f; the text alone, no disk: %.3f s = %.2f x the plain write); timer "
                "late by %.1f ms at worst during a save (max %.0f; %.1f ms during the plain write): %s\n",
                name, double(size) / 1e6, bestSave.seconds, bestPlain.seconds, ratio, kMaxTimeRatio,
                bestSave.elapsed, bestPlain.elapsed, bestSave.elapsed / bestPlain.elapsed, bestText.seconds,
                bestText.seconds / bestPlain.seconds, lateness, kMaxLatenessMs, plainLateness,
                ok ? "ok" : "FAILED");
    std::fflush(stdout);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // "--mb N" scales both libraries down for a quick look.
    const int megabytes = args.size() == 3 && args[1] == QLatin1String("--mb") ? args[2].toInt() : 100;
    bool ok = benchLibrary("pictures and documents",
                           LibraryGenerator::pictureLibrary(qint64(megabytes) * 1'000'000));
    ok =
        benchLibrary("2,000 plain text maps", LibraryGenerator::textLibrary(2000, qint64(megabytes) * 500)) &&
        ok;
    return ok ? 0 : 1;
}
