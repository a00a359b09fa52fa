/*
 * Converts colours between sRGB and CIE Lab/LCh so they can be chosen by hue, chroma and
 * perceptual lightness, and builds every role of a scheme from that. fromSeed measures the seed's
 * hue and chroma in Lab and sets up tonal palettes around that hue. It then asks each palette for
 * the role's tone through tone(), which shrinks the chroma until the colour fits in sRGB. blend
 * and contrast work on the resulting QColors, and contrast linearises channels with the same
 * toLinear used by the Lab conversion.
 */
#include "widgets/theme/color_scheme.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// D65 white point of sRGB.
constexpr double kWhiteX = 0.95047, kWhiteY = 1.0, kWhiteZ = 1.08883;

// sRGB transfer function from a gamma-encoded 0..1 channel to linear light; the straight segment
// below 0.04045 avoids the steep power curve near zero.
double toLinear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// Inverse of toLinear, with the break point moved to where the encoded curve's two segments meet.
double fromLinear(double channel) {
    return channel <= 0.0031308 ? channel * 12.92 : 1.055 * std::pow(channel, 1.0 / 2.4) - 0.055;
}

// CIE Lab companding of a white-relative XYZ component: cube root above e, a straight line below
// it so that very dark values keep a finite slope.
double labF(double t) {
    constexpr double e = 216.0 / 24389.0, k = 24389.0 / 27.0;
    return t > e ? std::cbrt(t) : (k * t + 16.0) / 116.0;
}

// Inverse of labF; the branch is chosen on the cube of f so it matches the one labF took.
double labFInverse(double f) {
    constexpr double e = 216.0 / 24389.0, k = 24389.0 / 27.0;
    const double cube = f * f * f;
    return cube > e ? cube : (116.0 * f - 16.0) / k;
}

struct Lab {
    double l, a, b;
};

// Gamma-decodes the channels, applies the sRGB-to-XYZ matrix, divides by the white point and
// compands to L*, a*, b*. Example: white gives XYZ close to the white point, so every f is about 1
// and the result is about {100, 0, 0}.
Lab labOf(const QColor& color) {
    const double r = toLinear(color.redF()), g = toLinear(color.greenF()), b = toLinear(color.blueF());
    const double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
    const double fx = labF(x / kWhiteX), fy = labF(y / kWhiteY), fz = labF(z / kWhiteZ);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

// Linear sRGB of a Lab colour; channels may fall outside 0..1 when it is out of gamut.
void linearRgbOf(const Lab& lab, double& r, double& g, double& b) {
    // Reverses labOf step by step; nothing is clamped, so inGamut can see how far a channel
    // overshoots.
    const double fy = (lab.l + 16.0) / 116.0;
    const double fx = fy + lab.a / 500.0, fz = fy - lab.b / 200.0;
    const double x = kWhiteX * labFInverse(fx), y = kWhiteY * labFInverse(fy), z = kWhiteZ * labFInverse(fz);
    r = 3.2404542 * x - 1.5371385 * y - 0.4985314 * z;
    g = -0.9692660 * x + 1.8760108 * y + 0.0415560 * z;
    b = 0.0556434 * x - 0.2040259 * y + 1.0572252 * z;
}

bool inGamut(const Lab& lab) {
    double r, g, b;
    linearRgbOf(lab, r, g, b);
    // The slack lets colours that land on the gamut edge only through rounding count as inside, so
    // exact black, white and the bisection's boundary pass.
    constexpr double slack = 1e-6;
    return r >= -slack && r <= 1 + slack && g >= -slack && g <= 1 + slack && b >= -slack && b <= 1 + slack;
}

// Polar to Cartesian in the a/b plane: chroma is the radius and the hue the angle, so hue 0 points
// along +a.
Lab labFromLch(double l, double chroma, double hueDegrees) {
    const double h = hueDegrees * std::numbers::pi / 180.0;
    return {l, chroma * std::cos(h), chroma * std::sin(h)};
}

// WCAG relative luminance: fixed weights applied to the linearised channels.
double relativeLuminance(const QColor& c) {
    return 0.2126 * toLinear(c.redF()) + 0.7152 * toLinear(c.greenF()) + 0.0722 * toLinear(c.blueF());
}

// One hue at one chroma; a role picks its tone from it.
struct TonalPalette {
    double hue;
    double chroma;
    // Calls tone() on every use, so a palette stores no colours.
    QColor operator()(double t) const { return ColorScheme::tone(hue, chroma, t); }
};

} // namespace

// Bisects for the largest chroma that stays in gamut at this hue and lightness. 24 halvings of
// 0..chroma leave the in-gamut bound `low` within chroma/2^24 of the edge, and `low` is what is
// kept. A chroma already inside is used unchanged, and a negative chroma becomes 0.
QColor ColorScheme::tone(double hueDegrees, double chroma, double toneValue) {
    const double l = std::clamp(toneValue, 0.0, 100.0);
    // Pure black and white have no hue to keep.
    double low = 0.0, high = std::max(0.0, chroma);
    if (l > 0.0 && l < 100.0 && !inGamut(labFromLch(l, high, hueDegrees))) {
        for (int i = 0; i < 24; ++i) {
            const double mid = (low + high) / 2.0;
            (inGamut(labFromLch(l, mid, hueDegrees)) ? low : high) = mid;
        }
        high = low;
    } else if (l <= 0.0 || l >= 100.0) {
        // At tone 0 or 100 only black or white exists, so the chroma is dropped instead of
        // searched.
        high = 0.0;
    }
    double r, g, b;
    linearRgbOf(labFromLch(l, high, hueDegrees), r, g, b);
    // The inner clamp keeps pow away from a slightly negative overshoot; the outer one catches
    // rounding past 1.
    auto channel = [](double linear) {
        return std::clamp(fromLinear(std::clamp(linear, 0.0, 1.0)), 0.0, 1.0);
    };
    return QColor::fromRgbF(float(channel(r)), float(channel(g)), float(channel(b)));
}

// Linear interpolation per channel in gamma-encoded sRGB; both inputs' alpha is ignored. Example:
// white over black at 0.5 gives each channel 0 + (1 − 0) × 0.5, a middle grey.
QColor ColorScheme::blend(const QColor& base, const QColor& color, double opacity) {
    const double a = std::clamp(opacity, 0.0, 1.0);
    auto mix = [a](double under, double over) { return float(under + (over - under) * a); };
    return QColor::fromRgbF(mix(base.redF(), color.redF()), mix(base.greenF(), color.greenF()),
                            mix(base.blueF(), color.blueF()));
}

double ColorScheme::contrast(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    // Adding 0.05 to both luminances keeps the ratio finite for black: black against white gives
    // 1.05 / 0.05 = 21, and equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

ColorScheme ColorScheme::fromSeed(const QColor& seed, bool dark) {
    // An invalid seed falls back to appSeed; rgb() drops the alpha, so a translucent seed is read
    // as opaque.
    const QColor opaque = seed.isValid() ? QColor(seed.rgb()) : appSeed();
    const Lab lab = labOf(opaque);
    // atan2 gives −180..180, and negative angles are moved into 0..360 so that fmod(hue + 60, 360)
    // below stays in range.
    double hue = std::atan2(lab.b, lab.a) * 180.0 / std::numbers::pi;
    if (hue < 0)
        hue += 360.0;
    // The seed's chroma is its distance from the grey axis in the a/b plane.
    const double seedChroma = std::hypot(lab.a, lab.b);

    // A grey seed still gets a faint tint so that accents stand out from surfaces.
    const TonalPalette p{hue, std::max(seedChroma, 36.0)};
    const TonalPalette s{hue, 16.0};
    const TonalPalette t{std::fmod(hue + 60.0, 360.0), 24.0};
    const TonalPalette n{hue, 4.0};
    const TonalPalette nv{hue, 8.0};
    // The error palette takes nothing from the seed, so errors look the same in every scheme.
    const TonalPalette e{33.0, 80.0};

    ColorScheme c;
    c.dark = dark;
    // Tones of each role: {light, dark}.
    auto pick = [dark](const TonalPalette& palette, double light, double darkTone) {
        return palette(dark ? darkTone : light);
    };
    // Accents sit at tone 40 with text at 100 in light and 80 with 20 in dark, a gap of 60 in
    // both. Containers and their text keep a gap of 80 in light (90/10) and 60 in dark (30/90).
    c.primary = pick(p, 40, 80), c.onPrimary = pick(p, 100, 20);
    c.primaryContainer = pick(p, 90, 30), c.onPrimaryContainer = pick(p, 10, 90);
    c.secondary = pick(s, 40, 80), c.onSecondary = pick(s, 100, 20);
    c.secondaryContainer = pick(s, 90, 30), c.onSecondaryContainer = pick(s, 10, 90);
    c.tertiary = pick(t, 40, 80), c.onTertiary = pick(t, 100, 20);
    c.tertiaryContainer = pick(t, 90, 30), c.onTertiaryContainer = pick(t, 10, 90);
    c.error = pick(e, 40, 80), c.onError = pick(e, 100, 20);
    c.errorContainer = pick(e, 90, 30), c.onErrorContainer = pick(e, 10, 90);
    // In dark mode surface and surfaceDim share tone 6 and the containers rise 4, 10, 12, 17, 22.
    // In light mode they fall from 100 to 90.
    c.surface = pick(n, 98, 6), c.onSurface = pick(n, 10, 90);
    // background and surface are the same colour in both modes.
    c.background = c.surface, c.onBackground = c.onSurface;
    c.surfaceVariant = pick(nv, 90, 30), c.onSurfaceVariant = pick(nv, 30, 80);
    c.surfaceDim = pick(n, 87, 6), c.surfaceBright = pick(n, 98, 24);
    c.surfaceContainerLowest = pick(n, 100, 4), c.surfaceContainerLow = pick(n, 96, 10);
    c.surfaceContainer = pick(n, 94, 12), c.surfaceContainerHigh = pick(n, 92, 17);
    c.surfaceContainerHighest = pick(n, 90, 22);
    // Tree edges are drawn in the outline variant at 62 % opacity over the lowest container (the
    // canvas); these tones keep them, and every divider drawn with it, at 3:1 or more there.
    c.outline = pick(nv, 50, 60), c.outlineVariant = pick(nv, 32, 62);
    c.inverseSurface = pick(n, 20, 90), c.onInverseSurface = pick(n, 95, 20);
    // Takes the other mode's primary tone (80 in light, 40 in dark) for accents shown on
    // inverseSurface.
    c.inversePrimary = pick(p, 80, 40);
    // shadow and scrim are black whatever the seed or mode.
    c.shadow = QColor(0, 0, 0);
    c.scrim = QColor(0, 0, 0);
    return c;
}
