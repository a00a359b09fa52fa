/*
 * Builds a synthetic grid map from a seeded std::mt19937, so the same arguments give the same map.
 * Each node's position comes from its index, and its label word and colour come from the
 * generator. Nodes form one chain per row. Reference arrows are then drawn between random nodes
 * and nearby ones.
 */
#include "common/canvas_bench_maps.h"

#include <algorithm>
#include <random>

namespace canvas_bench {

// columns must be positive, since it divides the index. count must be positive whenever arrows is
// above zero, because rng() % count needs it.
ZarnMap gridMap(int count, int columns, int arrows, unsigned seed) {
    std::mt19937 rng(seed);
    const QStringList words = {"idea",    "talk", "opening", "argument", "example", "a longer summary",
                               "question"};
    QList<ZarnNode> nodes;
    QList<ZarnEdge> edges;
    nodes.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int row = i / columns;
        const int column = i % columns;
        ZarnNodeFields fields{.id = QStringLiteral("n%1").arg(i),
                              .text = words[rng() % words.size()] + QStringLiteral(" %1").arg(i),
                              .positionX = column * kColumnStep,
                              .positionY = row * kRowStep,
                              .colorIndex = int(rng() % 6)};
        if (i > 0) {
            // Each node hangs off its left neighbour, and a node in the first column hangs off the
            // root. For example, with 10 columns, n13 hangs off n12 and n20 hangs off n0.
            const int parent = column > 0 ? i - 1 : 0;
            fields.parentId = QStringLiteral("n%1").arg(parent);
            edges << ZarnEdge(QStringLiteral("e%1").arg(i), *fields.parentId, fields.id);
        }
        nodes << ZarnNode(std::move(fields));
    }
    for (int k = 0; k < arrows; ++k) {
        const int from = int(rng() % count);
        // The step is -3..3 along the row plus -1, 0 or 1 rows, clamped to the map. For example,
        // with 10 columns, from 25, a draw of 5 and a row draw of 0 give 25 + 2 - 10 = 17.
        const int to = std::clamp(from + int(rng() % 7) - 3 + columns * (int(rng() % 3) - 1), 0, count - 1);
        // A target equal to the source is dropped, so a map can hold fewer than `arrows` reference
        // arrows.
        if (to != from)
            edges << ZarnEdge(QStringLiteral("ref%1").arg(k), QStringLiteral("n%1").arg(from),
                              QStringLiteral("n%1").arg(to), true);
    }
    return ZarnMap({.id = "bench", .title = "Bench", .nodes = nodes, .edges = edges, .rootNodeId = "n0"});
}

} // namespace canvas_bench
