#pragma once

#include "models/zarn_map.h"
#include "widgets/home/map_filter.h"

#include <QAbstractListModel>
#include <QList>
#include <functional>

// The maps of one home view that pass the filter, one row each. Given a new list it works out what
// changed, so a change to one map touches one row and the view keeps its scroll position.
class MapListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { MapIdRole = Qt::UserRole + 1, TagsRole, UpdatedAtRole };

    explicit MapListModel(QObject* parent = nullptr);

    // The maps of the current view, in display order, before filtering.
    void setSource(const QList<ZarnMap>& maps);
    void setFilter(const MapFilter& filter);
    const MapFilter& filter() const { return m_filter; }
    // Texts used by the accessible description of a row.
    void setLastModifiedFormat(std::function<QString(const QString&)> format);

    const QList<ZarnMap>& source() const { return m_source; }
    const ZarnMap& mapAt(int row) const { return m_rows.at(row); }
    int rowOf(const QString& mapId) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void apply(QList<ZarnMap> rows);

    QList<ZarnMap> m_source;
    QList<ZarnMap> m_rows;
    MapFilter m_filter;
    std::function<QString(const QString&)> m_lastModified;
};
