// Time per node of the SVG, PDF and PNG exports, and their growth from 2,000 to 4,000 nodes, which
// must stay linear (at most 2.3 times). Each figure is the best of a few runs measured in this one
// process; the text measurement cache is emptied before every run so measuring is counted too.
#include "models/zarn_map.h"
#include "services/exports/mind_map_print_export_service.h"
#include "utils/text_measurer.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <functional>

namespace {

// Builds two synthetic maps of 2,000 and 4,000 nodes, wraps each in an export input with all its
// edges and nodes, and times every format's builder on both through bestSeconds. A format passes
// when its 4,000-node time divided by its 2,000-node time stays at or below kMaxGrowth, and the
// exit code is non-zero if any format fails. The byte counts each builder returns are summed and
// printed, so the results are used.
constexpr int kColumns = 40;
constexpr double kSpacingX = 230;
constexpr double kSpacingY = 110;
// Doubling the nodes gives a growth of 2.0 when the cost is linear, so 2.3 leaves 15 % headroom
// for noise.
constexpr double kMaxGrowth = 2.3;

// A 64 x 48 PNG of one flat colour, returned base64-encoded, the form placed in a node's imageData
// below.
QByteArray smallPicture() {
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(0x44, 0x88, 0xcc));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes.toBase64();
}

// A map whose area grows with its node count: rows of 40 nodes, each a child of the node above it,
// with a reference arrow now and then and a picture in every 50th node.
ZarnMap syntheticMap(int nodeCount) {
    static const QStringList words = {QStringLiteral("idea"),    QStringLiteral("argument"),
                                      QStringLiteral("example"), QStringLiteral("question"),
                                      QStringLiteral("summary"), QStringLiteral("detail")};
    // Encoded once per map and shared by every node that carries a picture.
    const QByteArray picture = smallPicture();
    ZarnMapFields fields;
    fields.id = QStringLiteral("bench");
    fields.title = QStringLiteral("Benchmark map");
    fields.rootNodeId = QStringLiteral("n0");
    for (int i = 0; i < nodeCount; ++i) {
        const int row = i / kColumns;
        const int column = i % kColumns;
        QString text = QStringLiteral("Node %1").arg(i);
        // Appends i % 9 words, 0 to 8, so text lengths vary from node to node: i = 11 appends two
        // words, indices 11 % 6 = 5 and 12 % 6 = 0, giving "Node 11 detail idea".
        for (int w = 0; w < i % 9; ++w)
            text += QLatin1Char(' ') + words.at((i + w) % words.size());
        ZarnNodeFields node{.id = QStringLiteral("n%1").arg(i),
                            .text = text,
                            .positionX = column * kSpacingX,
                            .positionY = row * kSpacingY,
                            .colorIndex = i % 6,
                            .width = 200,
                            .height = 90};
        if (i % 50 == 49)
            node.imageData = picture;
        // The parent is the node 40 earlier, directly above in the grid: n45 hangs under n5. Nodes
        // of the first row get no parent edge.
        if (row > 0) {
            const QString parent = QStringLiteral("n%1").arg(i - kColumns);
            node.parentId = parent;
            fields.edges.append(ZarnEdge(QStringLiteral("e%1").arg(i), parent, node.id));
        }
        // Fires for i = 5, 22, 39 and so on; each arrow points back three nodes and is labelled
        // with its target's number. The i >= 3 test always holds, since the smallest such i is 5.
        if (i % 17 == 5 && i >= 3)
            fields.edges.append(ZarnEdge(QStringLiteral("r%1").arg(i), node.id,
                                         QStringLiteral("n%1").arg(i - 3), true,
                                         QStringLiteral("see %1").arg(i - 3)));
        fields.nodes.append(ZarnNode(node));
    }
    return ZarnMap(fields);
}

// The cache is cleared before the timer starts, so the clearing itself is not timed but the
// measuring it forces is. With zero repeats the result stays 1e30.
double bestSeconds(const std::function<void()>& run, int repeats) {
    double best = 1e30;
    for (int i = 0; i < repeats; ++i) {
        TextMeasurer::clearCache();
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    // Only sets the offscreen platform when none was chosen in the environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    struct Format {
        const char* name;
        std::function<qsizetype(const MindMapExportInput&)> run;
    };
    const QList<Format> formats = {
        {"SVG", [](const MindMapExportInput& in) { return MindMapPrintExportService::buildSvg(in).size(); }},
        {"PDF",
         [](const MindMapExportInput& in) {
             return MindMapPrintExportService::buildPdfBytes(in, MindMapPrintExportService::a4Landscape())
                 .size();
         }},
        {"PNG",
         [](const MindMapExportInput& in) { return MindMapPrintExportService::buildPngBytes(in).size(); }},
    };

    const ZarnMap small = syntheticMap(2000);
    const ZarnMap large = syntheticMap(4000);
    const MindMapExportInput smallInput{small.edges(), small, small.nodes(), false};
    const MindMapExportInput largeInput{large.edges(), large, large.nodes(), false};

    bool ok = true;
    std::printf("%-4s %14s %14s %14s %8s\n", "", "2000 nodes", "4000 nodes", "per node (2k)", "growth");
    for (const Format& format : formats) {
        qsizetype sink = 0;
        const double t2 = bestSeconds([&] { sink += format.run(smallInput); }, 3);
        const double t4 = bestSeconds([&] { sink += format.run(largeInput); }, 3);
        const double growth = t4 / t2;
        const bool linear = growth <= kMaxGrowth;
        ok = ok && linear;
        // The per-node figure converts the 2,000-node time in seconds to microseconds per node:
        // 0.4 s gives 200 us.
        std::printf("%-4s %12.1f ms %12.1f ms %11.1f us %7.2fx %s (limit %.1fx, %lld bytes)\n", format.name,
                    t2 * 1e3, t4 * 1e3, t2 / 2000 * 1e6, growth, linear ? "ok" : "TOO STEEP", kMaxGrowth,
                    static_cast<long long>(sink));
    }
    return ok ? 0 : 1;
}
