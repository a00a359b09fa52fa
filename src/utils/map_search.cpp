#include "utils/map_search.h"

#include "utils/tree_walk.h"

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
    if (std::isnan(a))
        return false;
    return std::isnan(b) || a < b;
}

} // namespace

QString foldKeepingCase(QStringView text) {
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (isCombiningMark(c))
            continue;
        switch (c.unicode()) {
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
    if (isAscii(text))
        return text.toString().toLower();
    return foldKeepingCase(text).toCaseFolded();
}

QList<qsizetype> readingOrder(const ZarnMap& map) {
    const QList<ZarnNode>& nodes = map.nodes();
    const qsizetype count = nodes.size();
    QHash<QString, qsizetype> indexById;
    indexById.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        if (!indexById.contains(nodes[i].id()))
            indexById.insert(nodes[i].id(), i);

    std::vector<std::vector<qsizetype>> children(static_cast<size_t>(count));
    std::vector<qsizetype> tops;
    for (qsizetype i = 0; i < count; ++i) {
        const std::optional<QString>& parentId = nodes[i].parentId();
        const qsizetype parent = parentId ? indexById.value(*parentId, -1) : -1;
        if (parent >= 0 && parent != i)
            children[size_t(parent)].push_back(i);
        else
            tops.push_back(i);
    }
    const auto byHeight = [&](qsizetype a, qsizetype b) {
        return above(nodes[a].positionY(), nodes[b].positionY());
    };
    for (std::vector<qsizetype>& list : children)
        std::stable_sort(list.begin(), list.end(), byHeight);

    QList<qsizetype> order;
    order.reserve(count);
    std::vector<bool> visited(size_t(count), false);
    const auto walk = [&](qsizetype start) { tree_walk::preorder(start, children, visited, order); };

    const qsizetype root = indexById.value(map.rootNodeId(), -1);
    if (root >= 0) {
        visited[size_t(root)] = true;
        order.append(root);
        const double rootX = nodes[root].positionX();
        const std::vector<qsizetype>& rootChildren = children[size_t(root)];
        for (const qsizetype c : rootChildren) {
            if (!(nodes[c].positionX() < rootX))
                walk(c);
        }
        for (const qsizetype c : rootChildren) {
            if (nodes[c].positionX() < rootX)
                walk(c);
        }
    }
    std::stable_sort(tops.begin(), tops.end(), [&](qsizetype a, qsizetype b) {
        if (nodes[a].positionY() != nodes[b].positionY())
            return above(nodes[a].positionY(), nodes[b].positionY());
        return nodes[a].positionX() < nodes[b].positionX();
    });
    for (const qsizetype top : tops)
        walk(top);
    for (qsizetype i = 0; i < count; ++i)
        walk(i);
    return order;
}

} // namespace map_search

namespace {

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
    if (m_indexed && map.isSameAs(m_map))
        return;
    m_map = map;
    m_indexed = true;
    const QList<ZarnNode>& nodes = map.nodes();
    const QList<qsizetype> order = map_search::readingOrder(map);
    QHash<QString, Folded> cache;
    cache.reserve(order.size());
    m_ids.clear();
    m_texts.clear();
    m_ids.reserve(order.size());
    m_texts.reserve(order.size());
    for (const qsizetype i : order) {
        const ZarnNode& node = nodes[i];
        auto known = m_cache.constFind(node.id());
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
    const QString needle = map_search::fold(query);
    for (qsizetype i = 0; i < m_ids.size(); ++i) {
        if (m_texts[i].contains(needle))
            found.append(m_ids[i]);
    }
    return found;
}
