// Every text of the presenter window reads on its own background, in the stage's own look and in the
// application's light and dark themes: measured on the window as drawn, under the application's
// palette and style sheet.
#include "screen_fixture.h"
#include "screens/stage_screen.h"
#include "support/talk_fixture.h"
#include "widgets/canvas/mind_map_canvas.h"
#include "widgets/stage/presenter_window.h"
#include "widgets/stage/stage_budget_display.h"
#include "widgets/stage/stage_route_list.h"
#include "widgets/stage/stage_timer.h"
#include "widgets/theme/app_theme.h"

#include <QHash>
#include <QLabel>
#include <QTextBrowser>
#include <cmath>

namespace {

// Turns one 0–255 colour channel into linear light with the sRGB curve: 0 gives 0, 255 gives 1,
// and values up to 0.04045 take the straight-line part.
double channel(int value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The three weights add up to 1, so white has luminance 1 and black 0.
double luminance(const QColor& c) {
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// The order of the two colours does not matter. White on black gives 1.05 / 0.05 = 21, and two
// equal colours give 1.
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of a region's text on its background: the background is the commonest colour, the
// text the colour that stands out most from it (the core of a glyph, not its smoothed edge).
double textContrast(const QImage& image, const QRect& region, QString* colours) {
    // Alpha is forced to opaque so that colours differing only in alpha are counted together.
    QHash<QRgb, int> counts;
    const QRect r = region.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000u];
    QRgb background = 0;
    // Starting at -1 makes the first colour win the first comparison. An empty region leaves the
    // background at 0, black, and returns 1.
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most)
            most = it.value(), background = it.key();
    double best = 1;
    QRgb ink = background;
    // The ink is the colour that contrasts most with the background. Because best starts at 1, a
    // region of one colour returns 1 with the ink equal to the background.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double c = contrast(QColor(background), QColor(it.key()));
        if (c > best)
            best = c, ink = it.key();
    }
    *colours = QColor(ink).name() + " on " + QColor(background).name();
    return best;
}

} // namespace

class TestPresenterContrast : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Clears the application style sheet once all rows have run.
    void cleanupTestCase() { qApp->setStyleSheet(QString()); }

    // followsApp false keeps the stage's own look under a light or a dark application; true makes
    // the stage follow the application theme.
    void everyTextReadsOnItsBackground_data() {
        QTest::addColumn<bool>("darkApp");
        QTest::addColumn<bool>("followsApp");
        QTest::newRow("stage look, light application") << false << false;
        QTest::newRow("stage look, dark application") << true << false;
        QTest::newRow("light theme") << false << true;
        QTest::newRow("dark theme") << true << true;
    }
    void everyTextReadsOnItsBackground() {
        QFETCH(bool, darkApp);
        QFETCH(bool, followsApp);
        // The same scheme is applied to the application and to the fixture's context, so the
        // window is drawn under its palette.
        const ColorScheme scheme = ColorScheme::fromSeed(ColorScheme::appSeed(), darkApp);
        AppTheme::apply(scheme);
        ScreenFixture f;
        f.context->setScheme(scheme);
        ZarnMap map = talkRouteMap();
        f.loadWith({map});
        // finish waits for the setting change to complete and must report success.
        QVERIFY(f.finish(f.controller->setUseSystemThemeInStage(followsApp)));
        f.controller->openMap("talk");
        f.pages->push(new QWidget);
        auto* stage = new StageScreen(*f.context);
        // Not full screen, so the stage keeps the 1100x800 size the fixture shows it at.
        stage->setFullScreenOnOpen(false);
        f.show(stage, {1100, 800});
        stage->openPresenterView();
        PresenterWindow* presenter = stage->presenterWindow();
        QVERIFY(QTest::qWaitForWindowExposed(presenter));
        // On a node with notes and a budget, with the timer run.
        stage->goToRouteIndex(stage->navigator().route().indexOf("c"));
        stage->timer()->toggle();
        QCoreApplication::processEvents();
        // The notes must show "90 s" before the grab, so that the picture includes node c's notes.
        QVERIFY(presenter->notesView()->toPlainText().contains("90 s"));

        const QImage shot = presenter->grab().toImage();
        QList<QPair<QString, QRect>> regions;
        // Regions are rectangles in presenter coordinates on the single grabbed picture.
        for (QLabel* label : presenter->findChildren<QLabel*>()) {
            if (label->isVisible() && !label->text().isEmpty())
                regions.append({label->text(), QRect(label->mapTo(presenter, QPoint()), label->size())});
        }
        QWidget* notes = presenter->notesView()->viewport();
        regions.append({"notes", QRect(notes->mapTo(presenter, QPoint()), notes->size())});
        StageRouteList* route = presenter->routeList();
        // Route rows 0 and the current row are measured; when the current row is 0, the same row
        // is measured twice.
        for (int row : {0, route->currentRow()}) {
            const QRect rect = route->visualItemRect(route->item(row));
            regions.append({route->item(row)->text(),
                            QRect(route->viewport()->mapTo(presenter, rect.topLeft()), rect.size())});
        }
        // The labels, the notes and the two route rows have to give at least nine regions to
        // measure.
        QVERIFY(regions.size() >= 9);
        for (const auto& [name, rect] : regions) {
            QString colours;
            const double ratio = textContrast(shot, rect, &colours);
            // On failure the message names the region, the ink and background colours, and the
            // ratio to two decimals.
            QVERIFY2(ratio >= 4.5,
                     qPrintable(QString("%1: %2, %3:1").arg(name, colours).arg(ratio, 0, 'f', 2)));
        }
        stage->exitStage();
    }
};

QTEST_MAIN(TestPresenterContrast)
#include "tst_presenter_contrast.moc"
