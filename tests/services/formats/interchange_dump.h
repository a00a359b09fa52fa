#pragma once

#include "models/zarn_map.h"

#include <QHash>
#include <QStringList>

// A map as indented lines, for comparing imports with what their files hold: one line per node in tree
// order ("~" marks a free node), with its folded state, link and notes; then one line per reference
// arrow, marked with an arrow sign. Line breaks inside texts show as "|".
inline QStringList interchangeDump(const ZarnMap& map) {
    const QList<ZarnNode>& nodes = map.nodes();
    QHash<QString, QList<int>> children;
    QList<int> tops;
    QHash<QString, int> indexOf;
    for (int i = 0; i < int(nodes.size()); ++i)
        indexOf.insert(nodes[i].id(), i);
    for (int i = 0; i < int(nodes.size()); ++i) {
        const std::optional<QString>& parent = nodes[i].parentId();
        if (parent && indexOf.contains(*parent))
            children[*parent].append(i);
        else if (nodes[i].id() == map.rootNodeId())
            tops.prepend(i);
        else
            tops.append(i);
    }
    const auto flat = [](QString text) { return text.replace(u'\n', u'|'); };
    QStringList lines;
    for (const int top : std::as_const(tops)) {
        QList<std::pair<int, int>> stack{{top, 0}};
        while (!stack.isEmpty()) {
            const auto [index, depth] = stack.takeLast();
            const ZarnNode& node = nodes[index];
            QString line = QString(2 * depth, u' ');
            if (depth == 0 && node.id() != map.rootNodeId())
                line += u'~';
            line += flat(node.text());
            if (node.isCollapsed())
                line += QStringLiteral(" {folded}");
            if (node.link())
                line += QStringLiteral(" <") + *node.link() + u'>';
            if (node.notes() && !node.notes()->isEmpty())
                line += QStringLiteral(" (") + flat(*node.notes()) + u')';
            lines.append(line);
            const QList<int> kids = children.value(node.id());
            for (qsizetype k = kids.size() - 1; k >= 0; --k)
                stack.append({kids[k], depth + 1});
        }
    }
    for (const ZarnEdge& edge : map.edges()) {
        if (!edge.isReference())
            continue;
        const auto text = [&](const QString& id) {
            return indexOf.contains(id) ? flat(nodes[indexOf.value(id)].text()) : QStringLiteral("?");
        };
        lines.append(QStringLiteral("\u21E2 %1 -> %2 [%3]")
                         .arg(text(edge.fromNodeId()), text(edge.toNodeId()), edge.label()));
    }
    return lines;
}
