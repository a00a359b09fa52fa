#pragma once

#include "models/zarn_map.h"

// Synthetic maps for the canvas benchmarks. Deterministic: the same arguments give the same map.
namespace canvas_bench {

constexpr double kColumnStep = 260;
constexpr double kRowStep = 110;

// Nodes on a grid, each the child of its left neighbour (the first column hangs off the root), with
// `arrows` reference arrows between nearby nodes.
ZarnMap gridMap(int count, int columns, int arrows, unsigned seed);

} // namespace canvas_bench
