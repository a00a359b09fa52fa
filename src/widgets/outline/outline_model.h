#pragma once

#include "models/zarn_map.h"
#include "widgets/outline/outline_rows.h"

#include <QAbstractListModel>
#include <QHash>
#include <optional>

struct ControllerChange;

// The rows of the outline over one map. A change of some nodes that keeps the tree's shape updates only
// their rows; anything else rebuilds the list.
class OutlineModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        NodeIdRole = Qt::UserRole + 1,
        DepthRole,
        HasChildrenRole,
        IsEmptyTextRole,
        SelectedRole,
    };

    explicit OutlineModel(QObject* parent = nullptr);

    // Takes the map and selection; `change` (when given and not `everything`) says which nodes changed.
    void update(const ZarnMap& map, const std::optional<QString>& selectedNodeId,
                const ControllerChange* change = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    int rowOf(const QString& nodeId) const { return m_rowById.value(nodeId, -1); }
    const QList<OutlineRow>& rows() const { return m_rows; }
    // The text shown for a node: its own, or none when it is blank.
    static bool isBlank(const QString& text) { return text.trimmed().isEmpty(); }

private:
    void reset(const ZarnMap& map, QList<OutlineRow> rows);
    void touch(const QString& nodeId);
    // Redraws the rows of the old and the new selection when they differ.
    void touchSelection(const std::optional<QString>& previous);

    ZarnMap m_map;
    QList<OutlineRow> m_rows;
    QHash<QString, int> m_rowById;
    QHash<QString, int> m_childCount;
    std::optional<QString> m_selected;
};
