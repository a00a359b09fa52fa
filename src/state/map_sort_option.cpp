/*
 * Maps each library sort option to and from its stored name through one table, and orders maps by
 * an option. Sorting builds one SortKey per map, a millisecond timestamp for the date orders or a
 * TitleKey for the title orders, then stable-sorts indices with keyLess and copies the maps in
 * that order. TitleKey lower-cases a title and cuts it into digit and non-digit runs, so that
 * number runs compare by value. reposition expects every other entry to be in order already and
 * binary-searches one changed map into the place a stable sort would give it.
 */
#include "state/map_sort_option.h"

#include <algorithm>

namespace {

struct OptionName {
    MapSortOption option;
    const char* name;
};

// name and fromName both search this table in order, and allOptions lists it in the same order, so
// each option needs exactly one entry here.
constexpr OptionName kNames[] = {
    {MapSortOption::updatedAtDesc, "updatedAtDesc"}, {MapSortOption::updatedAtAsc, "updatedAtAsc"},
    {MapSortOption::titleAsc, "titleAsc"},           {MapSortOption::titleDesc, "titleDesc"},
    {MapSortOption::createdAtDesc, "createdAtDesc"}, {MapSortOption::createdAtAsc, "createdAtAsc"},
};

// Only '0' to '9' start number runs; other Unicode digits stay in text runs.
bool isAsciiDigit(QChar c) {
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// Gives -1, 0 or 1 using only operator<. It serves both for qint64 values and for turning a
// QStringView::compare result into its sign.
int threeWay(auto a, auto b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// A title ready for natural comparison: lower-cased and cut into maximal runs of ASCII digits and
// of everything else; a digit run that fits a signed 64-bit integer also carries its value.
class TitleKey {
public:
    // A run ends at the end of the string or wherever digit-ness flips between neighbours. For
    // example, "ch10b" gives "ch", "10" (number 10) and "b". An empty title gives no parts,
    // because the loop condition 1 <= 0 fails at once.
    explicit TitleKey(const QString& title) : m_lower(title.toLower()) {
        const QStringView lower(m_lower);
        qsizetype start = 0;
        for (qsizetype i = 1; i <= lower.size(); ++i) {
            if (i == lower.size() || isAsciiDigit(lower[i]) != isAsciiDigit(lower[i - 1])) {
                m_parts.append(makePart(lower, start, i - start));
                start = i;
            }
        }
    }

    // Parts are compared pairwise and the first difference decides. On a tie, the title with fewer
    // parts comes first. For "chapter 2" against "chapter 10", the "chapter " parts are equal and
    // then 2 < 10 gives -1. Runs with equal values, such as "07" and "7", compare equal.
    int compare(const TitleKey& other) const {
        const qsizetype common = std::min(m_parts.size(), other.m_parts.size());
        for (qsizetype i = 0; i < common; ++i) {
            const Part& a = m_parts[i];
            const Part& b = other.m_parts[i];
            // The numeric path needs both parts to carry a number. A run too long for qint64 has
            // none, so it compares as lower-cased ordinal text, even against a number run.
            const int result = a.number && b.number ? threeWay(*a.number, *b.number)
                                                    : threeWay(text(a).compare(other.text(b)), 0);
            if (result != 0)
                return result;
        }
        return threeWay(m_parts.size(), other.m_parts.size());
    }

private:
    // A part holds offsets into m_lower rather than a copy of its text. Those offsets stay valid
    // when a TitleKey is copied, because they are relative to the key's own string.
    struct Part {
        qsizetype start;
        qsizetype length;
        std::optional<qint64> number;
    };

    // toLongLong reports failure on overflow, which leaves number empty. A run contains only
    // digits, so no sign ever appears.
    static Part makePart(QStringView lower, qsizetype start, qsizetype length) {
        Part part{start, length, std::nullopt};
        if (isAsciiDigit(lower[start])) {
            bool ok = false;
            const qint64 value = lower.mid(start, length).toLongLong(&ok);
            if (ok)
                part.number = value;
        }
        return part;
    }

    // In compare, the other key's part is viewed through other.text, so each offset is read
    // against its own string.
    QStringView text(const Part& part) const { return QStringView(m_lower).mid(part.start, part.length); }

    QString m_lower;
    QList<Part> m_parts;
};

// What one map is sorted by, worked out once per sort rather than on every comparison.
struct SortKey {
    // Only the date orders read time, and only the title orders read title. keyLess dereferences
    // title for the title orders, so both keys must come from sortKey with the same option.
    qint64 time = 0;
    std::optional<TitleKey> title;
};

// Dates become milliseconds since the epoch, so every date comparison is a plain integer
// comparison.
SortKey sortKey(MapSortOption option, const ZarnMap& map) {
    switch (option) {
    case MapSortOption::updatedAtDesc:
    case MapSortOption::updatedAtAsc:
        return {map.updatedAt().toMSecsSinceEpoch(), std::nullopt};
    case MapSortOption::createdAtDesc:
    case MapSortOption::createdAtAsc:
        return {map.createdAt().toMSecsSinceEpoch(), std::nullopt};
    case MapSortOption::titleAsc:
    case MapSortOption::titleDesc:
        return {0, TitleKey(map.title())};
    }
    return {};
}

// The descending orders swap the operands instead of negating the result. That way equal keys are
// not less in either direction, which keeps the order strict weak for the stable sort and the
// binary searches.
bool keyLess(MapSortOption option, const SortKey& a, const SortKey& b) {
    switch (option) {
    case MapSortOption::updatedAtDesc:
    case MapSortOption::createdAtDesc:
        return b.time < a.time;
    case MapSortOption::updatedAtAsc:
    case MapSortOption::createdAtAsc:
        return a.time < b.time;
    case MapSortOption::titleAsc:
        return a.title->compare(*b.title) < 0;
    case MapSortOption::titleDesc:
        return b.title->compare(*a.title) < 0;
    }
    return false;
}

} // namespace

namespace map_sort {

// Built once, on the first call, from kNames.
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

// The match is exact and case-sensitive, so "titleasc" gives nullopt.
std::optional<MapSortOption> fromName(const QString& name) {
    for (const OptionName& entry : kNames) {
        if (name == QLatin1String(entry.name))
            return entry.option;
    }
    return std::nullopt;
}

// An absent preference and a name that matches no option both fall back to updatedAtDesc.
MapSortOption decode(const std::optional<QString>& stored) {
    if (!stored)
        return MapSortOption::updatedAtDesc;
    return fromName(*stored).value_or(MapSortOption::updatedAtDesc);
}

int compareNaturalTitles(const QString& a, const QString& b) {
    return TitleKey(a).compare(TitleKey(b));
}

// Builds both keys on every call. For a whole list, sorted is cheaper because it builds each key
// once.
bool lessThan(MapSortOption option, const ZarnMap& a, const ZarnMap& b) {
    return keyLess(option, sortKey(option, a), sortKey(option, b));
}

// Indices are sorted instead of maps, so each map's key is built once, not once per comparison.
// The maps are copied only into the result.
QList<ZarnMap> sorted(QList<ZarnMap> maps, MapSortOption option) {
    QList<SortKey> keys;
    keys.reserve(maps.size());
    QList<qsizetype> order(maps.size());
    for (qsizetype i = 0; i < maps.size(); ++i) {
        keys.append(sortKey(option, maps[i]));
        order[i] = i;
    }
    // Stable, so maps that compare equal keep their places and the list does not shuffle on every commit.
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return keyLess(option, keys[a], keys[b]); });
    QList<ZarnMap> result;
    result.reserve(maps.size());
    for (qsizetype index : order)
        result.append(maps[index]);
    return result;
}

// An out-of-range index is ignored. Only one direction is tried: the map moves up when it is
// strictly less than its predecessor, otherwise down when its successor is strictly less than it,
// otherwise it stays.
void reposition(QList<ZarnMap>& maps, qsizetype index, MapSortOption option) {
    if (index < 0 || index >= maps.size())
        return;
    const SortKey key = sortKey(option, maps[index]);
    // Neighbour keys are rebuilt on each probe, so one reposition costs about log n key builds.
    const auto keyOf = [option](const ZarnMap& map) { return sortKey(option, map); };
    qsizetype target = index;
    if (index > 0 && keyLess(option, key, keyOf(maps[index - 1]))) {
        // Moves up: behind the maps before it that compare equal, as a stable sort leaves it.
        const auto it = std::upper_bound(
            maps.cbegin(), maps.cbegin() + index, key,
            [&](const SortKey& k, const ZarnMap& map) { return keyLess(option, k, keyOf(map)); });
        // For example, with ascending times [1,3,3,5,2] and index 4, upper_bound of 2 in [1,3,3,5]
        // is 1. move(4,1) then gives [1,2,3,3,5].
        target = it - maps.cbegin();
    } else if (index + 1 < maps.size() && keyLess(option, keyOf(maps[index + 1]), key)) {
        // Moves down: ahead of the maps after it that compare equal.
        const auto it = std::lower_bound(
            maps.cbegin() + index + 1, maps.cend(), key,
            [&](const ZarnMap& map, const SortKey& k) { return keyLess(option, keyOf(map), k); });
        // lower_bound finds the first later map that is not less than this one, and the map goes
        // just before it. Leaving its own slot shifts everything after it by one. For example,
        // with [1,6,2,3,9] and index 1, the bound is 4 (the 9), so the target is 3 and the result
        // is [1,2,3,6,9].
        target = (it - maps.cbegin()) - 1;
    }
    if (target != index)
        maps.move(index, target);
}

} // namespace map_sort
