// Importing a 20,000-node FreeMind map against importing the same tree as OPML: the FreeMind import
// (rich notes, sides, arrows, then the two-sided arrangement) must take at most twice as long. Every run
// uses texts never measured before, as a real import does. Prints the ratio and FAILED over the limit.
#include "models/ids.h"
#include "services/formats/freemind_format.h"
#include "services/formats/opml_export.h"
#include "services/formats/opml_import_service.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kNodes = 20000;
constexpr int kRuns = 3;
constexpr double kMaxRatio = 2.0;

const char* const kWords[] = {"talk",  "idea",   "example", "question", "audience", "story", "point",
                              "slide", "remark", "summary", "context",  "detail",   "why",   "how"};

// A random tree up to about 7 levels deep with labels of 2 to 12 words, a note on every fifth node, a
// link on every tenth and an arrow per hundred nodes. `shape` picks the tree; `run` makes every label
// unique to this run.
ZarnMap tree(int shape, int run) {
    QRandomGenerator random(quint32(shape * 7919 + 1));
    QList<ZarnNode> nodes;
    QList<ZarnEdge> edges;
    QList<int> depth;
    for (int i = 0; i < kNodes; ++i) {
        ZarnNodeFields fields;
        fields.id = newZarnId();
        QString label = QStringLiteral("r%1-%2").arg(run).arg(i);
        const int words = 2 + int(random.bounded(11));
        for (int w = 0; w < words; ++w)
            label += u' ' + QString::fromLatin1(kWords[random.bounded(int(std::size(kWords)))]);
        fields.text = label;
        if (i % 5 == 0)
            fields.notes = QStringLiteral("Say it slowly.\nThen pause.");
        if (i % 10 == 0)
            fields.link = QStringLiteral("https://example.org/%1").arg(i);
        int d = 0;
        if (i > 0) {
            // Parents among the recent nodes keep the tree deep and wide at once.
            int parent = std::max(0, i - 1 - int(random.bounded(30)));
            while (depth[parent] >= 7)
                parent = nodes[parent].parentId() ? int(random.bounded(i)) : 0;
            fields.parentId = nodes[parent].id();
            d = depth[parent] + 1;
            edges.append(ZarnEdge(newZarnId(), nodes[parent].id(), fields.id));
        }
        depth.append(d);
        nodes.append(ZarnNode(std::move(fields)));
    }
    for (int k = 0; k < kNodes / 100; ++k)
        edges.append(ZarnEdge(newZarnId(), nodes[random.bounded(kNodes)].id(),
                              nodes[random.bounded(kNodes)].id(), true, QStringLiteral("see also")));
    return ZarnMap({.id = newZarnId(),
                    .title = QStringLiteral("Bench"),
                    .nodes = nodes,
                    .edges = edges,
                    .rootNodeId = nodes.first().id()});
}

template <typename Import> double medianMs(const QList<QByteArray>& files, Import import) {
    QList<double> times;
    for (const QByteArray& bytes : files) {
        QElapsedTimer timer;
        timer.start();
        const qsizetype count = import(bytes);
        times.append(timer.nsecsElapsed() / 1e6);
        if (count != kNodes) {
            std::fprintf(stderr, "expected %d nodes, got %lld\n", kNodes, qlonglong(count));
            std::exit(2);
        }
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Each format gets its own runs of fresh texts, so neither profits from the other's measurements.
    QList<QByteArray> freeMindFiles, opmlFiles;
    for (int r = 0; r < kRuns; ++r) {
        freeMindFiles.append(freemind_format::encode(tree(r, 2 * r)));
        opmlFiles.append(opml_export::encode(tree(r, 2 * r + 1)));
    }
    const ZarnMap warmUp = tree(100, 100);
    freemind_format::parse(freemind_format::encode(warmUp), QStringLiteral("warm"));
    OpmlImportService::parseOpml(opml_export::encode(warmUp), QStringLiteral("warm"));

    const double opml = medianMs(opmlFiles, [](const QByteArray& bytes) {
        // The OPML import adds the title as its root.
        return OpmlImportService::parseOpml(bytes, QStringLiteral("bench")).nodes().size();
    });
    const double freeMind = medianMs(freeMindFiles, [](const QByteArray& bytes) {
        return freemind_format::parse(bytes, QStringLiteral("bench")).map.nodes().size();
    });
    const double ratio = freeMind / opml;
    std::printf("OPML import, %d nodes: %.1f ms\n", kNodes, opml);
    std::printf("FreeMind import, %d nodes: %.1f ms\n", kNodes, freeMind);
    std::printf("FreeMind / OPML: %.2f x (limit %.1f x) %s\n", ratio, kMaxRatio,
                ratio <= kMaxRatio ? "OK" : "FAILED");
    return ratio <= kMaxRatio ? 0 : 1;
}
