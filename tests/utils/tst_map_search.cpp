/*
 * Tests map_search. fold lowercases text and strips accents, ligatures and compatibility forms.
 * readingOrder lists node indices for a walk over the map. MapSearchIndex matches folded queries
 * against each node's text, notes and link, and returns the ids in reading order. The order cases
 * check the walk on a well-formed map and on damaged ones. The index cases check matching and
 * re-folding after an update with changed, cleared and added nodes.
 */
#include "support/map_builder.h"
#include "utils/map_search.h"

#include <QTest>

namespace {

// readingOrder yields indices into map.nodes(), which are turned into ids here for comparison.
QStringList idsInOrder(const ZarnMap& map) {
    QStringList ids;
    for (const qsizetype i : map_search::readingOrder(map))
        ids.append(map.nodes()[i].id());
    return ids;
}

// Nodes in builder order are r, n, l and h. "École" is hidden in n's notes, in l's link in upper
// case and in h's text with an Œ ligature.
ZarnMap withNotesAndLink() {
    return MapBuilder()
        .root("r", QStringLiteral("Rentrée"), 0, 0)
        .node({.id = "n",
               .text = "Budget",
               .positionX = 300,
               .notes = QStringLiteral("Parler de l’École d’été"),
               .parentId = QStringLiteral("r")})
        .node({.id = "l",
               .text = "Source",
               .positionX = 300,
               .positionY = 100,
               .link = QStringLiteral("https://example.org/ECOLE"),
               .parentId = QStringLiteral("r")})
        .node({.id = "h",
               .text = QStringLiteral("Cœur de l'ÉCOLE"),
               .positionX = 600,
               .isCollapsed = false,
               .parentId = QStringLiteral("l")})
        .build();
}

} // namespace

class TestMapSearch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void foldIgnoresCaseAccentsAndLigatures_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");
        QTest::newRow("accents") << QStringLiteral("École élève") << QStringLiteral("ecole eleve");
        QTest::newRow("ascii") << QStringLiteral("Hello World") << QStringLiteral("hello world");
        // The Œ and Æ ligatures expand to two letters, and ß expands to ss.
        QTest::newRow("ligatures") << QStringLiteral("Œuvre, cœur, Æther, Straße")
                                   << QStringLiteral("oeuvre, coeur, aether, strasse");
        // The curly apostrophe folds to a plain one.
        QTest::newRow("apostrophe") << QStringLiteral("L’été") << QStringLiteral("l'ete");
        // An E followed by a combining acute accent folds like the precomposed É.
        QTest::newRow("decomposed input") << QStringLiteral("E\u0301cole") << QStringLiteral("ecole");
        QTest::newRow("compatibility forms") << QStringLiteral("ﬁn ＡＢ") << QStringLiteral("fin ab");
        // Accent and case folding also apply to Greek and Cyrillic letters.
        QTest::newRow("greek and cyrillic") << QStringLiteral("ΆΛΦΑ Ёж") << QStringLiteral("αλφα еж");
        QTest::newRow("emoji kept") << QStringLiteral("Idée 🎤") << QStringLiteral("idee 🎤");
    }
    void foldIgnoresCaseAccentsAndLigatures() {
        QFETCH(QString, text);
        QFETCH(QString, folded);
        QCOMPARE(map_search::fold(text), folded);
    }

    void readingOrderWalksRightThenLeftThenFreeTrees() {
        // Children listed out of their visual order, on both sides, plus two free trees.
        const ZarnMap map = MapBuilder()
                                .free("f2", "Free low", 0, 900)
                                .root("r", "Root", 0, 0)
                                .child("l1", "r", "Left top", -400, -50)
                                .child("r2", "r", "Right low", 400, 100)
                                .child("r1", "r", "Right top", 400, -100)
                                .child("r1b", "r1", "Under right top", 800, -100)
                                .free("f1", "Free high", 0, 600)
                                .child("f1a", "f1", "Under free", 300, 600)
                                .build();
        // Expected order: the root first, then its right children top to bottom, each followed by
        // its own subtree. Left children come next. Free trees follow by height, so f1 at 600
        // comes before f2 at 900 even though f2 was added first.
        QCOMPARE(idsInOrder(map), QStringList({"r", "r1", "r1b", "r2", "l1", "f1", "f1a", "f2"}));
    }

    void readingOrderReachesEveryNodeOfADamagedMap() {
        // A parent cycle no walk reaches, a parent naming nothing and a root id naming nothing.
        const ZarnMap map = MapBuilder()
                                .node({.id = "a", .parentId = QStringLiteral("b")})
                                .node({.id = "b", .parentId = QStringLiteral("a")})
                                .node({.id = "c", .parentId = QStringLiteral("missing")})
                                .node({.id = "self", .parentId = QStringLiteral("self")})
                                .build();
        // No walk from a root reaches these nodes, yet each must appear exactly once. The order
        // among them is left open, so the ids are sorted before comparing.
        QStringList ids = idsInOrder(map);
        QCOMPARE(ids.size(), 4);
        ids.sort();
        QCOMPARE(ids, QStringList({"a", "b", "c", "self"}));
    }

    void matchesTextNotesAndLinksInReadingOrder() {
        MapSearchIndex index;
        index.update(withNotesAndLink());
        // One folded query matches n through its notes, l through its link and h through its text.
        // The ids come back in reading order, not builder order.
        QCOMPARE(index.matches(QStringLiteral("ecole")), QStringList({"n", "l", "h"}));
        // The query is folded too, so upper case, accents and a straight apostrophe still match
        // n's notes.
        QCOMPARE(index.matches(QStringLiteral("ÉCOLE D'ÉTÉ")), QStringList({"n"}));
        QCOMPARE(index.matches(QStringLiteral("coeur")), QStringList({"h"}));
        QCOMPARE(index.matches(QStringLiteral("rentree")), QStringList({"r"}));
        // A query of spaces alone matches nothing.
        QVERIFY(index.matches(QStringLiteral("   ")).isEmpty());
        QVERIFY(index.matches(QStringLiteral("absent")).isEmpty());
    }

    void aChangedNodeIsFoldedAgain() {
        MapSearchIndex index;
        const ZarnMap before = withNotesAndLink();
        index.update(before);
        QList<ZarnNode> nodes = before.nodes();
        // nodes[1] is n. Its text becomes "Musée" and its notes are cleared, so it must stop
        // matching "ecole".
        nodes[1] = nodes[1].copyWith({.text = QStringLiteral("Musée"), .clearNotes = true});
        nodes.append(ZarnNode({.id = "new",
                               .text = "Nouvelle école",
                               .positionX = 300,
                               .positionY = 300,
                               .parentId = QStringLiteral("r")}));
        // The second update must re-fold the changed node and index the added one.
        index.update(before.copyWith({.nodes = nodes}));
        // new is a child of r at y 300, below l at 100 and after l's subtree h.
        QCOMPARE(index.matches(QStringLiteral("ecole")), QStringList({"l", "h", "new"}));
        QCOMPARE(index.matches(QStringLiteral("musee")), QStringList({"n"}));
    }
};

QTEST_GUILESS_MAIN(TestMapSearch)
#include "tst_map_search.moc"
