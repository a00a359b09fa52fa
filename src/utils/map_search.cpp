/*
 * Folds text for matching that ignores accents and case, orders a map's nodes for reading, and
 * keeps a per-map index of folded node texts. MapSearchIndex::update rebuilds its id and text
 * lists in readingOrder, reusing a node's folded text when the cached entry for that id holds the
 * same record. matches folds the query once and scans those lists by substring. readingOrder gets
 * parents and children from MapIndex, sorts each node's children by y, and passes one visited list
 * to every preorderWalk call.
 */
#include "utils/map_search.h"

#include "models/map_index.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace map_search {

namespace {

bool isAscii(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

bool isCombiningMark(QChar c) {
    const QChar::Category category = c.category();
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

// Orders by y, NaN last, so sorting damaged coordinates stays well defined.
bool above(double a, double b) {
    // Example: above(5, NaN) is true and above(NaN, 5) is false, so NaN heights sort after every
    // number.
    if (std::isnan(a))
        return false;
    return std::isnan(b) || a < b;
}

} // namespace

QString foldKeepingCase(QStringView text) {
    // Compatibility decomposition splits an accented letter into its base and combining marks, so
    // "É" becomes "E" plus a mark that the loop drops.
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (isCombiningMark(c))
            continue;
        switch (c.unicode()) {
        // These letters have no decomposition, so they are spelled out by hand.
        case 0x0152: // Œ
            out.append(QLatin1String("OE"));
            break;
        case 0x0153: // œ
            out.append(QLatin1String("oe"));
            break;
        case 0x00C6: // Æ
            out.append(QLatin1String("AE"));
            break;
        case 0x00E6: // æ
            out.append(QLatin1String("ae"));
            break;
        case 0x00DF: // ß
            out.append(QLatin1String("ss"));
            break;
        // Curly apostrophes and the modifier-letter apostrophe become a plain "'", so "l’école"
        // and "l'ecole" fold alike.
        case 0x2018:
        case 0x2019:
        case 0x02BC:
            out.append(QLatin1Char('\''));
            break;
        default:
            out.append(c);
        }
    }
    return out;
}

QString fold(QStringView text) {
    // Pure ASCII text has nothing to decompose or strip, so lowercasing alone gives the folded
    // form without the cost of normalising.
    if (isAscii(text))
        return text.toString().toLower();
    return foldKeepingCase(text).toCaseFolded();
}

QList<qsizetype> readingOrder(const ZarnMap& map) {
    const QList<ZarnNode>& nodes = map.nodes();
    const int count = int(nodes.size());
    const std::shared_ptr<const MapIndex> indexHolder = MapIndex::of(map);
    const MapIndex& index = *indexHolder;

    // Each node's children sorted by height, in one flat list.
    const auto byHeight = [&](int a, int b) { return above(nodes[a].positionY(), nodes[b].positionY()); };
    std::vector<int> sorted;
    sorted.reserve(size_t(count));
    // start[i] to start[i + 1] bounds node i's children in sorted. The extra last entry closes the
    // final range.
    std::vector<size_t> start(size_t(count) + 1, 0);
    std::vector<int> tops;
    for (int i = 0; i < count; ++i) {
        const std::span<const int> below = index.childrenOf(i);
        start[size_t(i)] = sorted.size();
        sorted.insert(sorted.end(), below.begin(), below.end());
        // Sorts only the slice just appended. The sort is stable, so equal heights keep MapIndex's
        // order.
        std::stable_sort(sorted.begin() + qsizetype(start[size_t(i)]), sorted.end(), byHeight);
        // A node that names itself as parent reads as a top.
        if (index.parentOf(i) < 0 || index.parentOf(i) == i)
            tops.push_back(i);
    }
    start[size_t(count)] = sorted.size();
    const auto childrenOf = [&](int i) {
        return std::span<const int>(sorted.data() + start[size_t(i)], sorted.data() + start[size_t(i) + 1]);
    };

    QList<qsizetype> order;
    order.reserve(count);
    std::vector<bool> visited(size_t(count), false);
    const auto walk = [&](int from) { preorderWalk(from, childrenOf, visited, order); };

    const int root = index.indexOf(map.rootNodeId());
    if (root >= 0) {
        visited[size_t(root)] = true;
        order.append(root);
        const double rootX = nodes[root].positionX();
        // The root's children not left of it are walked first, then the left ones. A NaN x fails
        // the comparison, so it counts as right.
        for (const int c : childrenOf(root)) {
            if (!(nodes[c].positionX() < rootX))
                walk(c);
        }
        for (const int c : childrenOf(root)) {
            if (nodes[c].positionX() < rootX)
                walk(c);
        }
    }
    // Free-standing tops are sorted by y, with NaN last, and ties are broken by x. The root, if it
    // is also a top, is already visited.
    std::stable_sort(tops.begin(), tops.end(), [&](int a, int b) {
        if (nodes[a].positionY() != nodes[b].positionY())
            return above(nodes[a].positionY(), nodes[b].positionY());
        return nodes[a].positionX() < nodes[b].positionX();
    });
    for (const int top : tops)
        walk(top);
    // Last the nodes that only a parent loop holds.
    for (int i = 0; i < count; ++i)
        walk(i);
    return order;
}

} // namespace map_search

namespace {

// Label, notes and link are joined by newlines, so a query without a newline can only match inside
// one field.
QString foldedNode(const ZarnNode& node) {
    QString joined = node.text();
    if (node.notes())
        joined += QLatin1Char('\n') + *node.notes();
    if (node.link())
        joined += QLatin1Char('\n') + *node.link();
    return map_search::fold(joined);
}

} // namespace

void MapSearchIndex::update(const ZarnMap& map) {
    // isSameAs decides whether map is the value indexed last. m_indexed stops the default m_map
    // from counting as indexed on the first call.
    if (m_indexed && map.isSameAs(m_map))
        return;
    m_map = map;
    m_indexed = true;
    const QList<ZarnNode>& nodes = map.nodes();
    const QList<qsizetype> order = map_search::readingOrder(map);
    // Filled afresh and swapped in at the end, so entries for nodes no longer in the map are
    // dropped.
    QHash<QString, Folded> cache;
    cache.reserve(order.size());
    m_ids.clear();
    m_texts.clear();
    m_ids.reserve(order.size());
    m_texts.reserve(order.size());
    for (const qsizetype i : order) {
        const ZarnNode& node = nodes[i];
        auto known = m_cache.constFind(node.id());
        // Reuse needs both the same id and the same record, so an edited node is folded again.
        QString text = known != m_cache.cend() && known->node.isSameAs(node) ? known->text : foldedNode(node);
        // Repeated ids in damaged files: each record is still searched on its own.
        cache.insert(node.id(), {node, text});
        m_ids.append(node.id());
        m_texts.append(std::move(text));
    }
    m_cache = std::move(cache);
}

QStringList MapSearchIndex::matches(const QString& query) const {
    QStringList found;
    if (query.trimmed().isEmpty())
        return found;
    // The query is folded the same way as the texts, so "ECOLE" folds to "ecole" and is found
    // inside the folded "École".
    const QString needle = map_search::fold(query);
    for (qsizetype i = 0; i < m_ids.size(); ++i) {
        // A plain substring test, with no word boundaries.
        if (m_texts[i].contains(needle))
            found.append(m_ids[i]);
    }
    return found;
}
