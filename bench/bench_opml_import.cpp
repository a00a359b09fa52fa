// Importing large OPML outlines: time per item for 10,000 items, and how the time grows from 5,000 to
// 10,000 items (it must stay near linear: at most 2.3 x). Every run uses texts never measured before, as
// a real import does, so the text measurement cache does not flatter the figures. Prints the ratio and
// exits non-zero when it is over its bound.
#include "services/formats/opml_import_service.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>

namespace {

constexpr double kMaxGrowth = 2.3;
constexpr int kRuns = 3;

const char* const kWords[] = {"talk",   "idea",   "example", "question", "audience", "story", "point",
                              "slide",  "remark", "summary", "context",  "detail",   "why",   "how",
                              "result", "and",    "the",     "of",       "peace",    "hope"};

// An outline of `items` items in a random tree up to 7 levels deep, with labels of 2 to 24 words and a
// note on every fifth item. `run` makes every label unique to this run.
QByteArray outline(int items, int run) {
    QRandomGenerator generator(quint32(items * 31 + run));
    QByteArray xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<opml version=\"2.0\"><head><title>Bench</title>"
        "</head><body>\n";
    int depth = 0;
    for (int i = 0; i < items; ++i) {
        // Go up or down at random; close what the step leaves.
        const int target = depth == 0 ? 1 : std::clamp(depth + int(generator.bounded(3)) - 1, 1, 7);
        for (; depth >= target; --depth)
            xml += "</outline>\n";
        QByteArray label = "r" + QByteArray::number(run) + "-" + QByteArray::number(i);
        const int words = 2 + int(generator.bounded(23));
        for (int w = 0; w < words; ++w)
            label += ' ' + QByteArray(kWords[generator.bounded(int(std::size(kWords)))]);
        xml += "<outline text=\"" + label + "\"";
        if (i % 5 == 0)
            xml += " _note=\"Say it slowly.&#10;Then pause.\"";
        xml += ">";
        depth = depth + 1;
    }
    for (; depth > 0; --depth)
        xml += "</outline>";
    return xml + "</body></opml>\n";
}

// Median of kRuns imports, each of an outline with fresh texts, in milliseconds.
double importMs(int items, int& runSeed) {
    QList<double> times;
    for (int r = 0; r < kRuns; ++r) {
        const QByteArray bytes = outline(items, runSeed++);
        QElapsedTimer timer;
        timer.start();
        const ZarnMap map = OpmlImportService::parseOpml(bytes, QStringLiteral("bench"));
        times.append(timer.nsecsElapsed() / 1e6);
        if (map.nodes().size() != items + 1) {
            std::fprintf(stderr, "expected %d nodes, got %lld\n", items + 1, qlonglong(map.nodes().size()));
            std::exit(2);
        }
    }
    std::sort(times.begin(), times.end());
    return times[kRuns / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int runSeed = 0;
    importMs(500, runSeed); // warm up fonts and code
    const double small = importMs(5000, runSeed);
    const double large = importMs(10000, runSeed);
    const double growth = large / small;
    std::printf("OPML import, 5,000 items: %.1f ms (%.1f us per item)\n", small, small * 1000 / 5000);
    std::printf("OPML import, 10,000 items: %.1f ms (%.1f us per item)\n", large, large * 1000 / 10000);
    std::printf("growth from 5,000 to 10,000 items: %.2f x (bound %.1f x) %s\n", growth, kMaxGrowth,
                growth <= kMaxGrowth ? "OK" : "OVER");
    return growth <= kMaxGrowth ? 0 : 1;
}
