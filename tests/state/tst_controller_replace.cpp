/*
 * Tests find-and-replace through the controller on talkMap, where "slide" appears in the root's
 * text, in a's text and in a's notes. replaceAll and replaceInNode return how many replacements
 * they made, record one change and one undo step, and shift a's style range to fit the new text.
 * No match, an empty search or an unknown node leaves the content and the history untouched. The
 * option fields from utils/text_replace choose whether notes are searched and whether case must
 * match.
 */
#include "editing_controller_fixture.h"
#include "support/map_builder.h"
#include "utils/text_replace.h"

#include <QTest>

namespace {

// nodes[1] is a, going by the builder's order r, a, b. It gets notes and a style range over 0..5,
// the five letters of "Slide".
ZarnMap talkMap() {
    ZarnMap map = MapBuilder("m")
                      .root("r", "Intro slide", 0, 0)
                      .child("a", "r", "Slide on budgets", 300, 0)
                      .child("b", "r", "Questions", 300, 200)
                      .build();
    QList<ZarnNode> nodes = map.nodes();
    nodes[1] = nodes[1].copyWith({.notes = QStringLiteral("Show the slide twice"),
                                  .textStyles = QList<ZarnTextStyleRange>{{0, 5, std::nullopt, true}}});
    return map.copyWith({.nodes = nodes});
}

} // namespace

class TestControllerReplace : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void replaceAllIsOneUndoStep() {
        EditingControllerFixture f(talkMap());
        const QByteArray before = f.content();
        // The default search ignores case, so it finds three matches: the root's text, a's text
        // and a's notes. "Questions" is untouched.
        QCOMPARE(f.controller->replaceAll(QStringLiteral("slide"), QStringLiteral("page"), {}), 3);
        QCOMPARE(f.node("r").text(), QStringLiteral("Intro page"));
        QCOMPARE(f.node("a").text(), QStringLiteral("page on budgets"));
        QCOMPARE(*f.node("a").notes(), QStringLiteral("Show the page twice"));
        // The bold range on "Slide" covers "page".
        QCOMPARE(f.node("a").textStyles(), (QList<ZarnTextStyleRange>{{0, 4, std::nullopt, true}}));
        QCOMPARE(f.undoSteps(), 1);
        QCOMPARE(f.changes->count(), 1);
        QVERIFY(f.controller->undo());
        QCOMPARE(f.content(), before);
    }

    void replaceInOneNodeAndOptions() {
        EditingControllerFixture f(talkMap());
        // With notes set to false only a's text is searched, giving one replacement.
        QCOMPARE(f.controller->replaceInNode(QStringLiteral("a"), QStringLiteral("slide"),
                                             QStringLiteral("page"), {.notes = false}),
                 1);
        QCOMPARE(f.node("a").text(), QStringLiteral("page on budgets"));
        QCOMPARE(*f.node("a").notes(), QStringLiteral("Show the slide twice"));
        QCOMPARE(f.node("r").text(), QStringLiteral("Intro slide"));
        QCOMPARE(f.undoSteps(), 1);
        // With matchCase on, nothing left in the map is spelled "SLIDE", so this finds nothing.
        QCOMPARE(f.controller->replaceAll(QStringLiteral("SLIDE"), QStringLiteral("x"), {.matchCase = true}),
                 0);
    }

    void noMatchChangesNothing() {
        EditingControllerFixture f(talkMap());
        const QByteArray before = f.content();
        QCOMPARE(f.controller->replaceAll(QStringLiteral("keynote"), QStringLiteral("x"), {}), 0);
        QCOMPARE(f.controller->replaceAll(QString(), QStringLiteral("x"), {}), 0);
        QCOMPARE(f.controller->replaceInNode(QStringLiteral("zz"), QStringLiteral("slide"),
                                             QStringLiteral("x"), {}),
                 0);
        QCOMPARE(f.content(), before);
        QCOMPARE(f.undoSteps(), 0);
        QCOMPARE(f.changes->count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestControllerReplace)
#include "tst_controller_replace.moc"
