// PNG export of a long imported outline: 1,329 items, one column as the OPML import places them,
// about 5,500 x 148,000 pixels. Reports the whole export against libpng alone encoding the same
// pixels with the same settings (the rows rendered beforehand, outside the timing), both measured in
// this run; the export must stay within 1.5 times that. Also the CPU time of the export's own
// encoder on the same rows, against libpng's, and that both write the same bytes.
#include "common/libpng_band_writer.h"
#include "painting/sheet_style.h"
#include "services/exports/export_layout.h"
#include "services/exports/export_sheet_painter.h"
#include "services/exports/mind_map_print_export_service.h"
#include "services/exports/png_band_writer.h"
#include "services/formats/opml_import_service.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QIODevice>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

constexpr int kItems = 1329;
constexpr double kMaxRatio = 1.5;

// Discards what is written, counting and hashing the bytes.
class CountingDevice : public QIODevice {
public:
    CountingDevice() { open(QIODevice::WriteOnly); }
    qint64 count = 0;
    QCryptographicHash hash{QCryptographicHash::Sha1};

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override {
        count += length;
        hash.addData(QByteArrayView(data, length));
        return length;
    }
};

// An outline of talk notes: sections, points under them and details several levels down, with
// texts of varied length so node widths and heights vary as in real notes.
QByteArray outlineOpml() {
    static const QStringList words = {
        QStringLiteral("argument"), QStringLiteral("example"),  QStringLiteral("evidence"),
        QStringLiteral("question"), QStringLiteral("summary"),  QStringLiteral("transition"),
        QStringLiteral("detail"),   QStringLiteral("audience"), QStringLiteral("timing"),
        QStringLiteral("slide"),    QStringLiteral("quote"),    QStringLiteral("figure")};
    QByteArray opml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<opml version=\"2.0\"><head><title>"
                      "Conference talk notes</title></head><body>\n";
    quint32 seed = 12345;
    const auto next = [&seed](quint32 n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    int open = 0; // outline elements not yet closed
    for (int i = 0; i < kItems; ++i) {
        // Deeper, a sibling or back up, up to 13 levels deep; now and then a new section.
        int parentDepth = std::clamp(open - 1 + int(next(3)) - (next(4) == 0 ? 1 : 0), 0, std::min(open, 12));
        if (i % 97 == 0)
            parentDepth = 0;
        for (; open > parentDepth; --open)
            opml += "</outline>\n";
        QString text = QStringLiteral("Point %1").arg(i);
        const int count = int(next(i % 11 == 0 ? 40 : 12));
        for (int w = 0; w < count; ++w)
            text += QLatin1Char(' ') + words.at(next(quint32(words.size())));
        opml += "<outline text=\"" + text.toUtf8() + "\">";
        ++open;
    }
    for (; open > 0; --open)
        opml += "</outline>\n";
    opml += "</body></opml>\n";
    return opml;
}

template <typename F> double seconds(F&& run) {
    QElapsedTimer timer;
    timer.start();
    run();
    return timer.nsecsElapsed() / 1e9;
}

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

// CPU time of the whole process (all threads) so far: on a busy machine the wall clock also counts
// other programs' time.
double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const ZarnMap map = OpmlImportService::parseOpml(outlineOpml(), QStringLiteral("outline"));
    const MindMapExportInput input{map.edges(), map, map.nodes(), false};
    const ExportLayout layout = ExportLayout::measured(input.nodes);
    const int width = int(std::ceil(layout.width()));
    const int height = int(std::ceil(layout.sheetHeight()));
    std::printf("outline: %d nodes, %d edges, %d x %d pixels\n", int(map.nodes().size()),
                int(map.edges().size()), width, height);

    // Both encoders alone, on the same rows rendered once, outside the timing: libpng as the
    // export used it before, and the export's own encoder. Their bytes must be identical.
    const PngBandWriter::Settings settings = PngBandWriter::settingsFor(width, height);
    const int bandRows = PngBandWriter::bandRowsFor(width, height);
    double encodeOnly = 0;
    double encodeCpu = 0;
    double ownCpu = 0;
    qint64 encodedBytes = 0;
    bool identical = false;
    {
        ExportSheetPainter sheet(ExportSheetPainter::Target::Png, layout, map.title(), input.nodes,
                                 input.edges, false);
        CountingDevice device;
        CountingDevice ownDevice;
        LibpngBandWriter writer(&device, width, height, settings.compressionLevel);
        PngBandWriter own(&ownDevice, width, height, settings);
        QImage band(width, bandRows, QImage::Format_RGB32);
        for (int top = 0; top < height; top += bandRows) {
            band.fill(Qt::white);
            {
                QPainter painter(&band);
                painter.translate(0, -top);
                sheet.paint(painter, QRectF(0, top, width, bandRows));
            }
            double cpu = threadCpuSeconds();
            encodeOnly += seconds([&] { writer.writeBand(band); });
            encodeCpu += threadCpuSeconds() - cpu;
            cpu = threadCpuSeconds();
            own.writeBand(band);
            ownCpu += threadCpuSeconds() - cpu;
        }
        encodeOnly += seconds([&] { writer.finish(); });
        const double cpu = threadCpuSeconds();
        own.finish();
        ownCpu += threadCpuSeconds() - cpu;
        encodedBytes = device.count;
        identical = device.hash.result() == ownDevice.hash.result() && device.count == ownDevice.count;
    }

    double whole = 1e30;
    double wholeCpu = 1e30;
    qint64 exportedBytes = 0;
    for (int run = 0; run < 2; ++run) {
        CountingDevice device;
        const double cpuBefore = processCpuSeconds();
        whole = std::min(whole, seconds([&] { MindMapPrintExportService::writePng(input, &device); }));
        wholeCpu = std::min(wholeCpu, processCpuSeconds() - cpuBefore);
        exportedBytes = device.count;
    }
    const double ratio = whole / encodeOnly;
    const bool ok = ratio <= kMaxRatio && identical;
    std::printf("libpng alone: %.2f s (%lld bytes); whole export: %.2f s (%lld bytes)\n", encodeOnly,
                static_cast<long long>(encodedBytes), whole, static_cast<long long>(exportedBytes));
    std::printf("CPU time: libpng alone %.2f s, the export's encoder alone %.2f s (%.2fx, %s bytes), whole "
                "export (both threads) %.2f s\n",
                encodeCpu, ownCpu, ownCpu / encodeCpu, identical ? "identical" : "DIFFERENT", wholeCpu);
    std::printf("export / libpng alone: %.2fx %s (limit %.1fx)\n", ratio, ok ? "ok" : "TOO SLOW", kMaxRatio);
    return ok ? 0 : 1;
}
