// Writes pictures of the stage to the build's shots/ directory, for looking at it without running
// the program: the node panel at the right and across the bottom, in the forced dark look and in
// the application's light theme.
#include "stage_fixture.h"

#include "widgets/stage/stage_timer.h"
#include "widgets/stage/stage_toolbar.h"

#include <QDir>

class TestStageShots : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void render_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("systemTheme");
        QTest::addColumn<double>("scale");
        QTest::newRow("panel-right") << QSize(1280, 800) << false << 1.0;
        QTest::newRow("panel-below") << QSize(760, 900) << false << 1.0;
        QTest::newRow("enlarged") << QSize(1280, 800) << false << 1.3;
        QTest::newRow("system-light") << QSize(1280, 800) << true << 1.0;
    }
    void render() {
        QFETCH(QSize, size);
        QFETCH(bool, systemTheme);
        QFETCH(double, scale);
        StageFixture f(size);
        if (systemTheme)
            QVERIFY(f.finish(f.controller->setUseSystemThemeInStage(true)));
        qint64 now = 0;
        f.stage->timer()->setClock([&now] { return now; });
        f.stage->timer()->toggle();
        now = 754'000;
        f.stage->setFontScale(scale);
        f.stage->resetView();
        QTest::qWait(400); // the view settles
        f.clickNode("a");
        QTest::qWait(50);
        const QString dir = QStringLiteral(ZARNMAP_BINARY_DIR "/shots");
        QVERIFY(QDir().mkpath(dir));
        const QString file = dir + QStringLiteral("/stage-%1.png").arg(QTest::currentDataTag());
        f.stage->toolbar()->setTimer(f.stage->timer()->text(), true);
        QVERIFY(f.window->grab().save(file));
    }
};

QTEST_MAIN(TestStageShots)
#include "tst_stage_shots.moc"
