#pragma once

#include "models/zarn_map.h"

#include <QHash>
#include <QList>
#include <QString>

// The order in which a talk walks a map: depth first from the root, the root's right side top to
// bottom, then its left side top to bottom, then the free trees in their order. Collapsed branches
// are walked too. Damaged maps (parent cycles, repeated ids, unknown parents) give a route that visits
// each node at most once and ends.
class TalkRoute {
public:
    struct Entry {
        QString nodeId;
        int depth = 0;      // 0 for the root and each free tree's top node
        int parent = -1;    // route index of the parent entry, -1 at a top
        int subtreeEnd = 0; // one past the last route index of this entry's branch
    };

    TalkRoute() = default;
    static TalkRoute of(const ZarnMap& map);

    const QList<Entry>& entries() const { return m_entries; }
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    const Entry& at(qsizetype i) const { return m_entries[i]; }
    // Route index of the node, or -1.
    int indexOf(const QString& nodeId) const { return m_indexById.value(nodeId, -1); }
    // Whether route index `i` lies in the branch starting at `branch`.
    bool inBranch(int i, int branch) const {
        return branch >= 0 && i >= branch && i < m_entries[branch].subtreeEnd;
    }
    // Outline numbers: "1", "1.2", "1.2.1"...; free trees continue the top-level count.
    QString outlineNumber(int i) const { return m_numbers.value(i); }

private:
    QList<Entry> m_entries;
    QHash<QString, int> m_indexById;
    QStringList m_numbers;
};
