/*
 * Tests map_sort. The cases cover the natural title comparison, sorting for every MapSortOption,
 * and the name and decode round trip, with unknown stored names falling back to updatedAtDesc.
 * They also cover reposition, which moves one changed map into place in an already sorted list and
 * must match a full stable sort.
 */
#include "state/map_sort_option.h"
#include "support/map_builder.h"

#include <QTest>

namespace {

QDateTime day(int d) {
    // Noon local time on day d of one fixed month, so only the day separates two dates.
    return QDateTime(QDate(2024, 3, d), QTime(12, 0), Qt::LocalTime);
}

// Three maps whose creation and update orders differ, so each date order is told apart.
QList<ZarnMap> threeMaps() {
    // Created a 2, b 1, c 3; updated a 9, b 5, c 7; by title "Alpha 9" < "alpha 10" < "Beta",
    // since case is ignored and 9 < 10 by value.
    return {MapBuilder("a", "Beta").root("r").dates(day(2), day(9)).build(),
            MapBuilder("b", "alpha 10").root("r").dates(day(1), day(5)).build(),
            MapBuilder("c", "Alpha 9").root("r").dates(day(3), day(7)).build()};
}

QStringList ids(const QList<ZarnMap>& maps) {
    QStringList result;
    for (const ZarnMap& map : maps)
        result.append(map.id());
    return result;
}

} // namespace

class TstMapSortOption : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void naturalTitleOrder_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        // The expected value is the sign of compare(a, b): -1, 0 or 1.
        QTest::addColumn<int>("expected");
        QTest::newRow("numbers by value") << "Chapter 2"
                                          << "Chapter 10" << -1;
        QTest::newRow("case ignored") << "chapter 9"
                                      << "Chapter 9" << 0;
        QTest::newRow("fewer parts first") << "Chapter 9"
                                           << "Chapter 9b" << -1;
        QTest::newRow("leading zeros equal") << "a02"
                                             << "a2" << 0;
        QTest::newRow("digits before letters") << "1x"
                                               << "ax" << -1;
        QTest::newRow("empty first") << ""
                                     << "a" << -1;
        QTest::newRow("prefix text shorter first") << "ab"
                                                   << "abc" << -1;
        QTest::newRow("code units, not locale") << "z"
                                                << "é" << -1;
        QTest::newRow("too long for a number compares as text") << "n 20000000000000000000"
                                                                << "n 3" << -1;
        QTest::newRow("largest 64-bit number") << "9223372036854775807"
                                               << "9223372036854775806" << 1;
    }
    void naturalTitleOrder() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        QCOMPARE(map_sort::compareNaturalTitles(a, b), expected);
        // Swapping the arguments must negate the result, so the comparison is antisymmetric.
        QCOMPARE(map_sort::compareNaturalTitles(b, a), -expected);
    }

    void chaptersSortNaturally() {
        QList<ZarnMap> maps = {MapBuilder("10", "Chapter 10").build(), MapBuilder("9", "chapter 9").build(),
                               MapBuilder("9b", "Chapter 9b").build()};
        // "chapter 9" and "Chapter 9b" share the number 9, and the shorter title comes first; 10
        // follows by value.
        QCOMPARE(ids(map_sort::sorted(maps, MapSortOption::titleAsc)), (QStringList{"9", "9b", "10"}));
        // Descending order is the exact reverse of ascending.
        QCOMPARE(ids(map_sort::sorted(maps, MapSortOption::titleDesc)), (QStringList{"10", "9b", "9"}));
    }

    void eachOption_data() {
        QTest::addColumn<MapSortOption>("option");
        QTest::addColumn<QStringList>("expected");
        // Row tags are the option names, which is what the final check in eachOption relies on.
        QTest::newRow("updatedAtDesc") << MapSortOption::updatedAtDesc << QStringList{"a", "c", "b"};
        QTest::newRow("updatedAtAsc") << MapSortOption::updatedAtAsc << QStringList{"b", "c", "a"};
        QTest::newRow("titleAsc") << MapSortOption::titleAsc << QStringList{"c", "b", "a"};
        QTest::newRow("titleDesc") << MapSortOption::titleDesc << QStringList{"a", "b", "c"};
        QTest::newRow("createdAtDesc") << MapSortOption::createdAtDesc << QStringList{"c", "a", "b"};
        QTest::newRow("createdAtAsc") << MapSortOption::createdAtAsc << QStringList{"b", "a", "c"};
    }
    void eachOption() {
        QFETCH(MapSortOption, option);
        QFETCH(QStringList, expected);
        QCOMPARE(ids(map_sort::sorted(threeMaps(), option)), expected);
        // The name round-trips, as the stored preference relies on it.
        QCOMPARE(map_sort::decode(map_sort::name(option)), option);
        // The data tag must equal the option's name, tying each row to its option.
        QCOMPARE(QString::fromLatin1(QTest::currentDataTag()), map_sort::name(option));
    }

    // Moving the one changed map into place gives what a full (stable) sort gives, for every map,
    // every order and new values before, among and after equal ones.
    void repositionMatchesAFullSort() {
        // Titles and days repeat, so ties exist; the new titles fall before, equal to, between and
        // after the existing ones.
        const QStringList titles = {"a", "b 2", "b 2", "b 10", "c", "c"};
        const QList<int> days = {1, 3, 3, 3, 5, 8};
        QList<ZarnMap> maps;
        for (int i = 0; i < titles.size(); ++i)
            maps.append(MapBuilder(QString::number(i), titles[i]).dates(day(days[i]), day(days[i])).build());
        const QStringList newTitles = {"", "a", "b 2", "b 3", "c", "z"};
        for (MapSortOption option : map_sort::allOptions()) {
            const QList<ZarnMap> ordered = map_sort::sorted(maps, option);
            for (qsizetype index = 0; index < ordered.size(); ++index) {
                for (int value = 0; value < newTitles.size(); ++value) {
                    QList<ZarnMap> changed = ordered;
                    // As value grows the creation day rises while the update day falls, so a
                    // changed map lands in different places under the two date orders.
                    changed[index] = changed[index].copyWith({.title = newTitles[value],
                                                              .createdAt = day(value * 2),
                                                              .updatedAt = day(9 - value * 2)});
                    QList<ZarnMap> moved = changed;
                    // reposition works in place and is given the index of the one changed entry;
                    // all others stay in sorted order.
                    map_sort::reposition(moved, index, option);
                    QVERIFY2(ids(moved) == ids(map_sort::sorted(changed, option)),
                             qPrintable(QStringLiteral("%1, map %2, value %3")
                                            .arg(map_sort::name(option))
                                            .arg(index)
                                            .arg(value)));
                }
            }
        }
    }

    void decodeFallsBackToUpdatedAtDesc_data() {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::newRow("none") << std::optional<QString>();
        QTest::newRow("unknown") << std::optional<QString>("byColour");
        // Names are matched with case, so "TITLEASC" is unknown and falls back like any other.
        QTest::newRow("wrong case") << std::optional<QString>("TITLEASC");
        QTest::newRow("empty") << std::optional<QString>("");
    }
    void decodeFallsBackToUpdatedAtDesc() {
        QFETCH(std::optional<QString>, stored);
        QCOMPARE(map_sort::decode(stored), MapSortOption::updatedAtDesc);
    }
};

QTEST_GUILESS_MAIN(TstMapSortOption)
#include "tst_map_sort_option.moc"
