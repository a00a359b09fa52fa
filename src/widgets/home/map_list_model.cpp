/*
 * Holds the unfiltered maps and the filtered rows, and turns each new filtered list into the
 * smallest row signals it can find. setSource and setFilter both recompute the filtered list and
 * pass it to apply. apply emits dataChanged where the ids match, one insert, remove or move for a
 * single-row difference, and a full reset otherwise. data maps each role onto a row's map, and the
 * accessible description uses the formatter set by setLastModifiedFormat.
 */
#include "widgets/home/map_list_model.h"

namespace {

// Compares the addresses of the shared field data, not their contents, so a map rebuilt with equal
// values still counts as changed.
bool sameValue(const ZarnMap& a, const ZarnMap& b) {
    // Records are immutable and shared: an unchanged map is the very same data.
    return &a.fields() == &b.fields();
}

bool sameIds(const QList<ZarnMap>& a, const QList<ZarnMap>& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.at(i).id() != b.at(i).id())
            return false;
    }
    return true;
}

// The first index from which the two lists differ by id.
qsizetype commonPrefix(const QList<ZarnMap>& a, const QList<ZarnMap>& b) {
    // For ids [a,b,c] and [a,x,b,c] the result is 1.
    const qsizetype n = qMin(a.size(), b.size());
    qsizetype i = 0;
    while (i < n && a.at(i).id() == b.at(i).id())
        ++i;
    return i;
}

// True when `longer` is `shorter` with one element inserted at `at`.
bool oneInsertedAt(const QList<ZarnMap>& shorter, const QList<ZarnMap>& longer, qsizetype at) {
    if (longer.size() != shorter.size() + 1)
        return false;
    // Only the tail from `at` is compared, because callers pass the common prefix and the earlier
    // elements already match; shorter [a,b,c] against longer [a,x,b,c] at 1 compares b with b and
    // c with c.
    for (qsizetype i = at; i < shorter.size(); ++i) {
        if (shorter.at(i).id() != longer.at(i + 1).id())
            return false;
    }
    return true;
}

} // namespace

MapListModel::MapListModel(QObject* parent) : QAbstractListModel(parent) {}

void MapListModel::setSource(const QList<ZarnMap>& maps) {
    m_source = maps;
    apply(filteredMaps(m_source, m_filter));
}

void MapListModel::setFilter(const MapFilter& filter) {
    m_filter = filter;
    apply(filteredMaps(m_source, m_filter));
}

void MapListModel::setLastModifiedFormat(std::function<QString(const QString&)> format) {
    m_lastModified = std::move(format);
}

// Linear search over the filtered rows, so the result is -1 both for an unknown id and for a map
// the filter hides.
int MapListModel::rowOf(const QString& mapId) const {
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).id() == mapId)
            return int(i);
    }
    return -1;
}

int MapListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat, so only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MapListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ZarnMap& map = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return map.title();
    case Qt::AccessibleTextRole:
        // A blank title would give an empty accessible name, so the avatar letter ("Z") is read
        // instead.
        return map.title().trimmed().isEmpty() ? mapAvatarLetter(map.title()) : map.title();
    case Qt::AccessibleDescriptionRole: {
        // The formatter receives the date already formatted by formatTileDate; without a
        // formatter, the bare date is used.
        QString text = m_lastModified ? m_lastModified(formatTileDate(map.updatedAt()))
                                      : formatTileDate(map.updatedAt());
        if (!map.tags().isEmpty())
            text += QStringLiteral(", ") + map.tags().join(QStringLiteral(", "));
        return text;
    }
    case MapIdRole:
        return map.id();
    case TagsRole:
        return map.tags();
    case UpdatedAtRole:
        return map.updatedAt();
    default:
        return {};
    }
}

void MapListModel::apply(QList<ZarnMap> rows) {
    // With the same ids in the same order only values can differ, so changed rows are replaced in
    // place. Each recursive call below lands here, because the insert, remove or move it made
    // leaves the id lists equal.
    if (sameIds(m_rows, rows)) {
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (sameValue(m_rows.at(i), rows.at(i)))
                continue;
            m_rows[i] = rows.at(i);
            const QModelIndex changed = index(int(i));
            Q_EMIT dataChanged(changed, changed);
        }
        return;
    }

    const qsizetype prefix = commonPrefix(m_rows, rows);
    if (oneInsertedAt(m_rows, rows, prefix)) {
        beginInsertRows({}, int(prefix), int(prefix));
        m_rows.insert(prefix, rows.at(prefix));
        endInsertRows();
        // The inserted row already holds its new value. Rows after it may have changed too, and
        // this second pass emits dataChanged for them.
        apply(std::move(rows)); // the other rows may have new values
        return;
    }
    if (oneInsertedAt(rows, m_rows, prefix)) {
        beginRemoveRows({}, int(prefix), int(prefix));
        m_rows.remove(prefix);
        endRemoveRows();
        apply(std::move(rows));
        return;
    }
    // One map moved (it changed and the order put it elsewhere): move its row.
    if (rows.size() == m_rows.size() && prefix < rows.size()) {
        const QString movedId = m_rows.at(prefix).id();
        const qsizetype target = [&] {
            for (qsizetype i = prefix; i < rows.size(); ++i) {
                if (rows.at(i).id() == movedId)
                    return i;
            }
            return qsizetype(-1);
        }();
        if (target > prefix) {
            QList<ZarnMap> moved = m_rows;
            moved.move(prefix, target);
            if (sameIds(moved, rows)) {
                // beginMoveRows expects the destination as the old row the moved row lands before,
                // hence target + 1 when moving down. For [a,b,c] to [b,c,a]: prefix 0, target 2,
                // destination 3.
                beginMoveRows({}, int(prefix), int(prefix), {}, int(target + 1));
                m_rows = std::move(moved);
                endMoveRows();
                apply(std::move(rows));
                return;
            }
        }
        const QString arrivedId = rows.at(prefix).id();
        const qsizetype from = [&] {
            for (qsizetype i = prefix; i < m_rows.size(); ++i) {
                if (m_rows.at(i).id() == arrivedId)
                    return i;
            }
            return qsizetype(-1);
        }();
        if (from > prefix) {
            QList<ZarnMap> moved = m_rows;
            moved.move(from, prefix);
            if (sameIds(moved, rows)) {
                // Moving up, the destination is prefix itself. For [a,b,c] to [c,a,b]: the
                // downward try gives [b,a,c] and fails, then from is 2 and the destination is 0.
                beginMoveRows({}, int(from), int(from), {}, int(prefix));
                m_rows = std::move(moved);
                endMoveRows();
                apply(std::move(rows));
                return;
            }
        }
    }

    // Anything else, such as several changes at once, replaces all rows with one reset.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}
