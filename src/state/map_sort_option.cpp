#include "state/map_sort_option.h"

#include <algorithm>

namespace {

struct OptionName {
    MapSortOption option;
    const char* name;
};

constexpr OptionName kNames[] = {
    {MapSortOption::updatedAtDesc, "updatedAtDesc"}, {MapSortOption::updatedAtAsc, "updatedAtAsc"},
    {MapSortOption::titleAsc, "titleAsc"},           {MapSortOption::titleDesc, "titleDesc"},
    {MapSortOption::createdAtDesc, "createdAtDesc"}, {MapSortOption::createdAtAsc, "createdAtAsc"},
};

bool isAsciiDigit(QChar c) {
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// Lower-cased title cut into maximal runs of ASCII digits and of everything else.
QList<QStringView> titleSortParts(QStringView lower) {
    QList<QStringView> parts;
    qsizetype start = 0;
    for (qsizetype i = 1; i <= lower.size(); ++i) {
        if (i == lower.size() || isAsciiDigit(lower[i]) != isAsciiDigit(lower[i - 1])) {
            parts.append(lower.mid(start, i - start));
            start = i;
        }
    }
    return parts;
}

// A run of digits that fits a signed 64-bit integer.
std::optional<qint64> asInteger(QStringView part) {
    if (part.isEmpty() || !isAsciiDigit(part[0]))
        return std::nullopt;
    bool ok = false;
    const qint64 value = part.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

int threeWay(auto a, auto b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

int compareCodeUnits(QStringView a, QStringView b) {
    return threeWay(a.compare(b, Qt::CaseSensitive), 0);
}

} // namespace

namespace map_sort {

const QList<MapSortOption>& allOptions() {
    static const QList<MapSortOption> options = [] {
        QList<MapSortOption> list;
        for (const OptionName& entry : kNames)
            list.append(entry.option);
        return list;
    }();
    return options;
}

QString name(MapSortOption option) {
    for (const OptionName& entry : kNames) {
        if (entry.option == option)
            return QString::fromLatin1(entry.name);
    }
    return QString();
}

std::optional<MapSortOption> fromName(const QString& name) {
    for (const OptionName& entry : kNames) {
        if (name == QLatin1String(entry.name))
            return entry.option;
    }
    return std::nullopt;
}

MapSortOption decode(const std::optional<QString>& stored) {
    if (!stored)
        return MapSortOption::updatedAtDesc;
    return fromName(*stored).value_or(MapSortOption::updatedAtDesc);
}

int compareNaturalTitles(const QString& a, const QString& b) {
    const QString lowerA = a.toLower();
    const QString lowerB = b.toLower();
    const QList<QStringView> partsA = titleSortParts(lowerA);
    const QList<QStringView> partsB = titleSortParts(lowerB);
    const qsizetype common = std::min(partsA.size(), partsB.size());
    for (qsizetype i = 0; i < common; ++i) {
        const std::optional<qint64> numberA = asInteger(partsA[i]);
        const std::optional<qint64> numberB = asInteger(partsB[i]);
        const int result =
            numberA && numberB ? threeWay(*numberA, *numberB) : compareCodeUnits(partsA[i], partsB[i]);
        if (result != 0)
            return result;
    }
    return threeWay(partsA.size(), partsB.size());
}

bool lessThan(MapSortOption option, const ZarnMap& a, const ZarnMap& b) {
    switch (option) {
    case MapSortOption::updatedAtDesc:
        return b.updatedAt() < a.updatedAt();
    case MapSortOption::updatedAtAsc:
        return a.updatedAt() < b.updatedAt();
    case MapSortOption::titleAsc:
        return compareNaturalTitles(a.title(), b.title()) < 0;
    case MapSortOption::titleDesc:
        return compareNaturalTitles(b.title(), a.title()) < 0;
    case MapSortOption::createdAtDesc:
        return b.createdAt() < a.createdAt();
    case MapSortOption::createdAtAsc:
        return a.createdAt() < b.createdAt();
    }
    return false;
}

QList<ZarnMap> sorted(QList<ZarnMap> maps, MapSortOption option) {
    // Stable, so maps that compare equal keep their places and the list does not shuffle on every commit.
    std::stable_sort(maps.begin(), maps.end(),
                     [option](const ZarnMap& a, const ZarnMap& b) { return lessThan(option, a, b); });
    return maps;
}

} // namespace map_sort
