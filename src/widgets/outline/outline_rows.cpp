#include "widgets/outline/outline_rows.h"

#include <QHash>
#include <QSet>
#include <utility>

QList<OutlineRow> outlineRows(const ZarnMap& map) {
    const QList<ZarnNode>& nodes = map.nodes();
    QHash<QString, int> indexById;
    indexById.reserve(nodes.size());
    for (int i = 0; i < nodes.size(); ++i)
        indexById.insert(nodes[i].id(), i);
    QHash<QString, QList<int>> children;
    QList<int> topLevel;
    const QString& rootId = map.rootNodeId();
    if (!rootId.isEmpty() && indexById.contains(rootId))
        topLevel.append(indexById.value(rootId));
    for (int i = 0; i < nodes.size(); ++i) {
        const ZarnNode& node = nodes[i];
        const std::optional<QString>& parent = node.parentId();
        if (parent && indexById.contains(*parent))
            children[*parent].append(i);
        else if (node.id() != rootId)
            topLevel.append(i);
    }

    QList<OutlineRow> rows;
    rows.reserve(nodes.size());
    QSet<QString> listed;
    // Depth-first with an explicit stack: deep or looping maps cannot overflow the call stack.
    QList<std::pair<int, int>> stack; // node index, depth
    for (int top : topLevel) {
        stack.append({top, 0});
        while (!stack.isEmpty()) {
            const auto [index, depth] = stack.takeLast();
            const QString& id = nodes[index].id();
            if (listed.contains(id))
                continue;
            listed.insert(id);
            rows.append({id, index, depth});
            const auto it = children.constFind(id);
            if (it == children.constEnd())
                continue;
            for (qsizetype c = it->size() - 1; c >= 0; --c)
                stack.append({it->at(c), depth + 1});
        }
    }
    return rows;
}
