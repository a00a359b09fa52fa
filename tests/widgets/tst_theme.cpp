/*
 * Checks the colour theme: ColorScheme::fromSeed must give readable contrast between paired
 * colours, ordered surface steps and accents near the seed's hue; AppTheme turns a scheme into a
 * palette and a style sheet; fadeOutCurrentLook covers a window with a fading picture driven by a
 * manual clock; and SystemAppearance's parsers map portal values, GTK theme names, override text
 * and palettes to a dark preference.
 */
#include "support/manual_clock.h"
#include "widgets/motion/clocked_animation.h"
#include "widgets/theme/app_theme.h"
#include "widgets/theme/color_scheme.h"
#include "widgets/theme/system_appearance.h"
#include "widgets/theme/theme_fade.h"

#include <QDBusVariant>
#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QTest>
#include <QWidget>

class TstTheme : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readablePairs_data();
    void readablePairs();
    void surfacesStepInOrder();
    void edgesStandOutOnTheCanvas();
    void accentsFollowTheSeed();
    void paletteAndStyleSheetUseTheScheme();
    void changeFadesOutThePreviousLook();
    void portalValues_data();
    void portalValues();
    void fallbacks();
};

namespace {

// One contrast requirement: the colour drawn on top, the one behind it, both as pointers to
// ColorScheme members so one table serves every scheme, and the lowest ratio allowed.
struct Pair {
    const char* name;
    QColor ColorScheme::*content;
    QColor ColorScheme::*background;
    double minimum;
};

// Content on its own background needs 4.5:1, body text on the plain surface 7:1, and outlines 3:1;
// onSurface, onSurfaceVariant and outline are also checked against the highest container, the far
// end of the container steps.
const Pair kPairs[] = {
    {"primary", &ColorScheme::onPrimary, &ColorScheme::primary, 4.5},
    {"primaryContainer", &ColorScheme::onPrimaryContainer, &ColorScheme::primaryContainer, 4.5},
    {"secondary", &ColorScheme::onSecondary, &ColorScheme::secondary, 4.5},
    {"secondaryContainer", &ColorScheme::onSecondaryContainer, &ColorScheme::secondaryContainer, 4.5},
    {"tertiary", &ColorScheme::onTertiary, &ColorScheme::tertiary, 4.5},
    {"tertiaryContainer", &ColorScheme::onTertiaryContainer, &ColorScheme::tertiaryContainer, 4.5},
    {"error", &ColorScheme::onError, &ColorScheme::error, 4.5},
    {"errorContainer", &ColorScheme::onErrorContainer, &ColorScheme::errorContainer, 4.5},
    {"surface", &ColorScheme::onSurface, &ColorScheme::surface, 7.0},
    {"surfaceHighest", &ColorScheme::onSurface, &ColorScheme::surfaceContainerHighest, 4.5},
    {"variantOnSurface", &ColorScheme::onSurfaceVariant, &ColorScheme::surface, 4.5},
    {"variantOnHighest", &ColorScheme::onSurfaceVariant, &ColorScheme::surfaceContainerHighest, 4.5},
    {"primaryOnSurface", &ColorScheme::primary, &ColorScheme::surface, 4.5},
    {"inverse", &ColorScheme::onInverseSurface, &ColorScheme::inverseSurface, 4.5},
    // Field borders and focus rings need 3:1 against what they sit on.
    {"outline", &ColorScheme::outline, &ColorScheme::surface, 3.0},
    {"outlineOnHighest", &ColorScheme::outline, &ColorScheme::surfaceContainerHighest, 3.0},
};

} // namespace

void TstTheme::readablePairs_data() {
    QTest::addColumn<QColor>("seed");
    QTest::addColumn<bool>("dark");
    // Besides the app's own seeds, yellow, pure red, grey and black cover a very light hue, a
    // saturated one and two with no hue at all; each gives a light and a dark row, twelve in all.
    const QList<std::pair<const char*, QColor>> seeds = {
        {"app", ColorScheme::appSeed()},      {"stage", ColorScheme::stageSeed()},
        {"yellow", QColor(0xFF, 0xEB, 0x3B)}, {"red", QColor(0xFF, 0, 0)},
        {"grey", QColor(0x80, 0x80, 0x80)},   {"black", QColor(0, 0, 0)}};
    for (const auto& [name, seed] : seeds) {
        QTest::addRow("%s light", name) << seed << false;
        QTest::addRow("%s dark", name) << seed << true;
    }
}

void TstTheme::readablePairs() {
    QFETCH(QColor, seed);
    QFETCH(bool, dark);
    const ColorScheme scheme = ColorScheme::fromSeed(seed, dark);
    QCOMPARE(scheme.dark, dark);
    // Every pair is checked and the first one below its minimum fails the row, naming the pair and
    // its ratio to two decimals.
    for (const Pair& pair : kPairs) {
        const double ratio = ColorScheme::contrast(scheme.*pair.content, scheme.*pair.background);
        if (ratio < pair.minimum)
            QFAIL(qPrintable(QStringLiteral("%1: contrast %2 below %3")
                                 .arg(QLatin1String(pair.name))
                                 .arg(ratio, 0, 'f', 2)
                                 .arg(pair.minimum)));
    }
}

void TstTheme::surfacesStepInOrder() {
    for (bool dark : {false, true}) {
        const ColorScheme s = ColorScheme::fromSeed(ColorScheme::appSeed(), dark);
        const QList<QColor> steps = {s.surfaceContainerLowest, s.surfaceContainerLow, s.surfaceContainer,
                                     s.surfaceContainerHigh, s.surfaceContainerHighest};
        // Light: containers darken as they rise; dark: they lighten.
        for (int i = 1; i < steps.size(); ++i) {
            // Lightness must change strictly at each step; the failure message gives the index of
            // the step that broke the order.
            const double before = steps[i - 1].lightnessF(), after = steps[i].lightnessF();
            QVERIFY2(dark ? after > before : after < before, qPrintable(QString::number(i)));
        }
        // The plain surface is light in light mode and dark in dark mode, and the inverse surface
        // the opposite, split at lightness 0.5.
        QCOMPARE(s.surface.lightnessF() < 0.5, dark);
        QCOMPARE(s.inverseSurface.lightnessF() < 0.5, !dark);
    }
}

void TstTheme::edgesStandOutOnTheCanvas() {
    // Tree edges and arrowheads: the outline variant at 62 % over the canvas (the lowest container),
    // as the edge painting draws them; check boxes and field borders against the surface.
    for (bool dark : {false, true}) {
        const ColorScheme s = ColorScheme::fromSeed(ColorScheme::appSeed(), dark);
        const QColor canvas = s.surfaceContainerLowest;
        const QColor edge = ColorScheme::blend(canvas, s.outlineVariant, 0.62);
        QVERIFY2(ColorScheme::contrast(edge, canvas) >= 3.0,
                 qPrintable(QString::number(ColorScheme::contrast(edge, canvas))));
        QVERIFY(ColorScheme::contrast(s.onSurfaceVariant, s.surfaceContainerLow) >= 3.0);
        // The check box indicator border in the style sheet must use onSurfaceVariant, whose 3:1
        // contrast against the low container is checked just above.
        const QString sheet = AppTheme::styleSheet(s);
        QVERIFY(sheet.contains(
            QStringLiteral("QCheckBox::indicator { width: 16px; height: 16px; border: 2px solid ") +
            s.onSurfaceVariant.name()));
    }
}

void TstTheme::accentsFollowTheSeed() {
    const QColor seed = ColorScheme::appSeed();
    const ColorScheme light = ColorScheme::fromSeed(seed, false);
    const ColorScheme dark = ColorScheme::fromSeed(seed, true);
    // Hue distance around the colour wheel: hues 350 and 10 give |350 − 10| = 340, and min(340,
    // 20) = 20.
    auto hueGap = [](const QColor& a, const QColor& b) {
        const int gap = std::abs(a.hslHue() - b.hslHue());
        return std::min(gap, 360 - gap);
    };
    // Same hue family as the seed; tertiary turned away from it.
    QVERIFY(hueGap(light.primary, seed) <= 12);
    QVERIFY(hueGap(dark.primary, seed) <= 12);
    QVERIFY(hueGap(light.tertiary, seed) >= 25);
    // Secondary is the quieter accent.
    QVERIFY(light.secondary.hslSaturationF() < light.primary.hslSaturationF());
    // Neutral surfaces are nearly grey but carry the tint.
    auto spread = [](const QColor& c) {
        return std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()});
    };
    QVERIFY(spread(light.surface) <= 12);
    QVERIFY(spread(dark.surface) <= 12);
    QVERIFY(light.surface != QColor(Qt::white));
    // The same seed gives the same scheme (no hidden state).
    QCOMPARE(ColorScheme::fromSeed(seed, true).primary, dark.primary);
}

void TstTheme::paletteAndStyleSheetUseTheScheme() {
    for (bool dark : {false, true}) {
        const ColorScheme s = ColorScheme::fromSeed(ColorScheme::appSeed(), dark);
        const QPalette palette = AppTheme::palette(s);
        QCOMPARE(palette.color(QPalette::Window), s.surface);
        QCOMPARE(palette.color(QPalette::Active, QPalette::Highlight), s.primary);
        QCOMPARE(palette.color(QPalette::ToolTipBase), s.inverseSurface);
        // Plain text on the base colour needs the same 7:1 as onSurface on surface.
        QVERIFY(ColorScheme::contrast(palette.color(QPalette::Text), palette.color(QPalette::Base)) >= 7.0);
        // Disabled text is dimmer than enabled text but still there.
        const double disabled =
            ColorScheme::contrast(palette.color(QPalette::Disabled, QPalette::Text), s.surface);
        QVERIFY(disabled > 1.5);
        QVERIFY(disabled < ColorScheme::contrast(palette.color(QPalette::Text), s.surface));

        const QString sheet = AppTheme::styleSheet(s);
        QVERIFY2(!sheet.contains(QLatin1Char('@')), "every colour name is replaced");
        // QColor::name() gives the #rrggbb form, so these checks find the scheme's actual colours
        // in the sheet text.
        QVERIFY(sheet.contains(s.primary.name()));
        QVERIFY(sheet.contains(s.inverseSurface.name()));
    }
}

// A picture of the window as it looked covers it and fades out over 200 ms, then goes away.
void TstTheme::changeFadesOutThePreviousLook() {
    QWidget window;
    ManualClock clock;
    QVERIFY(!fadeOutCurrentLook(&window, clock.source())); // nothing shown, nothing to cover
    window.resize(300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // QPointer turns null once the cover is deleted, which the last check relies on.
    QPointer<QWidget> cover = fadeOutCurrentLook(&window, clock.source());
    QVERIFY(cover);
    // The cover spans the whole window and lets mouse events pass through while it fades.
    QCOMPARE(cover->geometry(), window.rect());
    QVERIFY(cover->testAttribute(Qt::WA_TransparentForMouseEvents));
    auto* opacity = qobject_cast<QGraphicsOpacityEffect*>(cover->graphicsEffect());
    auto* animation = cover->findChild<ClockedAnimation*>();
    QVERIFY(opacity && animation);
    QCOMPARE(opacity->opacity(), 1.0);
    clock.advance(50); // a quarter of the way, easing in: 1/8 gone
    // frame() samples the manual clock; over 200 ms the values fit 2·t² for the first half: t =
    // 0.25 gives 0.125 gone (opacity 0.875), t = 0.5 gives 0.5.
    animation->frame();
    QCOMPARE(opacity->opacity(), 0.875);
    clock.advance(50);
    animation->frame();
    QCOMPARE(opacity->opacity(), 0.5);
    clock.advance(100);
    animation->frame();
    // At 200 ms the fade is done and the cover awaits deferred deletion; delivering those events
    // lets the QPointer see it gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!cover);
}

void TstTheme::portalValues_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("expected"); // -1 no preference, 0 light, 1 dark
    QTest::newRow("dark") << QVariant::fromValue(1u) << 1;
    QTest::newRow("light") << QVariant::fromValue(2u) << 0;
    QTest::newRow("no preference") << QVariant::fromValue(0u) << -1;
    QTest::newRow("unknown number") << QVariant::fromValue(7u) << -1;
    // A value may arrive wrapped in QDBusVariant once (ReadOne) or twice (Read); both unwrap to
    // the number, while the text "1" and an empty QVariant give no preference.
    QTest::newRow("ReadOne wraps once") << QVariant::fromValue(QDBusVariant(QVariant::fromValue(1u))) << 1;
    QTest::newRow("Read wraps twice")
        << QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(2u))))) << 0;
    QTest::newRow("text") << QVariant(QStringLiteral("1")) << -1;
    QTest::newRow("nothing") << QVariant() << -1;
}

void TstTheme::portalValues() {
    QFETCH(QVariant, value);
    QFETCH(int, expected);
    const std::optional<bool> dark = SystemAppearance::darkFromPortalValue(value);
    // The optional is folded to -1, 0 or 1 so it compares with the expected column.
    QCOMPARE(dark ? int(*dark) : -1, expected);
}

void TstTheme::fallbacks() {
    // A GTK theme name ending in ":dark" means dark, a plain name light, and an empty name gives
    // no answer.
    QCOMPARE(SystemAppearance::darkFromGtkTheme(QStringLiteral("Adwaita:dark")), std::optional<bool>(true));
    QCOMPARE(SystemAppearance::darkFromGtkTheme(QStringLiteral("Adwaita")), std::optional<bool>(false));
    QCOMPARE(SystemAppearance::darkFromGtkTheme(QString()), std::nullopt);
    // Override text is trimmed and case-insensitive: " Dark " counts as dark, while an unknown
    // word such as "blue" gives no answer.
    QCOMPARE(SystemAppearance::darkFromOverride(QStringLiteral(" Dark ")), std::optional<bool>(true));
    QCOMPARE(SystemAppearance::darkFromOverride(QStringLiteral("light")), std::optional<bool>(false));
    QCOMPARE(SystemAppearance::darkFromOverride(QStringLiteral("blue")), std::nullopt);

    // A dark window with light text counts as dark: window 0x20 grey with text 0xEE is dark, and
    // window 0xF0 with text 0x10 is light.
    QPalette night;
    night.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    night.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
    QVERIFY(SystemAppearance::darkFromPalette(night));
    QPalette day;
    day.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    day.setColor(QPalette::WindowText, QColor(0x10, 0x10, 0x10));
    QVERIFY(!SystemAppearance::darkFromPalette(day));
}

QTEST_MAIN(TstTheme)
#include "tst_theme.moc"
