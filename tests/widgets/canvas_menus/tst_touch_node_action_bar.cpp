/*
 * Tests the touch action bar shown over the canvas for a chosen node, and the node colour sheet.
 * CanvasCommands, aimed at a node, sets the bar's buttons; a clicked button acts on the canvas,
 * and the bar's texts follow the canvas language. Other tests check where the bar is placed, and
 * how it slides and fades, using a ManualClock so animation frames are applied at exact times. The
 * colour sheet opens as a child of a window, reports the chosen swatch index through a callback,
 * and goes away when closed.
 */
#include "l10n/app_localizations.h"
#include "support/manual_clock.h"
#include "support/map_builder.h"
#include "widgets/canvas/mind_map_canvas.h"
#include "widgets/canvas_menus/canvas_commands.h"
#include "widgets/canvas_menus/canvas_menu_actions.h"
#include "widgets/canvas_menus/node_color_sheet.h"
#include "widgets/canvas_menus/touch_node_action_bar.h"

#include <QAbstractButton>
#include <QAction>
#include <QGraphicsOpacityEffect>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <memory>

namespace {

const ColorScheme& scheme() {
    // One dark scheme is built from the app seed and shared by every test.
    static const ColorScheme dark = ColorScheme::fromSeed(ColorScheme::appSeed(), true);
    return dark;
}

QStringList tooltips(const TouchNodeActionBar& bar) {
    QStringList texts;
    for (const QToolButton* button : bar.buttons())
        texts << button->toolTip() + (button->isEnabled() ? QString() : QStringLiteral(" (off)"));
    return texts;
}

} // namespace

class TestTouchNodeActionBar : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void buttonsInOrder() {
        MindMapCanvas canvas;
        canvas.resize(900, 600);
        CanvasInputs inputs;
        inputs.map = MapBuilder("m").root("r").child("a", "r", "Alpha", 300, 0).build();
        inputs.visibleNodes = inputs.map.nodes();
        inputs.visibleEdges = inputs.map.edges();
        canvas.setInputs(inputs);
        // Only editing and arrows have a listener.
        QObject::connect(&canvas, &MindMapCanvas::updateNodeText, &canvas, [] {});
        QObject::connect(&canvas, &MindMapCanvas::addReferenceEdge, &canvas, [] {});
        CanvasCommands& commands = *canvas.menus()->commands();
        commands.aimAtNode("a", true);
        const AppLocalizationsEn en;
        const AppLocalizationsFr fr;
        TouchNodeActionBar bar(en, scheme(), &canvas);
        bar.setCommands(&commands);
        // Eight buttons come in a fixed order: index 3 is the image button, 5 is add parent, and
        // the last one makes an arrow.
        QCOMPARE(tooltips(bar),
                 QStringList({"Edit node", "Notes (off)", "Node link (off)", "Node image (off)",
                              "Add child (off)", "Add parent (off)", "Link another node to this one (off)",
                              "Create an arrow to another node"}));
        for (const QToolButton* button : bar.buttons())
            QCOMPARE(button->accessibleName(), button->toolTip());
        QCOMPARE(bar.overflowButton()->accessibleName(), QStringLiteral("Map actions"));

        bar.placeWithin(canvas.rect());
        bar.setRevealed(true, false);
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        // Raising the bar puts it above the canvas's other children, so the clicks land on its
        // buttons.
        bar.raise();
        // The arrow button starts a reference link from a.
        QTest::mouseClick(bar.buttons().last(), Qt::LeftButton);
        QCOMPARE(canvas.pendingLinkMode(), std::optional(PendingLinkMode::reference));
        // Link mode is cleared before the edit button is tried.
        canvas.cancelPendingLink();
        QTest::mouseClick(bar.buttons().first(), Qt::LeftButton);
        QCOMPARE(canvas.editingNodeId(), std::optional<QString>("a"));

        // The buttons follow their commands: another node, another language.
        inputs.map = MapBuilder("m")
                         .root("r")
                         .node({.id = "a", .imageData = QByteArray("AAAA"), .parentId = QStringLiteral("r")})
                         .build();
        inputs.visibleNodes = inputs.map.nodes();
        canvas.setInputs(inputs);
        canvas.setLocalizations(&fr);
        bar.setTexts(fr, scheme());
        // The commands are aimed again to refresh the buttons after the new inputs and language.
        commands.aimAtNode("a", true);
        QCOMPARE(bar.buttons()[3]->toolTip(), QStringLiteral("Remplacer l'image"));
        QCOMPARE(bar.buttons()[3]->accessibleName(), QStringLiteral("Remplacer l'image"));
        QCOMPARE(bar.overflowButton()->toolTip(), QStringLiteral("Actions du plan"));
        // Giving onAddParent a listener and aiming again enables the add parent button at index 5.
        QObject::connect(&canvas, &MindMapCanvas::onAddParent, &canvas, [] {});
        commands.aimAtNode("a", true);
        QVERIFY(bar.buttons()[5]->isEnabled());
        // This drops the canvas's pointer to fr, a local destroyed before the canvas.
        canvas.setLocalizations(nullptr);
    }

    void placement_data() {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QMargins>("insets");
        QTest::addColumn<int>("panelWidth");
        // A wide canvas caps the panel at 720, while a narrow one gives 400 minus 10 on each side,
        // 380. A keyboard inset leaves the width unchanged.
        QTest::newRow("wide canvas") << QRect(0, 0, 1400, 800) << QMargins() << 720;
        QTest::newRow("narrow canvas") << QRect(0, 0, 400, 800) << QMargins() << 380;
        QTest::newRow("keyboard inset") << QRect(0, 0, 400, 800) << QMargins(0, 0, 0, 300) << 380;
    }

    void placement() {
        QFETCH(QRect, area);
        QFETCH(QMargins, insets);
        QFETCH(int, panelWidth);
        QWidget canvas;
        canvas.resize(area.size());
        const AppLocalizationsEn en;
        TouchNodeActionBar bar(en, scheme(), &canvas);
        bar.placeWithin(area, insets);
        bar.setRevealed(true, false);
        // The widget's geometry includes a 10 px margin on every side around the visible panel.
        const QRect panel = bar.geometry().marginsRemoved(QMargins(10, 10, 10, 10));
        QCOMPARE(panel.width(), panelWidth);
        QCOMPARE(panel.center().x(), area.center().x());
        // The bottom gap of 10 is measured above the inset, so a 300 px keyboard lifts the panel
        // by 300.
        QCOMPARE(area.bottom() - insets.bottom() - panel.bottom(), 10);
    }

    // Shown, the bar slides up into its place and fades in; hidden, it slides below its place, fades
    // out and takes no input.
    void hidingFadesAndSlidesAway() {
        QWidget canvas;
        canvas.resize(800, 600);
        const AppLocalizationsEn en;
        TouchNodeActionBar bar(en, scheme(), &canvas);
        ManualClock clock;
        bar.setClock(clock.source());
        bar.placeWithin(canvas.rect());
        canvas.show();
        auto advance = [&](int ms) {
            clock.advance(ms);
            bar.applyAnimationFrames();
        };
        auto opacity = [&] { return qobject_cast<QGraphicsOpacityEffect*>(bar.graphicsEffect())->opacity(); };
        // The panel height is the widget height minus the shadow margin above and below.
        const int panel = bar.height() - 2 * TouchNodeActionBar::shadowMargin;
        // At rest the panel's bottom sits edgeGap above the canvas bottom. The widget's top is one
        // shadow margin above the panel.
        const int resting = 600 - TouchNodeActionBar::edgeGap - panel - TouchNodeActionBar::shadowMargin;
        // Hidden, the bar sits 1.15 panel heights below its resting place.
        const double away = 1.15 * panel;
        QVERIFY(!bar.isVisible());

        bar.setRevealed(true);
        QVERIFY(bar.isVisible());
        // Revealing starts from the hidden offset.
        QCOMPARE(bar.y() - resting, qRound(away));
        // Half of the 180 ms slide covers 7/8 of the way; the 140 ms fade eases out too.
        advance(90);
        // The remaining eighth matches a cubic ease-out, where 1 - (1 - 0.5)^3 = 7/8. The fade
        // matches a quadratic ease-out, where at 90 of 140 ms 1 - (50/140)^2 is the value.
        QCOMPARE(bar.y() - resting, qRound(away / 8));
        QCOMPARE(opacity(), 1 - std::pow(50.0 / 140, 2));
        advance(90);
        // At 180 ms both the slide and the fade are complete.
        QCOMPARE(bar.y(), resting);
        QCOMPARE(opacity(), 1.0);

        bar.setRevealed(false);
        // While hiding, the bar stops taking mouse input at once, before it has faded.
        QVERIFY(bar.testAttribute(Qt::WA_TransparentForMouseEvents));
        // The fade out lasts 140 ms: the bar is still visible at 139 ms and hidden at 140 ms.
        advance(139);
        QVERIFY(bar.isVisible());
        advance(1); // the fade's end hides it
        QVERIFY(!bar.isVisible());
        advance(40);
        // 140 + 40 = 180 ms ends the slide, so the bar is back at the hidden offset.
        QCOMPARE(bar.y() - resting, qRound(away));
    }

    void colorSheetChoosesAnIndex() {
        QWidget window;
        window.resize(500, 400);
        window.show();
        // The sheet opens with index 2 as the current colour, and each run picks a different
        // swatch.
        for (const int chosen : {0, 4}) {
            std::optional<int> result;
            // The guard object is passed as the context for the callback.
            auto guard = std::make_unique<QObject>();
            openNodeColorSheet(2, AppLocalizationsFr(), scheme(), &window, guard.get(),
                               [&](int i) { result = i; });
            auto* sheet = window.findChild<NodeColorSheet*>();
            QVERIFY(sheet);
            QVERIFY(QTest::qWaitForWindowExposed(sheet));
            // There are six swatches, named in French in palette order.
            QCOMPARE(sheet->swatches().size(), 6);
            const QStringList names{"Bleu", "Vert", "Jaune", "Violet", "Rouge", "Turquoise"};
            QCOMPARE(sheet->swatches()[chosen]->accessibleName(), names[chosen]);
            // The sheet spans the full 500 px window width.
            QCOMPARE(sheet->width(), 500);
            QTest::mouseClick(sheet->swatches()[chosen], Qt::LeftButton);
            QCOMPARE(result, std::optional(chosen));
            // The sheet goes away after a choice, possibly later in the event loop, hence
            // QTRY_VERIFY.
            QTRY_VERIFY(!window.findChild<NodeColorSheet*>());
        }
    }

    void closingTheColorSheetChoosesNothing() {
        QWidget window;
        window.resize(500, 400);
        window.show();
        bool called = false;
        // There is no current colour and no guard object this time.
        openNodeColorSheet(std::nullopt, AppLocalizationsEn(), scheme(), &window, nullptr,
                           [&](int) { called = true; });
        auto* sheet = window.findChild<NodeColorSheet*>();
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        // Escape closes the sheet without calling the callback.
        QTest::keyClick(sheet, Qt::Key_Escape);
        QTRY_VERIFY(!window.findChild<NodeColorSheet*>());
        QVERIFY(!called);
    }
};

QTEST_MAIN(TestTouchNodeActionBar)
#include "tst_touch_node_action_bar.moc"
