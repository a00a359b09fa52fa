#pragma once

#include "models/zarn_map.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// Finding text in a map: matching ignores case and accents ("ecole" finds "École"), and matches come
// in the order a talk walks the map.
namespace map_search {

// The form two texts are compared in: compatibility decomposition, combining marks dropped, case
// folded, the ligatures œ, æ and ß spelled out and typographic apostrophes made straight.
QString fold(QStringView text);
// The same without folding the case (a replace that matches case).
QString foldKeepingCase(QStringView text);

// Indices into `map.nodes()` in reading order: the root, then its right-hand branches and then its
// left-hand ones, each depth first with siblings from top to bottom; then the free-standing trees from
// top to bottom; last any node no walk reached (parent cycles in damaged files), in list order. A
// child is on the right when its left edge is at or right of the root's.
QList<qsizetype> readingOrder(const ZarnMap& map);

} // namespace map_search

// The folded text of every node of one map (label, notes and link), refreshed once per map change so
// each keystroke only compares. Nodes whose record did not change keep their folded text.
class MapSearchIndex {
public:
    // Brings the index up to `map`; cheap when the map value is the one indexed last.
    void update(const ZarnMap& map);
    // Ids of the nodes whose text, notes or link contain `query`, in reading order; none for a blank
    // query.
    QStringList matches(const QString& query) const;
    // Every node id in reading order.
    const QStringList& ids() const { return m_ids; }

private:
    struct Folded {
        ZarnNode node; // the record folded; a new record with the same id is folded again
        QString text;
    };
    ZarnMap m_map;
    bool m_indexed = false;
    QHash<QString, Folded> m_cache;
    QStringList m_ids;
    QStringList m_texts; // folded text of m_ids[i]
};
