// Writes pictures of the stage to the build's shots/ directory, for looking at it without running
// the program: the node panel at the right and across the bottom, in the forced dark look and in
// the application's light theme; each picture shows the clicked node and its panel.
#include "stage_fixture.h"
#include "support/manual_clock.h"
#include "support/shot_checks.h"
#include "widgets/canvas/mind_map_canvas.h"
#include "widgets/stage/stage_glide.h"
#include "widgets/stage/stage_node_panel.h"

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
        ManualClock clock;
        f.stage->setClock(clock.source());
        // The view settles: the glide's and the canvas's last frames.
        auto settle = [&] {
            clock.advance(60'000);
            f.stage->glide()->frame();
            f.stage->canvas()->applyAnimationFrames();
        };
        f.stage->timer()->toggle();
        clock.set(754'000);
        f.stage->setFontScale(scale);
        f.stage->resetView();
        settle();
        f.clickNode("a");
        settle();
        const QString dir = QStringLiteral(ZARNMAP_BINARY_DIR "/shots");
        QVERIFY(QDir().mkpath(dir));
        const QString file = dir + QStringLiteral("/stage-%1.png").arg(QTest::currentDataTag());
        f.stage->toolbar()->setTimer(f.stage->timer()->text(), true);
        const QImage shot = f.window->grab().toImage();
        QVERIFY(shot.save(file));

        // The root is drawn where the canvas says, over the stage's plain background, and the clicked
        // node's panel is open and drawn in the picture.
        MindMapCanvas* canvas = f.stage->canvas();
        const QPoint canvasAt = canvas->mapTo(f.window.get(), QPoint(0, 0));
        const QRect root = canvas->nodeRectInViewport("r").toAlignedRect().translated(canvasAt);
        QVERIFY(shot.rect().contains(root));
        const QColor background = commonColour(shot, QRect(canvasAt + QPoint(0, 60), QSize(24, 24)));
        QVERIFY2(shareUnlike(shot, root.adjusted(3, 3, -3, -3), background) > 0.5, qPrintable(file));
        QWidget* panel = f.stage->nodePanel();
        QVERIFY(panel->isVisible());
        const QRect panelArea(panel->mapTo(f.window.get(), QPoint(0, 0)), panel->size());
        QVERIFY(shot.rect().contains(panelArea.center()));
        QVERIFY2(shareUnlike(shot, panelArea, background) > 0.5, qPrintable(file));
    }
};

QTEST_MAIN(TestStageShots)
#include "tst_stage_shots.moc"
