#pragma once

#include "models/zarn_map.h"

#include <QList>
#include <QString>
#include <optional>

// The six library orders. Their names are what the "homeSortOption" preference stores.
enum class MapSortOption { updatedAtDesc, updatedAtAsc, titleAsc, titleDesc, createdAtDesc, createdAtAsc };

namespace map_sort {

// Every option, in declaration order.
const QList<MapSortOption>& allOptions();

// "updatedAtDesc", "titleAsc", ...
QString name(MapSortOption option);

// The option with this exact name, or nullopt.
std::optional<MapSortOption> fromName(const QString& name);

// The stored preference as an option: updatedAtDesc when there is none or it names no option.
MapSortOption decode(const std::optional<QString>& stored);

// Natural order of titles, case-insensitive: runs of digits compare as numbers, so "Chapter 2"
// comes before "Chapter 10". Negative, zero or positive like a three-way comparison.
int compareNaturalTitles(const QString& a, const QString& b);

// Strict weak order of two maps under `option` (true when `a` comes first).
bool lessThan(MapSortOption option, const ZarnMap& a, const ZarnMap& b);

// A sorted copy of `maps`.
QList<ZarnMap> sorted(QList<ZarnMap> maps, MapSortOption option);

// Moves the map at `index` to its place when every other map is already in order: what `sorted`
// gives after one map changed, at the cost of a binary search instead of a full sort.
void reposition(QList<ZarnMap>& maps, qsizetype index, MapSortOption option);

} // namespace map_sort
