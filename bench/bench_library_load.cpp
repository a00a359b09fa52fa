// Loading a large library, against a bare RapidJSON in-place parse of the same file.
//
// Each measurement runs in a fresh child process (this program started again with --child), so
// both sides pay for touching fresh memory, as the application does at start-up. The file sits in
// the page cache for both. Checks: load time at most 1.3 x the bare parse (reading the file
// included on both sides); resident memory after loading at most 1.3 x the file size above the
// process's base; peak while loading at most 2.5 x.
//
// The time checked leaves out time spent waiting for a free core (see RunQueueDelay), which on a
// shared machine swamps the rest; the plain elapsed times and their ratio are printed beside it.
#include "common/library_generator.h"
#include "common/run_queue_delay.h"
#include "services/store/storage_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <memory>
#include <rapidjson/document.h>
#include <sys/mman.h>

namespace {

constexpr double kMaxTimeRatio = 1.3;
constexpr double kMaxResidentRatio = 1.3;
constexpr double kMaxPeakRatio = 2.5;
constexpr int kRuns = 3;

// A field of /proc/self/status, in kB.
qint64 statusKb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

struct Measurement {
    double seconds = 0; // elapsed, less the time spent waiting for a core
    double elapsed = 0;
    qint64 baseKb = 0;
    qint64 residentKb = 0;
    qint64 peakKb = 0;
    qint64 items = 0;
};

// In the child: one measurement, printed as one line.
int runChild(const QString& mode, const QString& folder) {
    Measurement m;
    m.baseKb = statusKb("VmRSS");
    QElapsedTimer timer;
    if (mode == QLatin1String("load")) {
        StorageService storage(folder);
        const double delayStart = RunQueueDelay::totalSeconds();
        const double processorStart = RunQueueDelay::processorSeconds();
        timer.start();
        const LibraryLoadResult library = storage.loadAllMaps().result();
        m.elapsed = double(timer.nsecsElapsed()) / 1e9;
        m.seconds = RunQueueDelay::withoutWaiting(m.elapsed, delayStart, processorStart);
        m.items = library.maps.size();
        m.residentKb = statusKb("VmRSS");
        m.peakKb = statusKb("VmHWM");
    } else {
        QFile file(StorageService(folder).storageFile());
        const double delayStart = RunQueueDelay::totalSeconds();
        const double processorStart = RunQueueDelay::processorSeconds();
        timer.start();
        if (!file.open(QIODevice::ReadOnly))
            return 2;
        const qint64 size = file.size();
        // "bare-large": the same into memory backed by large pages, as the loader reads the file;
        // for scale, since in a virtual machine the faults of 4 KB pages can cost more than parsing.
        const bool large = mode == QLatin1String("bare-large");
        std::unique_ptr<char[]> text(large ? nullptr : new char[size_t(size) + 1]);
        char* buffer = text.get();
        const size_t span = (size_t(size) + 1 + (size_t(2) << 20)) & ~((size_t(2) << 20) - 1);
        if (large) {
            buffer = static_cast<char*>(
                mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
            madvise(buffer, span, MADV_HUGEPAGE);
        }
        if (file.read(buffer, size) != size)
            return 2;
        buffer[size] = '\0';
        rapidjson::Document document;
        document.ParseInsitu(buffer);
        m.elapsed = double(timer.nsecsElapsed()) / 1e9;
        m.seconds = RunQueueDelay::withoutWaiting(m.elapsed, delayStart, processorStart);
        m.items = document.IsArray() ? document.Size() : -1;
        m.residentKb = statusKb("VmRSS");
        m.peakKb = statusKb("VmHWM");
    }
    std::printf("%.6f %.6f %lld %lld %lld %lld\n", m.seconds, m.elapsed, m.baseKb, m.residentKb, m.peakKb,
                m.items);
    return 0;
}

Measurement measure(const QString& mode, const QString& folder) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode, folder});
    child.waitForFinished(-1);
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (child.exitCode() != 0 || fields.size() != 6)
        qFatal("child %s failed", qPrintable(mode));
    return {fields[0].toDouble(),   fields[1].toDouble(),   fields[2].toLongLong(),
            fields[3].toLongLong(), fields[4].toLongLong(), fields[5].toLongLong()};
}

bool benchLibrary(const char* name, const QList<ZarnMap>& generated) {
    QTemporaryDir dir;
    {
        StorageService storage(dir.path());
        storage.saveAllMaps(generated, {}).waitForFinished();
    }
    const qint64 fileSize = QFileInfo(StorageService(dir.path()).storageFile()).size();
    const double fileKb = double(fileSize) / 1024.0;

    double bestLoad = 1e9;
    double bestBare = 1e9;
    double bestLoadElapsed = 1e9;
    double bestBareElapsed = 1e9;
    double worstResident = 0;
    double worstPeak = 0;
    double bestBareLarge = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        const Measurement bare = measure(QStringLiteral("bare"), dir.path());
        const Measurement bareLarge = measure(QStringLiteral("bare-large"), dir.path());
        if (bareLarge.items != generated.size())
            qFatal("%s: wrong number of maps read into large pages", name);
        bestBareLarge = std::min(bestBareLarge, bareLarge.seconds);
        const Measurement load = measure(QStringLiteral("load"), dir.path());
        if (load.items != generated.size() || bare.items != generated.size())
            qFatal("%s: wrong number of maps read", name);
        bestBare = std::min(bestBare, bare.seconds);
        bestLoad = std::min(bestLoad, load.seconds);
        bestBareElapsed = std::min(bestBareElapsed, bare.elapsed);
        bestLoadElapsed = std::min(bestLoadElapsed, load.elapsed);
        worstResident = std::max(worstResident, double(load.residentKb - load.baseKb) / fileKb);
        worstPeak = std::max(worstPeak, double(load.peakKb - load.baseKb) / fileKb);
    }
    const double timeRatio = bestLoad / bestBare;
    const bool ok =
        timeRatio <= kMaxTimeRatio && worstResident <= kMaxResidentRatio && worstPeak <= kMaxPeakRatio;
    std::printf(
        "%s, %.1f MB: load %.3f s, bare parse %.3f s: time ratio %.2f (max %.1f; elapsed %.3f s / %.3f s "
        "= %.2f); resident %.2f x file (max %.1f); peak %.2f x file (max %.1f): %s\n",
        name, double(fileSize) / 1e6, bestLoad, bestBare, timeRatio, kMaxTimeRatio, bestLoadElapsed,
        bestBareElapsed, bestLoadElapsed / bestBareElapsed, worstResident, kMaxResidentRatio, worstPeak,
        kMaxPeakRatio, ok ? "ok" : "FAILED");
    std::printf("    for scale: the bare parse into large pages %.3f s, load / that %.2f\n", bestBareLarge,
                bestLoad / bestBareLarge);
    std::fflush(stdout);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--child"))
        return runChild(args[2], args[3]);

    // "--mb N" scales both libraries down for a quick look.
    const int megabytes = args.size() == 3 && args[1] == QLatin1String("--mb") ? args[2].toInt() : 100;
    bool ok = benchLibrary("pictures and documents",
                           LibraryGenerator::pictureLibrary(qint64(megabytes) * 1'000'000));
    ok =
        benchLibrary("2,000 plain text maps", LibraryGenerator::textLibrary(2000, qint64(megabytes) * 500)) &&
        ok;
    return ok ? 0 : 1;
}
