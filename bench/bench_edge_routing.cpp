// Routing every edge of a 2,000-node map with 100 reference arrows scored against their obstacles
// must cost at most 4 x routing the same edges with no obstacles.
#include "utils/edge_layout.h"

#include <QRandomGenerator>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <limits>

namespace {

constexpr int nodeCount = 2000;
constexpr int arrowCount = 100;
constexpr double maxRatio = 4;

struct Layout {
    QList<QList<int>> children;
    QList<double> x;
    QList<double> y;
    double nextRow[2] = {0, 0};
};

// Leaves take consecutive rows on their side, parents sit between their children, columns 468 apart:
// roughly what the automatic arrangement produces.
double place(Layout& layout, int node, int depth, int side) {
    layout.x[node] = side == 0 ? -468.0 * depth : 468.0 * depth;
    if (layout.children[node].isEmpty()) {
        layout.y[node] = layout.nextRow[side];
        layout.nextRow[side] += 82;
        return layout.y[node];
    }
    double sum = 0;
    for (int child : layout.children[node])
        sum += place(layout, child, depth + 1, depth == 0 ? child % 2 : side);
    layout.y[node] = sum / layout.children[node].size();
    return layout.y[node];
}

EdgeRoutingInput makeMap(bool avoidObstacles) {
    QRandomGenerator random(7);
    Layout layout;
    layout.children.resize(nodeCount);
    layout.x.resize(nodeCount);
    layout.y.resize(nodeCount);
    for (int i = 1; i < nodeCount; ++i)
        layout.children[(i - 1) / 5].append(i);
    place(layout, 0, 0, 1);

    EdgeRoutingInput input{.avoidObstacles = avoidObstacles};
    const auto id = [](int i) { return QStringLiteral("n%1").arg(i); };
    for (int i = 0; i < nodeCount; ++i) {
        ZarnNodeFields fields{.id = id(i), .positionX = layout.x[i], .positionY = layout.y[i]};
        if (i > 0)
            fields.parentId = id((i - 1) / 5);
        input.nodes.append(ZarnNode(fields));
        input.sizes.insert(id(i), QSizeF(188 + random.bounded(120), random.bounded(4) == 0 ? 100 : 76));
        if (i > 0)
            input.edges.append(ZarnEdge(QStringLiteral("h%1").arg(i), id((i - 1) / 5), id(i)));
    }
    // Half the arrows join nearby nodes, half run across the map.
    for (int a = 0; a < arrowCount; ++a) {
        const int from = random.bounded(nodeCount);
        int to = a % 2 == 0 ? (from + 1 + random.bounded(30)) % nodeCount : random.bounded(nodeCount);
        if (to == from)
            to = (from + 1) % nodeCount;
        input.edges.append(ZarnEdge(QStringLiteral("r%1").arg(a), id(from), id(to), true));
    }
    return input;
}

void routeMap(benchmark::State& state, bool avoidObstacles) {
    const EdgeRoutingInput input = makeMap(avoidObstacles);
    for (auto _ : state)
        benchmark::DoNotOptimize(EdgeLayout::routeEdges(input));
}

void BM_RouteEdgesPlain(benchmark::State& state) {
    routeMap(state, false);
}
void BM_RouteEdgesScored(benchmark::State& state) {
    routeMap(state, true);
}
BENCHMARK(BM_RouteEdgesPlain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RouteEdgesScored)->Unit(benchmark::kMicrosecond);

// The checked ratio: both kinds of routing timed in alternation, keeping the fastest run of each,
// so that load from other processes on the machine does not favour either side.
double interleavedRatio(int rounds) {
    const EdgeRoutingInput plain = makeMap(false);
    const EdgeRoutingInput scored = makeMap(true);
    const auto time = [](const EdgeRoutingInput& input) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(EdgeLayout::routeEdges(input));
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    };
    double bestPlain = std::numeric_limits<double>::infinity();
    double bestScored = bestPlain;
    for (int i = 0; i < rounds; ++i) {
        bestPlain = std::min(bestPlain, time(plain));
        bestScored = std::min(bestScored, time(scored));
    }
    std::printf("fastest of %d: plain %.0f us, scored %.0f us\n", rounds, bestPlain, bestScored);
    return bestScored / bestPlain;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double ratio = interleavedRatio(300);
    std::printf("ratio scored/plain routing (2000 nodes, 100 arrows) = %.2f (limit %.0f): %s\n", ratio,
                maxRatio, ratio <= maxRatio ? "PASS" : "FAIL");
    return ratio <= maxRatio ? 0 : 1;
}
