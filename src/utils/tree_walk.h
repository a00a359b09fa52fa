#pragma once

#include <QList>

#include <vector>

namespace tree_walk {

// Children of each node by list index.
using Children = std::vector<std::vector<qsizetype>>;

// Pre-order from `start`, children in their order, appended to `order`. Iterative, so a deep damaged
// tree cannot exhaust the stack; `visited` makes each node count once even through a cycle.
inline void preorder(qsizetype start, const Children& children, std::vector<bool>& visited,
                     QList<qsizetype>& order) {
    std::vector<qsizetype> stack{start};
    while (!stack.empty()) {
        const qsizetype i = stack.back();
        stack.pop_back();
        if (visited[size_t(i)])
            continue;
        visited[size_t(i)] = true;
        order.append(i);
        const std::vector<qsizetype>& below = children[size_t(i)];
        for (auto it = below.rbegin(); it != below.rend(); ++it)
            stack.push_back(*it);
    }
}

} // namespace tree_walk
