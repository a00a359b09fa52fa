#include "widgets/outline/outline_rows.h"

#include "models/map_index.h"

#include <utility>
#include <vector>

QList<OutlineRow> outlineRows(const ZarnMap& map) {
    const QList<ZarnNode>& nodes = map.nodes();
    const std::shared_ptr<const MapIndex> indexHolder = MapIndex::of(map);
    const MapIndex& index = *indexHolder;
    std::vector<int> topLevel;
    const int root = index.indexOf(map.rootNodeId());
    if (root >= 0)
        topLevel.push_back(root);
    for (const int top : index.topLevel()) {
        if (nodes[top].id() != map.rootNodeId())
            topLevel.push_back(top);
    }

    QList<OutlineRow> rows;
    rows.reserve(nodes.size());
    // The root may sit in a parent loop, so each node is listed once; of repeated ids only the first
    // node, as on the canvas. Depth-first with an explicit stack: deep maps cannot overflow the stack.
    std::vector<bool> listed(size_t(index.count()), false);
    std::vector<std::pair<int, int>> stack; // node index, depth
    for (const int top : topLevel) {
        stack.emplace_back(top, 0);
        while (!stack.empty()) {
            const auto [i, depth] = stack.back();
            stack.pop_back();
            if (listed[size_t(i)] || index.indexOf(nodes[i].id()) != i)
                continue;
            listed[size_t(i)] = true;
            rows.append({nodes[i].id(), i, depth});
            const std::span<const int> below = index.childrenOf(i);
            for (auto it = below.rbegin(); it != below.rend(); ++it)
                stack.emplace_back(*it, depth + 1);
        }
    }
    return rows;
}
