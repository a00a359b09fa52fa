// PNG export of a long imported outline: 1,329 items, one column as the OPML import places them,
// about 5,500 x 148,000 pixels. Reports the whole export against libpng alone encoding the same
// pixels (the rows rendered beforehand, outside the timing) at zlib's level 3, what the export
// used before ISA-L, both measured in this run; and the export's file against libpng's at its
// default level, which must decode to the same pixels and be no larger.
#include "common/libpng_band_writer.h"
#include "common/limit_checks.h"
#include "painting/sheet_style.h"
#include "services/exports/export_layout.h"
#include "services/exports/export_sheet_painter.h"
#include "services/exports/mind_map_print_export_service.h"
#include "services/exports/png_band_writer.h"
#include "services/formats/opml_import_service.h"
#include "support/png_row_reader.h"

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
constexpr double kMaxRatio = 0.35;
constexpr double kMaxSeconds = 2.0;
// libpng's level before ISA-L deflated huge sheets: the faster yardstick.
constexpr int kYardstickLevel = 3;

// Keeps what is written (the files compress to a few tens of MB); emptied with capacity kept.
class CollectingDevice : public QIODevice {
public:
    CollectingDevice() { open(QIODevice::WriteOnly); }
    QByteArray bytes;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override {
        bytes.append(data, length);
        return length;
    }
};

// The first row where two PNG files decode differently, or -1 when every pixel is the same.
int firstDifferentRow(const QByteArray& a, const QByteArray& b) {
    PngRowReader first(a);
    PngRowReader second(b);
    if (!first.isValid() || !second.isValid() || first.width() != second.width() ||
        first.height() != second.height())
        return 0;
    std::vector<unsigned char> rowA;
    std::vector<unsigned char> rowB;
    for (int y = 0; y < first.height(); ++y) {
        if (!first.nextRow(rowA) || !second.nextRow(rowB) || rowA != rowB)
            return y;
    }
    return first.finish() && second.finish() ? -1 : first.height();
}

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

    // libpng alone, on the same rows rendered once, outside the timing: at the yardstick's level,
    // timed, and at its default level, for the file size.
    const int bandRows = PngBandWriter::bandRowsFor(width, height);
    double encodeOnly = 0;
    double encodeCpu = 0;
    double defaultCpu = 0;
    CollectingDevice yardstickFile;
    CollectingDevice defaultFile;
    {
        ExportSheetPainter sheet(ExportSheetPainter::Target::Png, layout, map.title(), input.nodes,
                                 input.edges, false);
        LibpngBandWriter yardstick(&yardstickFile, width, height, kYardstickLevel);
        LibpngBandWriter byDefault(&defaultFile, width, height, -1);
        QImage band(width, bandRows, QImage::Format_RGB32);
        for (int top = 0; top < height; top += bandRows) {
            band.fill(Qt::white);
            {
                QPainter painter(&band);
                painter.translate(0, -top);
                sheet.paint(painter, QRectF(0, top, width, bandRows));
            }
            double cpu = threadCpuSeconds();
            encodeOnly += seconds([&] { yardstick.writeBand(band); });
            encodeCpu += threadCpuSeconds() - cpu;
            cpu = threadCpuSeconds();
            byDefault.writeBand(band);
            defaultCpu += threadCpuSeconds() - cpu;
        }
        encodeOnly += seconds([&] { yardstick.finish(); });
        const double cpu = threadCpuSeconds();
        byDefault.finish();
        defaultCpu += threadCpuSeconds() - cpu;
    }

    double whole = 1e30;
    double wholeCpu = 1e30;
    // One device for both runs: the second writes into memory the first already touched, as a file
    // lands in the page cache, so the device's own growth is not timed as the export's.
    CollectingDevice device;
    for (int run = 0; run < 2; ++run) {
        device.bytes.resize(0);
        const double cpuBefore = processCpuSeconds();
        whole = std::min(whole, seconds([&] { MindMapPrintExportService::writePng(input, &device); }));
        wholeCpu = std::min(wholeCpu, processCpuSeconds() - cpuBefore);
    }
    const QByteArray& exported = device.bytes;
    const int differentRow = firstDifferentRow(exported, defaultFile.bytes);
    std::printf("libpng alone, level %d: %.2f s (CPU %.2f s, %lld bytes); at its default level: CPU %.2f s "
                "(%lld bytes)\n",
                kYardstickLevel, encodeOnly, encodeCpu, static_cast<long long>(yardstickFile.bytes.size()),
                defaultCpu, static_cast<long long>(defaultFile.bytes.size()));
    std::printf("whole export: %.2f s (CPU of both threads %.2f s, %lld bytes); decoded pixels %s\n", whole,
                wholeCpu, static_cast<long long>(exported.size()),
                differentRow < 0 ? "identical to libpng's" : "DIFFERENT");
    if (differentRow >= 0)
        std::printf("    first different row: %d\n", differentRow);
    LimitChecks check;
    check("whole export, seconds", whole, kMaxSeconds);
    check("whole export / libpng alone", whole / encodeOnly, kMaxRatio);
    check("export file / libpng's at its default level",
          double(exported.size()) / double(std::max<qsizetype>(defaultFile.bytes.size(), 1)), 1.0);
    const bool ok = check.ok() && differentRow < 0;
    std::printf("%s\n", ok ? "ok" : "FAILED");
    return ok ? 0 : 1;
}
