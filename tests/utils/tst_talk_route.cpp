/*
 * Covers the talk route, which orders a map's nodes for presenting, and what is built on it:
 * TimeBudget, which reads, writes and sums per-node time budgets kept in text and notes, and
 * StageNavigator, which steps along the route, maps keys to actions and times each branch. A
 * TalkRoute is built from a map with TalkRoute::of; budgets are lists indexed by route position,
 * so ownBudgets, branchBudgets and talkBudget must be given the same route. The navigator takes a
 * route, an injectable clock and a running flag, and only counts time while running.
 */
#include "l10n/app_localizations.h"
#include "support/map_builder.h"
#include "support/talk_fixture.h"
#include "utils/stage_navigator.h"
#include "utils/talk_route.h"
#include "utils/time_budget.h"

#include <QTest>

namespace {
// Flattens a route into node ids in walk order, so a whole route can be compared as one list.
QStringList ids(const TalkRoute& route) {
    QStringList result;
    for (const TalkRoute::Entry& entry : route.entries())
        result << entry.nodeId;
    return result;
}
} // namespace

class TestTalkRoute : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void walksRightThenLeftThenFreeTreesIncludingCollapsedBranches() {
        // The root's tree comes first, then each free tree as its own top: r is 1, so a, b, c are
        // 1.1 to 1.3, f starts 2 and g is 3. c1 is walked although its branch is collapsed.
        const TalkRoute route = TalkRoute::of(talkRouteMap());
        QCOMPARE(ids(route), (QStringList{"r", "a", "a1", "a2", "b", "c", "c1", "f", "f1", "g"}));
        QCOMPARE(route.outlineNumber(route.indexOf("a2")), QString("1.1.2"));
        QCOMPARE(route.outlineNumber(route.indexOf("c1")), QString("1.3.1"));
        QCOMPARE(route.outlineNumber(route.indexOf("f1")), QString("2.1"));
        QCOMPARE(route.outlineNumber(route.indexOf("g")), QString("3"));
        const int a = route.indexOf("a");
        // inBranch tells whether the first index lies in the subtree of the second; b is a sibling
        // of a, not under it.
        QVERIFY(route.inBranch(route.indexOf("a2"), a));
        QVERIFY(!route.inBranch(route.indexOf("b"), a));
        // Entry::parent is a route index, not an id.
        QCOMPARE(route.at(route.indexOf("c1")).parent, route.indexOf("c"));
    }

    void damagedMapsGiveAFiniteRouteVisitingEachNodeOnce() {
        // A parent cycle no top reaches, a repeated id, a missing root.
        const ZarnMap map = MapBuilder("m")
                                .node({.id = "x", .parentId = QString("y")})
                                .node({.id = "y", .parentId = QString("x")})
                                .free("t", "Top")
                                .child("t1", "t")
                                .child("t1", "t")
                                .build();
        // x and y point at each other and no top leads to them, so both are left out rather than
        // looped over; the second t1 is dropped, and with no root the free tree t alone becomes
        // the route.
        const TalkRoute route = TalkRoute::of(map);
        QCOMPARE(ids(route), (QStringList{"t", "t1"}));
        // A map with no nodes gives an empty route.
        QVERIFY(TalkRoute::of(MapBuilder("e").build()).isEmpty());
    }

    void readsBudgetsInTheAcceptedForms_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("seconds");
        // A budget is a bracketed number followed by a unit: mn or min for minutes, s for seconds,
        // in any case and spacing; 1,5 mn is 1.5 × 60 = 90 s.
        QTest::newRow("minutes") << "Intro (5 mn)" << qint64(300);
        QTest::newRow("min, spaces, case") << "( 2 MIN )" << qint64(120);
        QTest::newRow("decimal comma") << "(1,5 mn)" << qint64(90);
        QTest::newRow("seconds") << "(90 s)" << qint64(90);
        // Only the first bracket is read; zero, a number without unit or one outside brackets is
        // no budget.
        QTest::newRow("first wins") << "(1 mn) then (3 mn)" << qint64(60);
        QTest::newRow("zero is none") << "(0 mn)" << qint64(-1);
        QTest::newRow("no unit") << "(5)" << qint64(-1);
        QTest::newRow("not a budget") << "5 mn" << qint64(-1);
    }
    void readsBudgetsInTheAcceptedForms() {
        QFETCH(QString, text);
        QFETCH(qint64, seconds);
        QCOMPARE(TimeBudget::parseSeconds(text).value_or(-1), seconds);
    }

    void writesABudgetIntoNotesInTheLanguage_data() {
        QTest::addColumn<bool>("french");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("written");
        QTest::addColumn<qint64>("readBack"); // -1: no budget
        // English writes min and French mn, and both read back.
        QTest::newRow("en, empty notes") << false << QString() << qint64(300) << "(5 min)" << qint64(300);
        QTest::newRow("fr, empty notes") << true << QString() << qint64(300) << "(5 mn)" << qint64(300);
        // With no budget present the new one goes on its own line ahead of the notes; an existing
        // one, in either language, is replaced where it stands.
        QTest::newRow("en, before the notes")
            << false << "Show the demo" << qint64(180) << "(3 min)\nShow the demo" << qint64(180);
        QTest::newRow("fr, replaces in place")
            << true << "Demo (90 s) now" << qint64(240) << "Demo (4 mn) now" << qint64(240);
        QTest::newRow("en, replaces a French one")
            << false << "(2 mn)\nDemo" << qint64(60) << "(1 min)\nDemo" << qint64(60);
        // A budget that is not whole minutes is written in seconds.
        QTest::newRow("odd seconds kept exact")
            << false << "Demo" << qint64(90) << "(90 s)\nDemo" << qint64(90);
        // Past some length whole minutes win over exact seconds: 599,920 s is 9,998.67 min,
        // written as 9999 mn, so it reads back as 599,940 s.
        QTest::newRow("long odd budget in whole minutes")
            << true << "" << qint64(9999 * 60 - 20) << "(9999 mn)" << qint64(9999 * 60);
        // A zero budget deletes the bracket with its line break, and leaves notes without one
        // unchanged.
        QTest::newRow("zero removes") << false << "(2 mn)\nDemo" << qint64(0) << "Demo" << qint64(-1);
        QTest::newRow("zero without one") << true << "Demo" << qint64(0) << "Demo" << qint64(-1);
    }
    void writesABudgetIntoNotesInTheLanguage() {
        QFETCH(bool, french);
        QFETCH(QString, notes);
        QFETCH(qint64, seconds);
        QFETCH(QString, written);
        QFETCH(qint64, readBack);
        const AppLocalizationsEn en;
        const AppLocalizationsFr fr;
        const AppLocalizations& l10n = french ? static_cast<const AppLocalizations&>(fr) : en;
        // The localization picks the unit; parsing the result again shows the written form is one
        // the reader accepts.
        const QString result = TimeBudget::notesWithBudget(notes, seconds, l10n);
        QCOMPARE(result, written);
        QCOMPARE(TimeBudget::parseSeconds(result).value_or(-1), readBack);
    }

    // The budget entry: minutes, or any form a budget is read in; anything else is refused.
    void budgetEntryTakesDurationsAndRefusesTheRest_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<int>("error");
        const int none = int(TimeBudget::Entry::Error::none);
        const int refused = int(TimeBudget::Entry::Error::notADuration);
        const int tooLong = int(TimeBudget::Entry::Error::tooLong);
        // A bare number means minutes; a unit or the bracketed notes form may follow.
        QTest::newRow("minutes") << "5" << qint64(300) << none;
        QTest::newRow("spaces around") << "  12 " << qint64(720) << none;
        QTest::newRow("decimal point") << "1.5" << qint64(90) << none;
        QTest::newRow("decimal comma") << "1,5" << qint64(90) << none;
        QTest::newRow("with min") << "5 min" << qint64(300) << none;
        QTest::newRow("with mn, no space") << "5mn" << qint64(300) << none;
        QTest::newRow("as written in notes") << "(2 mn)" << qint64(120) << none;
        QTest::newRow("seconds") << "90 s" << qint64(90) << none;
        QTest::newRow("unit case") << "3 MINUTES" << qint64(180) << none;
        // Empty text and zero both give 0 seconds with no error, which removes the budget.
        QTest::newRow("empty removes") << "" << qint64(0) << none;
        QTest::newRow("zero removes") << "0" << qint64(0) << none;
        QTest::newRow("longest") << "9999" << qint64(9999 * 60) << none;
        // Anything refused reports 0 seconds alongside its error.
        QTest::newRow("letters") << "abc" << qint64(0) << refused;
        QTest::newRow("negative") << "-5" << qint64(0) << refused;
        QTest::newRow("unknown unit") << "5 h" << qint64(0) << refused;
        QTest::newRow("two numbers") << "5 6" << qint64(0) << refused;
        QTest::newRow("half a bracket") << "(5 mn" << qint64(0) << refused;
        QTest::newRow("not a number") << "1.2.3" << qint64(0) << refused;
        // 9999 minutes is the ceiling; 10000, or a number too big for any integer, gives tooLong
        // rather than notADuration.
        QTest::newRow("too long") << "10000" << qint64(0) << tooLong;
        QTest::newRow("huge") << "99999999999999999999" << qint64(0) << tooLong;
    }
    void budgetEntryTakesDurationsAndRefusesTheRest() {
        QFETCH(QString, text);
        QFETCH(qint64, seconds);
        QFETCH(int, error);
        const TimeBudget::Entry entry = TimeBudget::parseEntry(text);
        QCOMPARE(int(entry.error), error);
        QCOMPARE(entry.seconds, seconds);
    }

    void budgetEntryShowsTheBudgetAsMinutes() {
        const AppLocalizationsEn en;
        const AppLocalizationsFr fr;
        // entryText shows minutes with the language's decimal separator and an empty string for no
        // budget; 90 s is 1.5 min.
        QCOMPARE(TimeBudget::entryText(0, en), QString());
        QCOMPARE(TimeBudget::entryText(300, en), QString("5"));
        QCOMPARE(TimeBudget::entryText(90, en), QString("1.5"));
        QCOMPARE(TimeBudget::entryText(90, fr), QString("1,5"));
        // Two decimals bring every whole second back.
        for (qint64 s = 1; s < 600; ++s)
            QCOMPARE(TimeBudget::parseEntry(TimeBudget::entryText(s, fr)).seconds, s);
    }

    void branchBudgetIsOwnOrTheSumOfChildren() {
        const ZarnMap map = talkRouteMap();
        const TalkRoute route = TalkRoute::of(map);
        // One optional per route index: b's comes from the fixture's map, c's from its notes.
        QList<std::optional<qint64>> own = TimeBudget::ownBudgets(route, map);
        QCOMPARE(own[route.indexOf("b")].value_or(-1), qint64(120));
        QCOMPARE(own[route.indexOf("c")].value_or(-1), qint64(90)); // from the notes
        // a1 is given 60 s by hand so that a, which has none of its own, takes its budget from its
        // child.
        own[route.indexOf("a1")] = 60;
        const QList<std::optional<qint64>> branch = TimeBudget::branchBudgets(route, own);
        QCOMPARE(branch[route.indexOf("a")].value_or(-1), qint64(60));
        // r has no own budget, so it sums its children: a 60 + b 120 + c 90 = 270; f has no budget
        // anywhere below it and stays empty rather than 0.
        QCOMPARE(branch[route.indexOf("r")].value_or(-1), qint64(60 + 120 + 90));
        QVERIFY(!branch[route.indexOf("f")]);
        // The talk total equals r's 270 because f and g add nothing.
        QCOMPARE(TimeBudget::talkBudget(route, branch).value_or(-1), qint64(270));
        // The root's own budget overrides its children's sum.
        own[0] = 600;
        QCOMPARE(TimeBudget::branchBudgets(route, own)[0].value_or(-1), qint64(600));
        // formatSigned writes minutes:seconds with an explicit sign and never rolls into hours:
        // -65 s is -1:05, 3600 s is +60:00.
        QCOMPARE(TimeBudget::formatSigned(-65), QString("-1:05"));
        QCOMPARE(TimeBudget::formatSigned(3600), QString("+60:00"));
    }

    void navigatorKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("action");
        // Rows default to no modifier.
        const auto row = [](const char* name, int key, StageKeyAction action, int modifiers = 0) {
            QTest::newRow(name) << key << modifiers << int(action);
        };
        row("page down", Qt::Key_PageDown, StageKeyAction::next);
        row("right", Qt::Key_Right, StageKeyAction::next);
        row("down", Qt::Key_Down, StageKeyAction::next);
        row("space", Qt::Key_Space, StageKeyAction::next);
        row("page up", Qt::Key_PageUp, StageKeyAction::previous);
        row("left", Qt::Key_Left, StageKeyAction::previous);
        row("up", Qt::Key_Up, StageKeyAction::previous);
        row("home", Qt::Key_Home, StageKeyAction::home);
        row("b", Qt::Key_B, StageKeyAction::blank);
        row("full stop", Qt::Key_Period, StageKeyAction::blank);
        row("escape", Qt::Key_Escape, StageKeyAction::escape);
        // Ctrl+Right gives none, leaving the key to other handlers, while the keypad modifier is
        // ignored so keypad Down still steps forward.
        row("ctrl+right is not ours", Qt::Key_Right, StageKeyAction::none, Qt::ControlModifier);
        row("keypad down", Qt::Key_Down, StageKeyAction::next, Qt::KeypadModifier);
    }
    void navigatorKeys() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, action);
        QCOMPARE(int(StageNavigator::keyAction(key, Qt::KeyboardModifiers(modifiers))), action);
    }

    void navigatorCountsTimeOnBranchesOnlyWhileRunning() {
        qint64 now = 1000;
        StageNavigator nav;
        // The clock lambda reads now by reference, so moving now forward is all it takes to
        // advance time.
        nav.setClock([&now] { return now; });
        nav.setRoute(TalkRoute::of(talkRouteMap()));
        // A fresh route has nothing current; the first next() lands on the first entry, r.
        QVERIFY(!nav.currentNodeId());
        QVERIFY(nav.next());
        QCOMPARE(nav.currentNodeId().value_or(""), QString("r"));
        QVERIFY(!nav.previous()); // no wrap at the start
        // Timing starts on r at 1000: 2 s on r, then 3 s on a, then 4 s on a1.
        nav.setRunning(true);
        now += 2000;
        nav.next(); // a
        now += 3000;
        nav.next(); // a1
        now += 4000;
        // a's branch counts time on a and on a1 below it: 3000 + 4000 = 7000.
        QCOMPARE(nav.branchMs(nav.route().indexOf("a")), qint64(7000));
        nav.setRunning(false);
        // Time while not running is not counted, so the total stays 2000 + 3000 + 4000.
        now += 60'000; // paused
        QCOMPARE(nav.totalMs(), qint64(9000));
        // branchSeconds is keyed by id and holds only branches that got time; r's 9 covers the
        // whole talk since every visited node lies under it.
        const QHash<QString, qint64> seconds = nav.branchSeconds();
        QCOMPARE(seconds.value("r"), qint64(9));
        QCOMPARE(seconds.value("a"), qint64(7));
        QVERIFY(!seconds.contains("b"));
        // Collapsed branch: c is shown open while c1 is current.
        nav.goToNode("c1");
        // The opened set is the current node and its ancestors, so c1 shows although c is
        // collapsed.
        QCOMPARE(nav.openedBranchIds(), (QSet<QString>{"r", "c", "c1"}));
        // The current node survives a new route that still holds it.
        nav.setRoute(TalkRoute::of(talkRouteMap()));
        QCOMPARE(nav.currentNodeId().value_or(""), QString("c1"));
        QVERIFY(nav.home());
        QCOMPARE(nav.currentIndex(), 0);
        // goTo takes a route index; the last one is where next() stops.
        nav.goTo(int(nav.route().size()) - 1);
        QVERIFY(!nav.next()); // no wrap at the end
        QVERIFY(!nav.nextNodeId());
        nav.resetTiming();
        QCOMPARE(nav.totalMs(), qint64(0));
    }
};

// GUI-less: nothing here draws or measures text.
QTEST_GUILESS_MAIN(TestTalkRoute)
#include "tst_talk_route.moc"
