/*
 * Builds the talk route, a depth-first order of the map's nodes that starts at the root and then
 * covers every other parentless node. Each entry records its depth, its parent entry and the end
 * of its subtree; the route also keeps a lookup from id to entry and an outline number per entry.
 * The root's children are taken right side first, then left, each side top to bottom; every other
 * node's children go top to bottom only. The walker marks emitted nodes, so no node appears twice
 * even when the graph reaches it more than once.
 */
#include "utils/talk_route.h"

#include "utils/layout_graph.h"

#include <algorithm>
#include <vector>

namespace {

// Children top to bottom; equal heights keep the map's order.
std::vector<int> childrenTopToBottom(const LayoutGraph& graph, int parent) {
    const auto span = graph.childrenOf(parent);
    std::vector<int> children(span.begin(), span.end());
    // stable_sort keeps the map's order among children whose heights lessY treats as equal.
    std::stable_sort(children.begin(), children.end(),
                     [&graph](int a, int b) { return LayoutGraph::lessY(graph.y(a), graph.y(b)); });
    return children;
}

class RouteWalker {
public:
    RouteWalker(const LayoutGraph& graph, QList<TalkRoute::Entry>& entries)
        : m_graph(graph), m_entries(entries), m_visited(size_t(graph.count()), false) {}

    // Repeated ids: only the first node with an id is on the route, as on the canvas.
    bool visited(int i) const { return m_visited[size_t(i)] || m_graph.indexOf(m_graph.node(i).id()) != i; }

    // Depth first without recursion: a damaged map cannot overflow the stack.
    void walk(int top, const std::vector<int>& topChildren) {
        // Each frame holds its own sorted child list and a cursor into it, the state that
        // recursion would keep in locals.
        struct Frame {
            int node;
            int routeIndex;
            std::vector<int> children;
            size_t next = 0;
        };
        if (visited(top))
            return;
        std::vector<Frame> stack;
        stack.push_back({top, emit(top, 0, -1), topChildren});
        while (!stack.empty()) {
            Frame& frame = stack.back();
            // A frame with no children left closes its subtree: subtreeEnd becomes the current
            // entry count, one past its last descendant.
            if (frame.next >= frame.children.size()) {
                m_entries[frame.routeIndex].subtreeEnd = int(m_entries.size());
                stack.pop_back();
                continue;
            }
            const int child = frame.children[frame.next++];
            // Children already emitted, or repeating an earlier id, are passed over without a
            // frame.
            if (visited(child))
                continue;
            // The stack size before the push is the child's depth: the top node is at 0 and its
            // children at 1.
            const int depth = int(stack.size());
            const int parentIndex = frame.routeIndex;
            const int index = emit(child, depth, parentIndex);
            stack.push_back({child, index, childrenTopToBottom(m_graph, child)});
        }
    }

private:
    int emit(int node, int depth, int parent) {
        m_visited[size_t(node)] = true;
        // subtreeEnd starts at 0 and is set when the node's frame closes.
        m_entries.append({m_graph.node(node).id(), depth, parent, 0});
        return int(m_entries.size()) - 1;
    }

    const LayoutGraph& m_graph;
    QList<TalkRoute::Entry>& m_entries;
    std::vector<bool> m_visited;
};

} // namespace

TalkRoute TalkRoute::of(const ZarnMap& map) {
    TalkRoute route;
    const LayoutGraph graph(map);
    RouteWalker walker(graph, route.m_entries);
    route.m_entries.reserve(graph.count());

    const int root = graph.indexOf(map.rootNodeId());
    if (root >= 0) {
        std::vector<int> right;
        std::vector<int> left;
        for (int child : childrenTopToBottom(graph, root)) {
            // A side above zero puts the child on the right; any other value puts it on the left.
            const int side = LayoutGraph::sideOf(graph.x(child), graph.size(child).width(), graph.x(root),
                                                 graph.size(root).width());
            (side > 0 ? right : left).push_back(child);
        }
        right.insert(right.end(), left.begin(), left.end());
        walker.walk(root, right);
    }
    // The remaining trees follow in map order, with children sorted top to bottom and no split by
    // side.
    for (int i = 0; i < graph.count(); ++i) {
        if (graph.parentOf(i) < 0 && i != root && !walker.visited(i))
            walker.walk(i, childrenTopToBottom(graph, i));
    }

    route.m_indexById.reserve(route.m_entries.size());
    route.m_numbers.reserve(route.m_entries.size());
    std::vector<int> counters; // counters[d] = number of the last entry seen at depth d
    for (int i = 0; i < route.m_entries.size(); ++i) {
        const Entry& entry = route.m_entries[i];
        route.m_indexById.insert(entry.nodeId, i);
        // Resizing to depth + 1 drops deeper counters, so numbering restarts under each new
        // parent: depths 0, 1, 1, 2, 1 get 1, 1.1, 1.2, 1.2.1, 1.3, and a second top node gets 2.
        counters.resize(size_t(entry.depth) + 1, 0);
        ++counters[size_t(entry.depth)];
        QString number;
        for (int d = 0; d <= entry.depth; ++d) {
            if (d)
                number += QLatin1Char('.');
            number += QString::number(counters[size_t(d)]);
        }
        route.m_numbers.append(number);
    }
    return route;
}
