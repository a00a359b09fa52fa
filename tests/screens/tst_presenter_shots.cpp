// Writes pictures of a talk on stage to the build's shots/ directory, in English and in French:
// the audience view inside a budgeted branch running over, and the presenter window beside it.
#include "screen_fixture.h"
#include "screens/stage_screen.h"
#include "services/store/rehearsal_store.h"
#include "support/talk_fixture.h"
#include "widgets/canvas/mind_map_canvas.h"
#include "widgets/stage/presenter_window.h"
#include "widgets/stage/stage_glide.h"
#include "widgets/stage/stage_timer.h"
#include "widgets/theme/app_theme.h"

#include <QDir>

class TestPresenterShots : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanupTestCase() { qApp->setStyleSheet(QString()); }

    void render_data() {
        QTest::addColumn<bool>("french");
        QTest::addColumn<bool>("dark");
        QTest::newRow("en light") << false << false;
        QTest::newRow("fr light") << true << false;
        QTest::newRow("en dark") << false << true;
        QTest::newRow("fr dark") << true << true;
    }
    void render() {
        QFETCH(bool, french);
        QFETCH(bool, dark);
        // The application's theme as the window sets it: palette and style sheet.
        const ColorScheme scheme = ColorScheme::fromSeed(ColorScheme::appSeed(), dark);
        AppTheme::apply(scheme);
        ScreenFixture f;
        f.context->setScheme(scheme);
        RehearsalStore store(f.dir.path());
        f.context->setRehearsals(&store);
        if (french)
            f.context->setL10n(f.l10nFr);
        ZarnMap map = talkRouteMap();
        f.loadWith({map});
        f.controller->openMap("talk");
        f.pages->push(new QWidget);
        auto* stage = new StageScreen(*f.context);
        stage->setFullScreenOnOpen(false);
        qint64 now = 0;
        stage->setClock([&now] { return now; });
        f.show(stage, {1280, 800});
        QTRY_VERIFY(store.isLoaded());
        // A first run-through, recorded.
        stage->timer()->toggle();
        for (int i = 0; i < 6; ++i) {
            now += 25'000;
            stage->goNext();
        }
        stage->recordRehearsal();
        stage->timer()->reset();
        QTRY_COMPARE(store.runs("talk").size(), 1);
        // The talk again, now over time in branch b.
        stage->goHome();
        stage->timer()->toggle();
        now += 20'000;
        stage->goToRouteIndex(stage->navigator().route().indexOf("b"));
        now += 150'000;
        stage->timer()->toggle();
        now += 400;
        stage->glide()->frame();
        stage->openPresenterView();
        QVERIFY(QTest::qWaitForWindowExposed(stage->presenterWindow()));
        const QString dir = QStringLiteral(ZARNMAP_BINARY_DIR "/shots");
        QDir().mkpath(dir);
        const QString suffix = QString(french ? "fr" : "en") + (dark ? "-dark" : "-light");
        QVERIFY(stage->grab().save(dir + "/presenter-audience-" + suffix + ".png"));
        QVERIFY(stage->presenterWindow()->grab().save(dir + "/presenter-window-" + suffix + ".png"));
        f.context->setRehearsals(nullptr);
    }
};

QTEST_MAIN(TestPresenterShots)
#include "tst_presenter_shots.moc"
