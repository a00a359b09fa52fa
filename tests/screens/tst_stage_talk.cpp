#include "screen_fixture.h"
#include "screens/stage_screen.h"
#include "services/store/rehearsal_store.h"
#include "support/talk_fixture.h"
#include "widgets/canvas/canvas_view_transform.h"
#include "widgets/canvas/mind_map_canvas.h"
#include "widgets/stage/presenter_window.h"
#include "widgets/stage/stage_budget_display.h"
#include "widgets/stage/stage_glide.h"
#include "widgets/stage/stage_node_panel.h"
#include "widgets/stage/stage_timer.h"
#include "widgets/stage/stage_toolbar.h"

#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QToolButton>

namespace {

// The talk map opened on a stage with a clock the test moves, and rehearsal records in the
// fixture's documents folder.
struct TalkStage : ScreenFixture {
    StageScreen* stage = nullptr;
    qint64 now = 10'000;
    std::unique_ptr<RehearsalStore> store;

    explicit TalkStage(ZarnMap map = talkRouteMap()) {
        store = std::make_unique<RehearsalStore>(dir.path());
        context->setRehearsals(store.get());
        loadWith({map});
        controller->openMap(map.id());
        pages->push(new QWidget);
        stage = new StageScreen(*context);
        stage->setFullScreenOnOpen(false);
        stage->setClock([this] { return now; });
        show(stage, {1100, 800});
        QTRY_VERIFY(!stage->canvas()->nodeRectInViewport("r").isEmpty());
        QTRY_VERIFY(store->isLoaded());
    }
    ~TalkStage() { context->setRehearsals(nullptr); }

    void key(Qt::Key k) { pressKey(stage, k); }
    QString current() const { return stage->navigator().currentNodeId().value_or(QString()); }
    void finishGlide() {
        now += 400;
        stage->glide()->frame();
    }
    void runTimer(qint64 ms) {
        now += ms;
        stage->timer()->toggle();
        stage->timer()->toggle();
    }
};

void settle(RehearsalStore& store) {
    QFuture<void> done = store.settled();
    QTRY_VERIFY(done.isFinished());
    QCoreApplication::processEvents();
}

} // namespace

class TestStageTalk : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void clickerKeysWalkTheRouteThroughCollapsedBranchesAndFreeTrees() {
        TalkStage f;
        // The talk starts on its first node: the first key goes on to the second.
        QCOMPARE(f.current(), QString("r"));
        QCOMPARE(f.stage->selectedNodeId(), std::optional<QString>("r"));
        QStringList walked;
        const QList<Qt::Key> forward{Qt::Key_PageDown, Qt::Key_Right, Qt::Key_Down, Qt::Key_Space};
        for (int i = 0; i < 9; ++i) {
            f.key(forward[i % forward.size()]);
            walked << f.current();
            // Keys open the panel only for a node with more to show than the map: c has notes.
            QCOMPARE(f.stage->nodePanel()->isVisible(), f.current() == "c");
            if (f.current() == "c1") // the collapsed branch is shown while the talk is in it
                QVERIFY(!f.stage->canvas()->nodeRectInViewport("c1").isEmpty());
        }
        QCOMPARE(walked, (QStringList{"a", "a1", "a2", "b", "c", "c1", "f", "f1", "g"}));
        f.key(Qt::Key_PageDown); // the end stays the end
        QCOMPARE(f.current(), QString("g"));
        QVERIFY(f.stage->canvas()->nodeRectInViewport("c1").isEmpty()); // closed again
        f.key(Qt::Key_PageUp);
        f.key(Qt::Key_Left);
        f.key(Qt::Key_Up);
        QCOMPARE(f.current(), QString("c1"));
        f.key(Qt::Key_Home);
        QCOMPARE(f.current(), QString("r"));
        // A clicked node opens its panel, notes or not; closing it keeps the talk's place.
        f.stage->handleNodeSelected("a1");
        QVERIFY(f.stage->nodePanel()->isVisible());
        QTest::mouseClick(f.stage->nodePanel()->closeButton(), Qt::LeftButton);
        QVERIFY(!f.stage->nodePanel()->isVisible());
        f.key(Qt::Key_PageDown);
        QCOMPARE(f.current(), QString("a2"));
        f.key(Qt::Key_Home);
        // The keys work with a toolbar button focused too (Space would otherwise press it).
        f.stage->toolbar()->resetViewButton()->setFocus();
        QTest::keyClick(f.stage->toolbar()->resetViewButton(), Qt::Key_Space);
        QCOMPARE(f.current(), QString("a"));
        QCOMPARE(f.stage->resetViewCount(), 0);
        // The map itself is never changed by the stage.
        QVERIFY(f.controller->selectedMap()->findNode("c")->isCollapsed());
    }

    void theViewGlidesToCentreTheCurrentNodeAtAReadableSize() {
        TalkStage f;
        f.key(Qt::Key_PageDown); // a, without notes: no panel, centred on the whole stage
        QVERIFY(f.stage->glide()->isRunning());
        const CanvasViewMatrix before = f.stage->viewTransform()->matrix();
        f.now += 150;
        f.stage->glide()->frame();
        const CanvasViewMatrix halfway = f.stage->viewTransform()->matrix();
        QVERIFY(halfway != before);
        f.finishGlide();
        QVERIFY(!f.stage->glide()->isRunning());
        QVERIFY(!f.stage->nodePanel()->isVisible());
        const QPointF stageMiddle(f.stage->canvas()->width() / 2.0, f.stage->canvas()->height() / 2.0);
        QVERIFY((f.stage->canvas()->nodeRectInViewport("a").center() - stageMiddle).manhattanLength() < 2);
        QVERIFY(f.stage->viewTransform()->scale() >= 1.5);
        // Centred in the room the node panel (on the right of a wide stage) leaves: c has notes.
        f.stage->goToRouteIndex(f.stage->navigator().route().indexOf("c"));
        f.finishGlide();
        const QRectF rect = f.stage->canvas()->nodeRectInViewport("c");
        QVERIFY(f.stage->nodePanel()->isVisible());
        const QPointF middle(f.stage->nodePanel()->geometry().left() / 2.0,
                             f.stage->canvas()->height() / 2.0);
        QVERIFY2((rect.center() - middle).manhattanLength() < 2, "centred");
        QVERIFY(!rect.intersects(f.stage->nodePanel()->geometry()));
        QVERIFY(f.stage->viewTransform()->scale() >= 1.5);
        // A press on the canvas (a drag starting) stops a glide at once.
        f.key(Qt::Key_PageDown);
        QVERIFY(f.stage->glide()->isRunning());
        QTest::mousePress(f.stage->canvas(), Qt::LeftButton, {}, QPoint(5, 300));
        QVERIFY(!f.stage->glide()->isRunning());
        QTest::mouseRelease(f.stage->canvas(), Qt::LeftButton, {}, QPoint(5, 300));
    }

    void blankAndUnblankThenEscapeLeavesFullScreenThenTheStage() {
        TalkStage f;
        f.key(Qt::Key_B);
        QVERIFY(f.stage->blankOverlay()->isVisible());
        QCOMPARE(f.stage->blankOverlay()->geometry(), f.stage->canvas()->geometry());
        const QImage shot = f.stage->grab().toImage();
        QCOMPARE(shot.pixelColor(shot.width() / 2, shot.height() / 2), QColor(Qt::black));
        QCOMPARE(shot.pixelColor(40, 30), QColor(Qt::black)); // the toolbar too
        f.key(Qt::Key_Period);
        QVERIFY(!f.stage->blankOverlay()->isVisible());
        QSignalSpy closed(f.stage, &StageScreen::closed);
        f.window->showFullScreen();
        QTRY_VERIFY(f.window->isFullScreen());
        f.key(Qt::Key_Escape);
        QTRY_VERIFY(!f.window->isFullScreen());
        QCOMPARE(closed.size(), 0);
        f.key(Qt::Key_Escape);
        QCOMPARE(closed.size(), 1);
    }

    void budgetsShowUnderThenOverInADistinctColour() {
        TalkStage f; // b has (2 mn), c (90 s): the talk has 3:30
        StageBudgetDisplay* display = f.stage->toolbar()->budgetDisplay();
        f.stage->timer()->toggle();
        f.stage->goToRouteIndex(f.stage->navigator().route().indexOf("b"));
        f.now += 30'000;
        f.stage->timer()->toggle(); // paused: the displays follow the timer
        QVERIFY(display->isVisible());
        QCOMPARE(display->branchLabel()->text(), QString("Branch: 1:30 left"));
        QCOMPARE(display->talkLabel()->text(), QString("Talk: 3:00 left"));
        const QString underStyle = display->branchLabel()->styleSheet();
        f.stage->timer()->toggle();
        f.now += 100'000;
        f.stage->timer()->toggle();
        QCOMPARE(display->branchLabel()->text(), QString("Branch: 0:10 over"));
        QVERIFY(display->isBranchOver());
        QVERIFY(!display->isTalkOver());
        QVERIFY(display->branchLabel()->styleSheet() != underStyle);
        // Inside the left branch, its own budget applies.
        f.key(Qt::Key_PageDown);
        f.key(Qt::Key_PageDown); // c1, in c (90 s)
        QCOMPARE(display->branchLabel()->text(), QString("Branch: 1:30 left"));
        QVERIFY(display->branchLabel()->isVisible());
        // Into branches without a budget: a's children, a itself, the root, a free tree. The talk's
        // budget is not a branch's.
        f.stage->goToRouteIndex(f.stage->navigator().route().indexOf("b"));
        QVERIFY(display->branchLabel()->isVisible());
        for (const char* id : {"a2", "a1", "a", "r"}) {
            f.key(Qt::Key_PageUp);
            QCOMPARE(f.current(), QString(id));
            QVERIFY2(!display->branchLabel()->isVisible(), id);
            QVERIFY(display->talkLabel()->isVisible());
        }
        f.stage->goToRouteIndex(f.stage->navigator().route().indexOf("c"));
        f.key(Qt::Key_PageDown);
        f.key(Qt::Key_PageDown); // f, a free tree without budget
        QCOMPARE(f.current(), QString("f"));
        QVERIFY(!display->branchLabel()->isVisible());
        // A map without budgets shows none.
        TalkStage plain(MapBuilder("p", "Plain").root("r", "Root").child("x", "r", "X", 300, 0).build());
        plain.key(Qt::Key_PageDown);
        QVERIFY(!plain.stage->toolbar()->budgetDisplay()->isVisible());
    }

    void presenterWindowFollowsTheStageAndShowsRehearsalsAfterARestart() {
        TalkStage f;
        f.stage->openPresenterView();
        PresenterWindow* presenter = f.stage->presenterWindow();
        QVERIFY(presenter && presenter->isVisible());
        // The talk is on its first node from the start.
        QCOMPARE(presenter->currentLabel()->text(), QString("Opening"));
        QCOMPARE(presenter->nextLabel()->text(), QString("First"));
        // Named for screen readers with the value, not only the caption.
        QCOMPARE(presenter->currentLabel()->accessibleName(), QString("Now: Opening"));
        QCOMPARE(presenter->nextLabel()->accessibleName(), QString("Next: First"));
        QCOMPARE(presenter->elapsedLabel()->accessibleName(), QString("Elapsed: 00:00"));
        // Keys pressed in the presenter window walk the stage: both show the same node.
        QTest::keyClick(presenter, Qt::Key_PageDown);
        QCOMPARE(f.current(), QString("a"));
        QCOMPARE(presenter->currentLabel()->text(), QString("First"));
        QCOMPARE(presenter->nextLabel()->text(), QString("A one"));
        QCOMPARE(presenter->currentLabel()->accessibleName(), QString("Now: First"));
        QCOMPARE(presenter->routeList()->currentRow(), 1);
        QCOMPARE(presenter->routeList()->count(), 10);
        QVERIFY(presenter->routeList()->item(4)->text().contains("(2 min)"));
        QVERIFY(presenter->routeList()->item(5)->text().contains("(90 s)"));
        // Clicking a route row goes there on stage.
        const QRect row = presenter->routeList()->visualItemRect(presenter->routeList()->item(5));
        QTest::mouseClick(presenter->routeList()->viewport(), Qt::LeftButton, {}, row.center());
        QCOMPARE(f.current(), QString("c"));
        // The audience sees the map only: the notes and the budgets are the speaker's.
        QVERIFY(!f.stage->nodePanel()->isVisible());
        QVERIFY(!f.stage->toolbar()->budgetDisplay()->isVisible());
        QVERIFY(presenter->budgetDisplay()->isVisible());
        f.stage->handleNodeSelected("c");
        QVERIFY(!f.stage->nodePanel()->isVisible());
        QTest::keyClick(presenter, Qt::Key_B);
        QVERIFY(presenter->blankLabel()->isVisible());
        QVERIFY(f.stage->blankOverlay()->isVisible());
        QTest::keyClick(presenter, Qt::Key_B);

        // A run-through: 20 s on r, 40 s on a, then the timer is reset (the run is recorded).
        f.stage->goHome();
        f.stage->timer()->toggle();
        f.now += 20'000;
        f.stage->goNext();
        f.now += 40'000;
        QTest::mouseClick(f.stage->toolbar()->resetTimerButton(), Qt::LeftButton);
        QVERIFY(f.messages.contains("Rehearsal recorded."));
        settle(*f.store);
        QCOMPARE(f.store->runs("talk").size(), 1);
        QCOMPARE(f.store->runs("talk").first().branchSeconds.value("a"), qint64(40));
        QCOMPARE(f.store->runs("talk").first().totalSeconds, qint64(60));
        QTRY_VERIFY(presenter->routeList()->item(1)->text().contains("last 0:40 · best 0:40"));
        QCOMPARE(presenter->rehearsalLabel()->text(), QString("Whole talk: last 1:00 · best 1:00"));

        // A restart: a new store on the same folder finds the run; then it is discarded.
        RehearsalStore restarted(f.dir.path());
        QTRY_VERIFY(restarted.isLoaded());
        QCOMPARE(restarted.runs("talk"), f.store->runs("talk"));
        QVERIFY(presenter->discardButton()->isEnabled());
        QTest::mouseClick(presenter->discardButton(), Qt::LeftButton);
        settle(*f.store);
        QVERIFY(f.store->runs("talk").isEmpty());
        QCOMPARE(presenter->rehearsalLabel()->text(), QString("No rehearsal yet"));
        QVERIFY(!presenter->discardButton()->isEnabled());
        // A false start of a few seconds is not a rehearsal.
        f.stage->timer()->toggle();
        f.now += 3'000;
        const QPointer<PresenterWindow> window(presenter);
        f.stage->exitStage(); // closes the presenter window with the stage
        settle(*f.store);
        QVERIFY(f.store->runs("talk").isEmpty());
        QTRY_VERIFY(!window);
    }
};

QTEST_MAIN(TestStageTalk)
#include "tst_stage_talk.moc"
