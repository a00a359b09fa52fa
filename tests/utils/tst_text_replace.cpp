/*
 * Tests text_replace: findAll, which finds a query the way the find bar does, replaceAll, which
 * replaces every match and moves style ranges to fit, and replaceInMap, which applies that over a
 * map's node texts and notes. Matches are start and length pairs in the original string, and style
 * ranges are start and end offsets that follow each replacement so they keep covering the same
 * words.
 */
#include "support/map_builder.h"
#include "utils/text_replace.h"

#include <QTest>

using text_replace::Match;
using Ranges = QList<ZarnTextStyleRange>;

class TestTextReplace : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void findsLikeTheFindBar_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<QList<Match>>("expected");
        // Accents and case are ignored; matchCase keeps case significant but still ignores
        // accents.
        QTest::newRow("accents and case ignored")
            << QStringLiteral("École et ecole") << QStringLiteral("ECOLE") << false
            << QList<Match>{{0, 5}, {9, 5}};
        QTest::newRow("match case keeps accents ignored")
            << QStringLiteral("École et école") << QStringLiteral("Ecole") << true << QList<Match>{{0, 5}};
        // The decomposed é takes two code units, so the match spans 5, not 4.
        QTest::newRow("combining mark belongs to the match")
            << QStringLiteral("cafe\u0301 noir") << QStringLiteral("cafe") << false << QList<Match>{{0, 5}};
        // œ is one character that oe matches whole, at 1 with length 1; e alone would need half of
        // it and finds nothing.
        QTest::newRow("ligature matched whole, never half")
            << QStringLiteral("cœur") << QStringLiteral("oe") << false << QList<Match>{{1, 1}};
        QTest::newRow("half a ligature is no match")
            << QStringLiteral("cœur") << QStringLiteral("e") << false << QList<Match>{};
        // The typographic apostrophe counts as the plain one.
        QTest::newRow("typographic apostrophe")
            << QStringLiteral("l’homme") << QStringLiteral("l'h") << false << QList<Match>{{0, 3}};
        // Searching resumes after each match, so aaaa holds two matches of aa, not three.
        QTest::newRow("non-overlapping")
            << QStringLiteral("aaaa") << QStringLiteral("aa") << false << QList<Match>{{0, 2}, {2, 2}};
        QTest::newRow("no match") << QStringLiteral("talk") << QStringLiteral("slide") << false
                                  << QList<Match>{};
        // An empty query matches nothing rather than every position.
        QTest::newRow("empty query") << QStringLiteral("talk") << QString() << false << QList<Match>{};
    }
    void findsLikeTheFindBar() {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(bool, matchCase);
        QFETCH(QList<Match>, expected);
        QCOMPARE(text_replace::findAll(text, query, matchCase), expected);
    }

    void stylesFollowTheReplacement_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Ranges>("styles");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("expectedText");
        QTest::addColumn<Ranges>("expectedStyles");
        // "cat" at 4..7 in "the cat sat".
        QTest::newRow("range on the word covers the new word")
            << QStringLiteral("the cat sat") << Ranges{{4, 7, std::nullopt, true}} << QStringLiteral("cat")
            << QStringLiteral("tiger") << QStringLiteral("the tiger sat")
            << Ranges{{4, 9, std::nullopt, true}};
        // A range enclosing the match grows by the length change: tiger is two longer, so 0..11
        // becomes 0..13.
        QTest::newRow("range around the word grows")
            << QStringLiteral("the cat sat") << Ranges{{0, 11, std::nullopt, false, true}}
            << QStringLiteral("cat") << QStringLiteral("tiger") << QStringLiteral("the tiger sat")
            << Ranges{{0, 13, std::nullopt, false, true}};
        // ox is one shorter than cat, so the range after it moves from 8..11 to 7..10 while 0..3
        // before it stays.
        QTest::newRow("range after shifts, range before stays")
            << QStringLiteral("the cat sat") << Ranges{{0, 3, 20.0}, {8, 11, std::nullopt, true}}
            << QStringLiteral("cat") << QStringLiteral("ox") << QStringLiteral("the ox sat")
            << Ranges{{0, 3, 20.0}, {7, 10, std::nullopt, true}};
        // A range on only part of the match is stretched over the whole new word, 5..6 becoming
        // 4..9.
        QTest::newRow("part of the word styled: the new word is")
            << QStringLiteral("the cat sat") << Ranges{{5, 6, std::nullopt, true}} << QStringLiteral("cat")
            << QStringLiteral("tiger") << QStringLiteral("the tiger sat")
            << Ranges{{4, 9, std::nullopt, true}};
        // The first dog! adds one character, so the range on and at 4..7 moves to 5..8.
        QTest::newRow("every match, ranges between them shift")
            << QStringLiteral("cat and cat") << Ranges{{4, 7, std::nullopt, true}} << QStringLiteral("cat")
            << QStringLiteral("dog!") << QStringLiteral("dog! and dog!")
            << Ranges{{5, 8, std::nullopt, true}};
        // Removing cat with its space leaves an empty 4..4 range, which the clamped comparison
        // expects to be gone.
        QTest::newRow("replaced by nothing: the range on it goes")
            << QStringLiteral("the cat sat") << Ranges{{4, 7, std::nullopt, true}} << QStringLiteral("cat ")
            << QString() << QStringLiteral("the sat") << Ranges{{4, 4, std::nullopt, true}};
    }
    void stylesFollowTheReplacement() {
        QFETCH(QString, text);
        QFETCH(Ranges, styles);
        QFETCH(QString, query);
        QFETCH(QString, replacement);
        QFETCH(QString, expectedText);
        QFETCH(Ranges, expectedStyles);
        const text_replace::StyledText out =
            text_replace::replaceAll(text, styles, query, replacement, false);
        QCOMPARE(out.text, expectedText);
        // Expected ranges go through clampedTextStyles with the new length, so they are compared
        // in the same form the output is in.
        QCOMPARE(out.styles, clampedTextStyles(expectedStyles, int(expectedText.size())));
    }

    void mapReplaceChoosesFieldsAndNodes() {
        ZarnMap map = MapBuilder("m").root("r", "Slide one").child("a", "r", "Other slide").build();
        QList<ZarnNode> nodes = map.nodes();
        nodes[1] = nodes[1].copyWith({.notes = QStringLiteral("slide")});
        // a now holds slide in its text and notes, r in its text: three matches for SLIDE when
        // case is ignored.
        map = map.copyWith({.nodes = nodes});

        // The lambda reads map by reference; an empty nodeId searches every node.
        const auto run = [&](text_replace::Options options, const QString& nodeId = {}) {
            return text_replace::replaceInMap(map, QStringLiteral("SLIDE"), QStringLiteral("page"), options,
                                              nodeId);
        };
        text_replace::MapResult all = run({});
        QCOMPARE(all.count, 3);
        // Each changed node is listed once, r then a.
        QCOMPARE(all.changedNodes, QStringList({"r", "a"}));
        QCOMPARE(all.map.findNode("a")->text(), QStringLiteral("Other page"));
        QCOMPARE(*all.map.findNode("a")->notes(), QStringLiteral("page"));

        // Turning notes off leaves only the two texts; turning texts off still replaces a's notes
        // and keeps its text.
        QCOMPARE(run({.notes = false}).count, 2);
        QCOMPARE(*run({.texts = false}).map.findNode("a")->notes(), QStringLiteral("page"));
        QCOMPARE(run({.texts = false}).map.findNode("a")->text(), QStringLiteral("Other slide"));
        // With matchCase, SLIDE meets only lowercase slide, so nothing changes.
        QCOMPARE(run({.matchCase = true}).count, 0);
        // A node id limits the replacement to that node: r's single match.
        QCOMPARE(run({}, QStringLiteral("r")).count, 1);

        // Notes replaced by nothing are removed, not left blank.
        const text_replace::MapResult cleared =
            text_replace::replaceInMap(map, QStringLiteral("slide"), QString(), {.texts = false});
        QVERIFY(!cleared.map.findNode("a")->notes());

        // An id that names no node replaces nothing and returns a map the same as the input.
        const text_replace::MapResult none = run({}, QStringLiteral("missing"));
        QCOMPARE(none.count, 0);
        QVERIFY(none.map.isSameAs(map));
    }
};

QTEST_GUILESS_MAIN(TestTextReplace)
#include "tst_text_replace.moc"
