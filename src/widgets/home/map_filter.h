#pragma once

#include "models/zarn_map.h"

#include <QList>
#include <QSet>
#include <QString>

// What the home list keeps of a view: the search text and the tags that are on.
struct MapFilter {
    // Trimmed search text; empty means no search.
    QString query;
    // Exact, case-sensitive tags that every shown map must carry.
    QSet<QString> selectedTags;

    bool isEmpty() const { return query.isEmpty() && selectedTags.isEmpty(); }
    // Title or any tag contains the query ignoring case, and every selected tag is one of the tags.
    bool accepts(const ZarnMap& map) const;
};

// The maps that pass, in their order.
QList<ZarnMap> filteredMaps(const QList<ZarnMap>& maps, const MapFilter& filter);

// The letter on a tile's avatar: the first character of the trimmed title in upper case, or Z.
QString mapAvatarLetter(const QString& title);

// "05/03/2026 09:07": day/month/year hours:minutes as stored, without time-zone conversion.
QString formatTileDate(const QDateTime& dateTime);
