/*
 * Serves the outline's rows to a list view. Each row names a node by id and by index into the
 * map's nodes, and data() answers each role from three things: a stored copy of the map, a lookup
 * from node id to row, and a count of children per parent id. update() is the public entry point.
 * It stores the new selection, then either repaints single rows through dataChanged or rebuilds
 * everything through reset(). reset() wraps the swap in beginResetModel/endResetModel, so views
 * never read half-rebuilt lookups.
 */
#include "widgets/outline/outline_model.h"

#include "state/controller_change.h"

OutlineModel::OutlineModel(QObject* parent) : QAbstractListModel(parent) {}

int OutlineModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: only the invisible root has rows, and any valid parent index has none.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant OutlineModel::data(const QModelIndex& index, int role) const {
    // Out-of-range or invalid indexes give an empty QVariant, which views treat as no data.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const OutlineRow& row = m_rows[index.row()];
    const ZarnNode& node = m_map.nodes()[row.nodeIndex];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return node.text();
    case NodeIdRole:
        return row.nodeId;
    case DepthRole:
        return row.depth;
    case HasChildrenRole:
        // value() returns 0 for a node that is nobody's parent, so such rows report false.
        return m_childCount.value(row.nodeId) > 0;
    case IsEmptyTextRole:
        return isBlank(node.text());
    case SelectedRole:
        return m_selected && *m_selected == row.nodeId;
    default:
        return {};
    }
}

void OutlineModel::reset(const ZarnMap& map, QList<OutlineRow> rows) {
    beginResetModel();
    m_map = map;
    m_rows = std::move(rows);
    // Rebuilt from scratch so rowOf() maps each listed id to its current position.
    m_rowById.clear();
    m_rowById.reserve(m_rows.size());
    for (int i = 0; i < m_rows.size(); ++i)
        m_rowById.insert(m_rows[i].nodeId, i);
    m_childCount.clear();
    // Counts over all map nodes, not only listed rows; for example, three nodes whose parent is A
    // give m_childCount[A] = 3. Nodes without a parent id add nothing.
    for (const ZarnNode& node : m_map.nodes()) {
        if (node.parentId())
            ++m_childCount[*node.parentId()];
    }
    endResetModel();
}

void OutlineModel::touch(const QString& nodeId) {
    const int row = rowOf(nodeId);
    if (row >= 0)
        Q_EMIT dataChanged(index(row), index(row));
}

void OutlineModel::touchSelection(const std::optional<QString>& previous) {
    // Covers both unchanged cases, the same id or no selection before and after.
    if (previous == m_selected)
        return;
    if (previous)
        touch(*previous);
    if (m_selected)
        touch(*m_selected);
}

void OutlineModel::update(const ZarnMap& map, const std::optional<QString>& selectedNodeId,
                          const ControllerChange* change) {
    const std::optional<QString> previousSelection = m_selected;
    m_selected = selectedNodeId;
    // Row-level updates need a change report for this very map, and the model must already hold
    // that map. A null change, the everything flag or a switch of map falls through to the full
    // reset.
    if (change && !change->everything && change->mapId == map.id() && m_map.id() == map.id()) {
        // Nothing structural moved, so the new map copy is kept and only the old and new selected
        // rows are repainted.
        if (change->selectionOnly || map.isSameAs(m_map)) {
            m_map = map;
            touchSelection(previousSelection);
            return;
        }
        // Added or removed nodes skip this block and go to the full reset below.
        if (change->nodesAdded.isEmpty() && change->nodesRemoved.isEmpty()) {
            // Same nodes: when the tree keeps its shape only the changed rows are redrawn.
            QList<OutlineRow> rows = outlineRows(map);
            // The defaulted == compares ids, indexes and depths, so equal lists mean only node
            // content changed.
            if (rows == m_rows) {
                m_map = map;
                for (const QString& id : change->nodesChanged)
                    touch(id);
                touchSelection(previousSelection);
                return;
            }
            // The shape differs, for example a node moved to another parent; the rows just
            // computed are reused instead of being built twice.
            reset(map, std::move(rows));
            return;
        }
    }
    reset(map, outlineRows(map));
}
