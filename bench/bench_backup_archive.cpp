// Backup of a picture-heavy library (about 100 MB): how long encodeMapsArchive takes compared with
// libzip alone writing the same entries with the same methods, and with writing the archive's bytes
// to disk. Prints both ratios and fails when one is over its bound.
#include "services/formats/export_import_service.h"
#include "services/formats/zip_archive.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sys/resource.h>
#include <zip.h>

namespace {

constexpr int kMaps = 20;
constexpr int kPicturesPerMap = 8;
constexpr qsizetype kPictureBytes = 400 * 1024; // 8 x 400 KB x 20 = 64 MB of pictures (85 MB as base64)
constexpr qsizetype kPdfBytes = 750 * 1024;     // one PDF per map: 15 MB

QByteArray randomBytes(qsizetype n, QRandomGenerator& generator) {
    QByteArray bytes(n, Qt::Uninitialized);
    generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), n / 4);
    return bytes;
}

QList<ZarnMap> pictureLibrary() {
    QRandomGenerator generator(42);
    QList<ZarnMap> maps;
    for (int m = 0; m < kMaps; ++m) {
        ZarnMapFields fields{.id = QStringLiteral("map-%1").arg(m),
                             .title = QStringLiteral("Talk %1").arg(m)};
        fields.rootNodeId = QStringLiteral("root");
        fields.nodes.append(ZarnNode({.id = "root", .text = "Theme"}));
        for (int n = 0; n < 60; ++n) {
            ZarnNodeFields node{.id = QStringLiteral("n%1").arg(n),
                                .text = QStringLiteral("Idea number %1 with some words").arg(n),
                                .positionX = 200.0 * n,
                                .positionY = 40.0 * n,
                                .notes = QStringLiteral("Speaker notes for idea %1.").arg(n),
                                .parentId = QStringLiteral("root")};
            if (n < kPicturesPerMap) {
                node.imageData = randomBytes(kPictureBytes, generator).toBase64(); // like a JPEG
                node.imageMimeType = QStringLiteral("image/jpeg");
            }
            fields.nodes.append(ZarnNode(node));
            fields.edges.append(ZarnEdge(QStringLiteral("e%1").arg(n), "root", node.id));
        }
        fields.referenceDocuments.append(
            ReferenceDocument({.id = QStringLiteral("doc-%1").arg(m),
                               .name = QStringLiteral("Slides %1.pdf").arg(m),
                               .mimeType = QStringLiteral("application/pdf"),
                               .data = randomBytes(kPdfBytes, generator).toBase64()}));
        maps.append(ZarnMap(fields));
    }
    return maps;
}

// libzip called directly: the entries and methods of `archive`, written again from scratch.
QByteArray libzipWrite(const QList<QPair<QByteArray, QByteArray>>& entries, const QList<zip_int32_t>& methods,
                       const QList<zip_uint32_t>& levels) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    zip_source_keep(target);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const auto& [name, data] = entries.at(i);
        zip_source_t* source = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
        const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
        zip_set_file_compression(archive, zip_uint64_t(index), methods.at(i), levels.at(i));
    }
    zip_close(archive);
    zip_source_open(target);
    zip_source_seek(target, 0, SEEK_END);
    QByteArray out(qsizetype(zip_source_tell(target)), Qt::Uninitialized);
    zip_source_seek(target, 0, SEEK_SET);
    zip_source_read(target, out.data(), zip_uint64_t(out.size()));
    zip_source_close(target);
    zip_source_free(target);
    zip_error_fini(&error);
    return out;
}

// The entries of an archive we wrote. libzip alone is given them the way a plain libzip user
// would write them: deflated at libzip's default level when we deflated them (the JSON), stored
// when we stored them (documents and the map files inside the backup).
struct Entries {
    QList<QPair<QByteArray, QByteArray>> items;
    QList<zip_int32_t> methods;
    QList<zip_uint32_t> levels;
};

Entries entriesOf(const QByteArray& zipBytes) {
    const ZipArchive archive = ZipArchive::fromBytes(zipBytes);
    Entries entries;
    for (qsizetype i = 0; i < archive.entries().size(); ++i) {
        const ZipEntry& entry = archive.entries().at(i);
        const QByteArray data = archive.read(i);
        const bool stored = entry.compressedSize == entry.size;
        entries.items.append({entry.name.toUtf8(), data});
        entries.methods.append(stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE);
        entries.levels.append(0);
    }
    return entries;
}

// User and system time of all threads of the process.
double processCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double bestOf(int runs, const std::function<void()>& work) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = qMin(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QList<ZarnMap> maps = pictureLibrary();
    QByteArray archive = ExportImportService::encodeMapsArchive(maps);

    // What libzip alone has to write: every map file's entries, then the backup of those files.
    const Entries outer = entriesOf(archive);
    QList<Entries> inner;
    for (const auto& item : outer.items)
        inner.append(entriesOf(item.second));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zarnmap-backup.zip"));
    constexpr int kRuns = 3;
    const double cpuBefore = processCpuMs();
    const double ours = bestOf(kRuns, [&] { archive = ExportImportService::encodeMapsArchive(maps); });
    const double oursCpu = (processCpuMs() - cpuBefore) / kRuns;
    // One run: libzip deflating the JSON takes many times longer than everything else here.
    const double libzip = bestOf(1, [&] {
        Entries files = outer;
        for (qsizetype i = 0; i < inner.size(); ++i)
            files.items[i].second = libzipWrite(inner.at(i).items, inner.at(i).methods, inner.at(i).levels);
        libzipWrite(files.items, files.methods, files.levels);
    });
    // For scale only: libzip storing every entry, i.e. the bare cost of the archive format.
    const double libzipStored = bestOf(1, [&] {
        Entries files = outer;
        for (qsizetype i = 0; i < inner.size(); ++i) {
            QList<zip_int32_t> store(inner.at(i).methods.size(), ZIP_CM_STORE);
            files.items[i].second = libzipWrite(inner.at(i).items, store, inner.at(i).levels);
        }
        libzipWrite(files.items, files.methods, files.levels);
    });
    const double disk = bestOf(kRuns, [&] {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(archive) != archive.size() || !file.commit())
            qFatal("cannot write %s", qPrintable(path));
    });

    const double vsLibzip = ours / libzip;
    const double vsDisk = ours / disk;
    std::printf(
        "backup of %d maps, %.1f MB archive: encode %.0f ms, libzip alone %.0f ms, disk write %.0f ms\n",
        kMaps, archive.size() / 1048576.0, ours, libzip, disk);
    std::printf("ratio encode / libzip alone: %.2f (bound 1.30)\n", vsLibzip);
    std::printf("ratio encode / libzip storing everything: %.2f (for scale, no bound)\n",
                ours / libzipStored);
    std::printf("ratio encode / disk write:   %.2f (bound 3.00)\n", vsDisk);
    if (argc > 1) { // keep a copy to check with other tools
        QFile copy(QString::fromLocal8Bit(argv[1]));
        if (!copy.open(QIODevice::WriteOnly) || copy.write(archive) != archive.size())
            qFatal("cannot write the copy");
    }
    const bool ok = vsLibzip <= 1.3 && vsDisk <= 3.0;
    std::printf("encode CPU time (all threads) / disk write: %.2f (what the second ratio becomes on an idle "
                "single core)\n",
                oursCpu / disk);
    // Encoding is CPU work and the disk write mostly waiting, so on a busy machine the second ratio
    // grows with the load; it is printed to read the figures in context.
    double load[1] = {0};
    if (getloadavg(load, 1) == 1)
        std::printf("load average while measuring: %.1f on %d cores\n", load[0], QThread::idealThreadCount());
    std::printf("%s\n", ok ? "OK" : "OVER BOUND");
    return ok ? 0 : 1;
}
