/*
 * Decides which maps the home list shows, and formats the two texts a tile takes from a map.
 * accepts applies the tag rule first and then the text search. filteredMaps runs accepts over a
 * list and keeps the original order. The avatar-letter and date helpers are pure functions of a
 * title or a timestamp.
 */
#include "widgets/home/map_filter.h"

#include <QDateTime>

bool MapFilter::accepts(const ZarnMap& map) const {
    // A missing selected tag rejects the map before the query is looked at; with no tags selected
    // the loop does nothing.
    for (const QString& tag : selectedTags) {
        if (!map.tags().contains(tag))
            return false;
    }
    if (query.isEmpty())
        return true;
    if (map.title().contains(query, Qt::CaseInsensitive))
        return true;
    for (const QString& tag : map.tags()) {
        if (tag.contains(query, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QList<ZarnMap> filteredMaps(const QList<ZarnMap>& maps, const MapFilter& filter) {
    // An empty filter hands back the input list as it is, without walking it.
    if (filter.isEmpty())
        return maps;
    QList<ZarnMap> result;
    for (const ZarnMap& map : maps) {
        if (filter.accepts(map))
            result.append(map);
    }
    return result;
}

QString mapAvatarLetter(const QString& title) {
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Z");
    // A character outside the basic plane is two UTF-16 units; keep it whole.
    const int length = trimmed.at(0).isHighSurrogate() && trimmed.size() > 1 ? 2 : 1;
    // A title of "  émile" trims to "émile" and gives "É".
    return trimmed.left(length).toUpper();
}

QString formatTileDate(const QDateTime& dateTime) {
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    return QStringLiteral("%1/%2/%3 %4:%5")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year())
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'));
}
