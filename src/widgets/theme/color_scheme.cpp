#include "widgets/theme/color_scheme.h"

#include <cmath>

namespace {

// A tone of the seed's hue at the given chroma (0..1 of the seed's saturation) and tone (0..100).
QColor tone(const QColor& seed, double chroma, double toneValue) {
    const double hue = seed.hslHueF() < 0 ? 0.0 : seed.hslHueF();
    const double saturation = qBound(0.0, seed.hslSaturationF() * chroma, 1.0);
    return QColor::fromHslF(hue, saturation, qBound(0.0, toneValue / 100.0, 1.0));
}

QColor shifted(const QColor& seed, double hueShiftDegrees) {
    const double hue = seed.hslHueF() < 0 ? 0.0 : seed.hslHueF();
    double shiftedHue = hue + hueShiftDegrees / 360.0;
    shiftedHue -= std::floor(shiftedHue);
    return QColor::fromHslF(shiftedHue, seed.hslSaturationF(), seed.lightnessF());
}

} // namespace

ColorScheme ColorScheme::fromSeed(const QColor& seed, bool dark) {
    const QColor secondarySeed = seed;
    const QColor tertiarySeed = shifted(seed, 60);
    const QColor errorSeed(0xB3, 0x26, 0x1E);
    auto p = [&](double t) { return tone(seed, 1.0, t); };
    auto s = [&](double t) { return tone(secondarySeed, 0.35, t); };
    auto t3 = [&](double t) { return tone(tertiarySeed, 0.6, t); };
    auto e = [&](double t) { return tone(errorSeed, 1.0, t); };
    auto n = [&](double t) { return tone(seed, 0.08, t); };
    auto nv = [&](double t) { return tone(seed, 0.16, t); };

    ColorScheme c;
    c.dark = dark;
    if (!dark) {
        c.primary = p(40), c.onPrimary = p(100), c.primaryContainer = p(90), c.onPrimaryContainer = p(10);
        c.secondary = s(40), c.onSecondary = s(100), c.secondaryContainer = s(90), c.onSecondaryContainer = s(10);
        c.tertiary = t3(40), c.onTertiary = t3(100), c.tertiaryContainer = t3(90), c.onTertiaryContainer = t3(10);
        c.error = e(40), c.onError = e(100), c.errorContainer = e(90), c.onErrorContainer = e(10);
        c.background = n(98), c.onBackground = n(10);
        c.surface = n(98), c.onSurface = n(10), c.surfaceVariant = nv(90), c.onSurfaceVariant = nv(30);
        c.surfaceContainerLowest = n(100), c.surfaceContainerLow = n(96), c.surfaceContainer = n(94);
        c.surfaceContainerHigh = n(92), c.surfaceContainerHighest = n(90);
        c.outline = nv(50), c.outlineVariant = nv(80);
        c.inverseSurface = n(20), c.onInverseSurface = n(95), c.inversePrimary = p(80);
    } else {
        c.primary = p(80), c.onPrimary = p(20), c.primaryContainer = p(30), c.onPrimaryContainer = p(90);
        c.secondary = s(80), c.onSecondary = s(20), c.secondaryContainer = s(30), c.onSecondaryContainer = s(90);
        c.tertiary = t3(80), c.onTertiary = t3(20), c.tertiaryContainer = t3(30), c.onTertiaryContainer = t3(90);
        c.error = e(80), c.onError = e(20), c.errorContainer = e(30), c.onErrorContainer = e(90);
        c.background = n(6), c.onBackground = n(90);
        c.surface = n(6), c.onSurface = n(90), c.surfaceVariant = nv(30), c.onSurfaceVariant = nv(80);
        c.surfaceContainerLowest = n(4), c.surfaceContainerLow = n(10), c.surfaceContainer = n(12);
        c.surfaceContainerHigh = n(17), c.surfaceContainerHighest = n(22);
        c.outline = nv(60), c.outlineVariant = nv(30);
        c.inverseSurface = n(90), c.onInverseSurface = n(20), c.inversePrimary = p(40);
    }
    c.shadow = QColor(0, 0, 0);
    c.scrim = QColor(0, 0, 0);
    return c;
}
