/*
 * Checks the stage screen: its presentation timer, font-scale slider, node panel, link opening,
 * full screen and exit, view fitting, zoom button, theming and accessible names. StageFixture
 * shows a StageScreen over a map "m" titled "Talk" with nodes r, a, b and c. It records opened
 * URLs and messages, and can make URL opening fail. Timers get a clock lambda over a local
 * counter, so elapsed time is stepped exactly rather than waited for. Each test builds its own
 * fixture, so no state carries over between tests.
 */
#include "stage_fixture.h"

#include "widgets/canvas/canvas_view_transform.h"
#include "widgets/empty_state.h"
#include "widgets/stage/stage_link.h"
#include "widgets/stage/stage_node_panel.h"
#include "widgets/stage/stage_timer.h"
#include "widgets/stage/stage_toolbar.h"
#include "widgets/zoom_level_button.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QToolButton>
#include <QWheelEvent>
#include <stdexcept>

class TestStageScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The display wraps every 100 minutes. For example, 100·60 + 75 = 6075 s, and 6075 mod 6000 =
    // 75 s shows as 01:15.
    void timerFormatsMinutesAndSecondsWrappingAfter99_59_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "00:00";
        QTest::newRow("seconds") << qint64(59) << "00:59";
        QTest::newRow("a minute") << qint64(61) << "01:01";
        QTest::newRow("last") << qint64(99 * 60 + 59) << "99:59";
        QTest::newRow("wrapped") << qint64(100 * 60) << "00:00";
        QTest::newRow("wrapped on") << qint64(100 * 60 + 75) << "01:15";
    }
    void timerFormatsMinutesAndSecondsWrappingAfter99_59() {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(StageTimer::format(seconds), text);
    }

    // The clock lambda returns milliseconds, and the timer shows whole elapsed seconds since its
    // start.
    void timerCountsWholeSecondsFromTheStartInstant() {
        qint64 now = 50'000;
        StageTimer timer;
        timer.setClock([&now] { return now; });
        timer.toggle();
        now += 3'600;
        QCOMPARE(timer.text(), QString("00:03"));
        // Paused at 3.6 s: the shown 3 s are kept, the started second is dropped.
        timer.toggle();
        QVERIFY(!timer.isRunning());
        now += 60'000;
        QCOMPARE(timer.text(), QString("00:03"));
        timer.toggle();
        now += 999;
        QCOMPARE(timer.text(), QString("00:03"));
        now += 1;
        QCOMPARE(timer.text(), QString("00:04"));
        // Computed from the start, so an hour of missed ticks is still exact.
        now += 3'600'000;
        // 3 banked seconds, plus 1 s, plus 3600 s after resuming, give 3604.
        QCOMPARE(timer.elapsedSeconds(), qint64(3604));
        timer.reset();
        QVERIFY(!timer.isRunning());
        QCOMPARE(timer.text(), QString("00:00"));
        // After reset the timer is stopped, so later clock steps leave it at zero.
        now += 5'000;
        QCOMPARE(timer.text(), QString("00:00"));
    }

    void timerButtonsDriveTheCapsule() {
        StageFixture f;
        qint64 now = 0;
        f.stage->timer()->setClock([&now] { return now; });
        StageToolbar* bar = f.stage->toolbar();
        QCOMPARE(bar->timerButton()->toolTip(), QString("Start"));
        QTest::mouseClick(bar->timerButton(), Qt::LeftButton);
        QVERIFY(f.stage->timer()->isRunning());
        QCOMPARE(bar->timerButton()->toolTip(), QString("Pause"));
        // 125.4 s since the start at 0 shows as 02:05, and the tooltip returns to Start once
        // paused.
        now = 125'400;
        QTest::mouseClick(bar->timerButton(), Qt::LeftButton);
        QCOMPARE(bar->timeLabel()->text(), QString("02:05"));
        QCOMPARE(bar->timerButton()->toolTip(), QString("Start"));
        QTest::mouseClick(bar->resetTimerButton(), Qt::LeftButton);
        QCOMPARE(bar->timeLabel()->text(), QString("00:00"));
        // The real ticker redraws while running.
        f.stage->timer()->setClock({});
        StageTimer real;
        QSignalSpy ticks(&real, &StageTimer::changed);
        real.toggle();
        QTRY_VERIFY_WITH_TIMEOUT(real.elapsedSeconds() >= 1 && ticks.size() >= 2, 3000);
    }

    // Slider steps run from 0 to kScaleSteps (13) at 0.05 each from 0.8, so step 4 is 1.0 and step
    // 7 is 0.8 + 0.35 = 1.15.
    void sliderSpansTheScalesAndFeedsTheCanvas_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("label");
        QTest::newRow("smallest") << 0 << 0.8 << "80 %";
        QTest::newRow("normal") << 4 << 1.0 << "100 %";
        QTest::newRow("step") << 7 << 1.15 << "115 %";
        QTest::newRow("largest") << 13 << 1.45 << "145 %";
    }
    void sliderSpansTheScalesAndFeedsTheCanvas() {
        QFETCH(int, step);
        QFETCH(double, scale);
        QFETCH(QString, label);
        StageFixture f;
        QSlider* slider = f.stage->toolbar()->scaleSlider();
        QCOMPARE(slider->minimum(), 0);
        QCOMPARE(slider->maximum(), StageToolbar::kScaleSteps);
        QCOMPARE(slider->value(), 4); // opens at 1.0
        // A node is selected first so the panel exists to show the new font size.
        f.clickNode("a");
        slider->setValue(step);
        QVERIFY(qFuzzyCompare(f.stage->fontScale(), scale));
        QVERIFY(qFuzzyCompare(f.stage->canvas()->inputs().stageFontScale, scale));
        QCOMPARE(StageToolbar::scaleLabel(f.stage->fontScale()), label);
        // The panel text grows with it.
        QVERIFY(f.stage->nodePanel()->textLabel()->text().contains(
            QString("font-size:%1px").arg(qRound(24 * scale))));
    }

    void panelSitsRightFrom900PixelsAndBelowUnder() {
        StageFixture f({900, 700});
        f.clickNode("a");
        StageNodePanel* panel = f.stage->nodePanel();
        QVERIFY(panel->isVisible());
        // At 900 px or wider the card docks right: a 16 px margin, 520 px wide, from y 88 down to
        // 16 px above the bottom. That gives x = 364 and a height of 596.
        QCOMPARE(panel->geometry(), QRect(900 - 16 - 520, 88, 520, 700 - 88 - 16));
        // One pixel narrower, it spans the width less two 16 px margins, ends 16 px above the
        // bottom, and is at most 38 % of the height (266 px).
        f.resize({899, 700});
        const QRect below = panel->geometry();
        QCOMPARE(below.left(), 16);
        QCOMPARE(below.width(), 899 - 32);
        QCOMPARE(below.bottom() + 1, 700 - 16);
        QVERIFY(below.height() > 100 && below.height() <= int(700 * 0.38));
        // A short node gives a card only as tall as its content.
        f.clickNode("c");
        QVERIFY(panel->geometry().height() < below.height());
        QCOMPARE(panel->geometry().bottom() + 1, 700 - 16);
    }

    void clickingANodeShowsItsTextNotesAndLink() {
        StageFixture f;
        // The editor's selection and the map are captured so the test can show that stage clicks
        // leave both alone.
        const std::optional<QString> editorSelection = f.controller->selectedNodeId();
        const ZarnMap before = *f.controller->selectedMap();
        f.clickNode("a");
        StageNodePanel* panel = f.stage->nodePanel();
        QCOMPARE(f.stage->selectedNodeId(), std::optional<QString>("a"));
        QCOMPARE(f.stage->canvas()->inputs().selectedNodeId, std::optional<QString>("a"));
        QVERIFY(panel->isVisible());
        QVERIFY(panel->textLabel()->text().contains("Alpha: the argument in full"));
        QVERIFY(panel->notesLabel()->text().contains("Remember the demo.<br>Then the numbers.</div>"));
        QVERIFY(panel->notesLabel()->isVisibleTo(panel));
        QVERIFY(panel->openLinkButton()->isVisibleTo(panel));
        QCOMPARE(panel->openLinkButton()->text(), QString("Open link"));
        // The link opens only on the button, because auto-open is off in the fixture.
        QVERIFY(f.opened.isEmpty()); // auto-open is off
        QTest::mouseClick(panel->openLinkButton(), Qt::LeftButton);
        QCOMPARE(f.opened, QList<QUrl>{QUrl("https://example.org/slides")});

        // Blank link and notes count as none.
        f.clickNode("b");
        QVERIFY(panel->isVisible());
        QVERIFY(!panel->openLinkButton()->isVisibleTo(panel));
        QVERIFY(!panel->showsNotes());
        QVERIFY(!panel->notesLabel()->isVisibleTo(panel));

        // The cross and a tap on the empty canvas both close it.
        QTest::mouseClick(panel->closeButton(), Qt::LeftButton);
        QVERIFY(!panel->isVisible());
        QCOMPARE(f.stage->selectedNodeId(), std::nullopt);
        f.clickNode("c");
        QVERIFY(panel->isVisible());
        // This point is clicked as empty canvas. The close is checked with QTRY because it may
        // follow the click later.
        QTest::mouseClick(f.stage->canvas(), Qt::LeftButton, {}, QPoint(20, 780));
        QTRY_VERIFY(!panel->isVisible());

        // The editor's selection and the map are left alone.
        QCOMPARE(f.controller->selectedNodeId(), editorSelection);
        QCOMPARE(f.controller->selectedMap()->updatedAt(), before.updatedAt());
        // The stage selection works on its own state: no edit, no new timestamp, nothing to undo.
        QVERIFY(!f.controller->canUndo());
    }

    // A bare host or host with a path gets https. An explicit scheme is kept. Text with spaces, or
    // nothing, gives no URL.
    void linksAreNormalised_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("address");
        QTest::newRow("bare host") << "example.org"
                                   << "https://example.org";
        QTest::newRow("host and path") << "www.example.org/talk?id=3"
                                       << "https://www.example.org/talk?id=3";
        QTest::newRow("web") << "http://example.org/a"
                             << "http://example.org/a";
        QTest::newRow("mail") << "mailto:talks@example.org"
                              << "mailto:talks@example.org";
        QTest::newRow("file") << "file:///home/me/talk.pdf"
                              << "file:///home/me/talk.pdf";
        QTest::newRow("spaces") << "not a link"
                                << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void linksAreNormalised() {
        QFETCH(QString, link);
        QFETCH(QString, address);
        const std::optional<QUrl> url = normalizeStageLink(link);
        QCOMPARE(url ? url->toString() : QString(), address);
    }

    // Every failure path ends in the same message: the opener returning false, text with no
    // address, and the opener throwing.
    void aLinkThatCannotBeOpenedSaysSo() {
        StageFixture f;
        const QString failed = "Unable to open the node link.";
        f.stage->openNodeLink("example.org");
        QVERIFY(f.messages.isEmpty());
        f.openSucceeds = false;
        f.stage->openNodeLink("example.org");
        QCOMPARE(f.messages, QStringList{failed});
        // No address at all: the desktop is not even asked.
        const qsizetype asked = f.opened.size();
        // Text with no address is not passed to the opener, yet it still adds the failure message.
        f.stage->openNodeLink("two words");
        QCOMPARE(f.opened.size(), asked);
        QCOMPARE(f.messages.size(), 2);
        // The exception from the opener is caught inside openNodeLink and becomes the same
        // message.
        f.stage->setUrlOpener([](const QUrl&) -> bool { throw std::runtime_error("no handler"); });
        f.stage->openNodeLink("example.org");
        QCOMPARE(f.messages, QStringList({failed, failed, failed}));
    }

    void autoOpenFollowsTheSetting() {
        StageFixture f;
        QVERIFY(f.finish(f.controller->setAutoOpenNodeLinks(true)));
        f.clickNode("a");
        QCOMPARE(f.opened, QList<QUrl>{QUrl("https://example.org/slides")});
        QVERIFY(f.stage->nodePanel()->isVisible());
        // Node b's link and notes are blank, so auto-open skips it, while c's mail link is opened.
        f.clickNode("b"); // only blanks: nothing opened
        f.clickNode("c");
        QCOMPARE(f.opened,
                 QList<QUrl>({QUrl("https://example.org/slides"), QUrl("mailto:talks@example.org")}));
    }

    void escapeLeavesFullScreenThenTheStage() {
        // The fixture's second argument opens the stage full screen. F11 toggles full screen.
        // Escape leaves full screen first and only a second Escape closes the stage.
        StageFixture f({1100, 800}, true);
        QWidget* window = f.stage->window();
        QTRY_VERIFY(window->isFullScreen());
        QSignalSpy closed(f.stage, &StageScreen::closed);
        ScreenFixture::pressKey(window, Qt::Key_F11);
        QTRY_VERIFY(!window->isFullScreen());
        ScreenFixture::pressKey(window, Qt::Key_F11);
        QTRY_VERIFY(window->isFullScreen());
        ScreenFixture::pressKey(window, Qt::Key_Escape);
        QTRY_VERIFY(!window->isFullScreen());
        QCOMPARE(f.pages->top(), f.stage);
        QCOMPARE(closed.size(), 0);
        ScreenFixture::pressKey(window, Qt::Key_Escape);
        QCOMPARE(closed.size(), 1);
        QVERIFY(f.pages->top() != f.stage);
    }

    void exitStopsTheTimerAndRestoresTheWindow() {
        StageFixture f({1100, 800}, true);
        QWidget* window = f.stage->window();
        QTRY_VERIFY(window->isFullScreen());
        // The QPointer turns null once the stage is deleted, which the exit handles after its
        // click returns.
        QPointer<StageScreen> stage = f.stage;
        QTest::mouseClick(stage->toolbar()->timerButton(), Qt::LeftButton);
        QVERIFY(stage->timer()->isRunning());
        QTest::mouseClick(stage->toolbar()->exitButton(), Qt::LeftButton);
        QTRY_VERIFY(!window->isFullScreen());
        QVERIFY(f.pages->top() != stage);
        QTRY_VERIFY(stage.isNull());
    }

    void resetViewBumpsTheCanvasCounter() {
        StageFixture f;
        CanvasViewTransform* view = f.stage->viewTransform();
        QCOMPARE(f.stage->canvas()->inputs().transformationController.data(), view);
        const CanvasViewMatrix fitted = view->matrix();
        view->setMatrix(CanvasViewMatrix{.scale = 2.0, .translation = QPointF(500, 300)});
        QTest::mouseClick(f.stage->toolbar()->resetViewButton(), Qt::LeftButton);
        // The reset click bumps the canvas's reset counter. The fitted matrix is then restored
        // asynchronously.
        QCOMPARE(f.stage->canvas()->inputs().resetViewSignal, 1);
        QTRY_COMPARE(view->matrix(), fitted);
        // A new size (the stage going full screen) fits an untouched fit again, so it stays centred...
        MindMapCanvas* canvas = f.stage->canvas();
        f.resize({1300, 760});
        QTRY_COMPARE(canvas->size(), QSize(1300, 760));
        // An untouched fit is recomputed from the new canvas size and content bounds.
        QCOMPARE(view->matrix(),
                 CanvasGeometry::resetView(canvas->size(), canvas->scene().contentBounds(true)));
        // ...but never a view the presenter moved.
        const CanvasViewMatrix moved{0.7, QPointF(20, 30)};
        view->setMatrix(moved);
        f.resize({1100, 800});
        QTRY_COMPARE(canvas->size(), QSize(1100, 800));
        QCOMPARE(view->matrix(), moved);
    }

    void zoomLevelShowsThePercentageAndGoesTo100AroundTheCurrentNode() {
        StageFixture f;
        ZoomLevelButton* zoom = f.stage->toolbar()->zoomButton();
        CanvasViewTransform* view = f.stage->viewTransform();
        // The hint is kept to show that the width does not change between short and long
        // percentages.
        const QSize width = zoom->sizeHint();
        // A huge map's fit lies far below the zoom limit.
        view->setMatrix({0.004, QPointF(500, 400)});
        QCOMPARE(zoom->text(), QString("0.4 %"));
        QCOMPARE(zoom->accessibleName(), QString("Zoom: 0.4 %"));
        // A wheel step towards zooming out never enlarges it.
        const QPointF at(400, 300);
        // A negative vertical delta is a zoom-out step, and at this tiny scale it must not raise
        // the scale to a zoom floor.
        QWheelEvent out(at, f.stage->canvas()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(f.stage->canvas(), &out);
        QVERIFY2(view->scale() <= 0.004, qPrintable(QString::number(view->scale())));
        // One click: 100 % around the current node, the root as the talk starts.
        QTest::mouseClick(zoom, Qt::LeftButton);
        QCOMPARE(view->scale(), 1.0);
        QCOMPARE(zoom->text(), QString("100 %"));
        const QPointF middle(f.stage->canvas()->width() / 2.0, f.stage->canvas()->height() / 2.0);
        // At 100 % the view centres the current node, which is the root r before any navigation.
        // The test allows under 2 px of rounding.
        QVERIFY((f.centreOf("r") - middle).manhattanLength() < 2);
        QCOMPARE(zoom->sizeHint(), width); // the toolbar never shifts
        f.context->setL10n(f.l10nFr);
        view->setMatrix({0.025, QPointF(500, 400)});
        // French formats with a decimal comma and a space before the colon.
        QCOMPARE(zoom->text(), QString("2,5 %"));
        QCOMPARE(zoom->accessibleName(), QString("Zoom : 2,5 %"));
    }

    void titleLookAndMissingMap() {
        StageFixture f;
        QCOMPARE(f.window->windowTitle(), QString("ZarnMap - Stage - Talk"));
        // Forced dark look from the stage colour, on the stage's own background.
        const ColorScheme stageScheme = ColorScheme::fromSeed(ColorScheme::stageSeed(), true);
        QCOMPARE(f.stage->colorScheme().primary, stageScheme.primary);
        QCOMPARE(f.stage->canvas()->colorScheme().surface, stageScheme.surface);
        QVERIFY(f.stage->canvas()->inputs().readOnly && f.stage->canvas()->inputs().stageMode);
        QVERIFY(!f.stage->canvas()->inputs().showCanvasGrid);
        QVERIFY(f.finish(f.controller->setUseSystemThemeInStage(true)));
        QCOMPARE(f.stage->colorScheme().primary, f.context->scheme().primary);
        QVERIFY(f.stage->canvas()->inputs().useSystemThemeInStage);

        f.context->setL10n(f.l10nFr);
        QCOMPARE(f.window->windowTitle(), QString("ZarnMap - Estrade - Talk"));
        QCOMPARE(f.stage->toolbar()->exitButton()->text(), QString("Quitter"));

        // Deleting the open map leaves the stage on its not-found state, with a matching title.
        QVERIFY(f.finish(f.controller->deleteMap("m")));
        QVERIFY(!f.stage->isShowingMap());
        QCOMPARE(f.window->windowTitle(), QString("ZarnMap - Plan introuvable"));
        QCOMPARE(f.stage->notFound()->message(), QString("Quittez le mode estrade et rouvrez le plan."));
    }

    void everyControlHasAnAccessibleName() {
        StageFixture f;
        f.clickNode("a");
        const QList<QWidget*> controls = f.stage->findChildren<QWidget*>();
        int checked = 0;
        for (QWidget* control : controls) {
            // Only buttons and sliders are checked here. Value labels are compared by their exact
            // names below.
            if (!qobject_cast<QAbstractButton*>(control) && !qobject_cast<QSlider*>(control))
                continue;
            ++checked;
            QVERIFY2(!control->accessibleName().isEmpty(), control->metaObject()->className());
        }
        // The lower bound stops a lookup that finds no controls from passing vacuously.
        QVERIFY(checked >= 7);
        // Value labels are named with their value: a reader hears "Presentation timer: 00:00".
        QCOMPARE(f.stage->toolbar()->timeLabel()->accessibleName(), QString("Presentation timer: 00:00"));
        QCOMPARE(f.stage->nodePanel()->textLabel()->accessibleName(),
                 QString("Node text: Alpha: the argument in full"));
        // The line break in the notes becomes a space in the accessible name.
        QCOMPARE(f.stage->nodePanel()->notesLabel()->accessibleName(),
                 QString("Notes: Remember the demo. Then the numbers."));
    }
};

QTEST_MAIN(TestStageScreen)
#include "tst_stage_screen.moc"
