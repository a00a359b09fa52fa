// Tree arrangement cost against the bare minimum any arrangement pays: copying the node list with new
// positions. Prints the ratios it checks; exits non-zero when one is exceeded.
#include "common/bench_timing.h"
#include "utils/layout_utils.h"
#include "utils/node_layout.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

// The seed makes the tree the same every run; each text gets 1 to 12 words plus a suffix i % 97,
// and positions fall in -2000 to 1999.
ZarnMap randomTree(int count, unsigned seed) {
    std::mt19937 rng(seed);
    const QStringList words = {"idea",     "talk",     "opening",
                               "argument", "example",  "summary",
                               "question", "a",        "very long conclusion",
                               "data",     "évidence", "next steps"};
    QList<ZarnNode> nodes;
    nodes.reserve(count);
    for (int i = 0; i < count; ++i) {
        QStringList text;
        const int wordCount = 1 + int(rng() % 12);
        for (int w = 0; w < wordCount; ++w)
            text << words[rng() % words.size()];
        ZarnNodeFields fields{.id = QStringLiteral("n%1").arg(i),
                              .text = text.join(u' ') + QString::number(i % 97),
                              .positionX = double(int(rng() % 4000)) - 2000,
                              .positionY = double(int(rng() % 4000)) - 2000};
        // A parent is always an earlier node, so no cycles arise; about one node in 100 after n0
        // gets no parent.
        if (i > 0 && rng() % 100 != 0) // about 1% free-standing trees
            fields.parentId = QStringLiteral("n%1").arg(int(rng() % i));
        // About one node in ten gets a fixed width of 200 to 399.
        if (rng() % 10 == 0)
            fields.width = 200 + double(rng() % 200);
        nodes << ZarnNode(std::move(fields));
    }
    return ZarnMap({.id = "bench", .title = "Bench", .nodes = nodes, .rootNodeId = "n0"});
}

// The floor that every arrangement pays: a new position for every node, then a new map built
// around them.
void bareCopy(const ZarnMap& map) {
    QList<ZarnNode> nodes;
    nodes.reserve(map.nodes().size());
    double y = 0;
    for (const ZarnNode& node : map.nodes())
        nodes << node.copyWith({.positionX = node.positionX() + 1, .positionY = y += 1});
    const ZarnMap copy = map.copyWith({.nodes = nodes});
    if (copy.nodes().size() != map.nodes().size())
        std::abort();
}

void arrange(const ZarnMap& map) {
    // Aborts when the arrangement loses or adds nodes, so a broken result cannot pass as a fast
    // one.
    const ZarnMap arranged = LayoutUtils::arrangeHierarchically(map);
    if (arranged.nodes().size() != map.nodes().size())
        std::abort();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const ZarnMap small = randomTree(10000, 1);
    const ZarnMap large = randomTree(20000, 2);
    // These first calls are not timed.
    arrange(small); // fills the measurement cache
    arrange(large);
    // The machine is shared: runs are interleaved so that load changes hit all three alike, and the
    // fastest run of each is the one least disturbed.
    double bare = 1e300, bare20k = 1e300, arrange10k = 1e300, arrange20k = 1e300;
    // 25 rounds, keeping the minimum of each of the four timings.
    for (int rep = 0; rep < 25; ++rep) {
        bare = std::min(bare, elapsedMs([&] { bareCopy(small); }));
        bare20k = std::min(bare20k, elapsedMs([&] { bareCopy(large); }));
        arrange10k = std::min(arrange10k, elapsedMs([&] { arrange(small); }));
        arrange20k = std::min(arrange20k, elapsedMs([&] { arrange(large); }));
    }
    std::printf("fastest runs: bare copy 10k %.2f ms, 20k %.2f ms; arrange 10k %.2f ms, 20k %.2f ms\n", bare,
                bare20k, arrange10k, arrange20k);

    // The first ratio is against the copy floor at 10k nodes; the second is growth from 10k to
    // 20k, where linear cost gives 2; 30 ms and 66 ms give 2.2 and pass the 2.3 limit.
    const double copyRatio = arrange10k / bare;
    const double growthRatio = arrange20k / arrange10k;
    std::printf("arrange 10k nodes / bare copy of 10k nodes: %.2f (limit 10)\n", copyRatio);
    std::printf("arrange 20k nodes / arrange 10k nodes:      %.2f (limit 2.3)\n", growthRatio);
    const bool ok = copyRatio <= 10 && growthRatio <= 2.3;
    std::printf("%s\n", ok ? "OK" : "LIMIT EXCEEDED");
    // Exits 1 when either limit is exceeded.
    return ok ? 0 : 1;
}
