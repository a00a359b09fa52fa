#pragma once

#include <QColor>

// The colour roles of a tonal scheme generated from one seed colour, light or dark. Screens and
// the canvas take every colour from here, so a theme switch is one new value.
//
// Each role is a tone (CIE L*, 0 black to 100 white) of one of five palettes sharing the seed's
// hue: primary (the seed's own chroma), secondary (muted), tertiary (hue turned by 60 degrees),
// neutral and neutral variant (nearly grey), plus a red error palette. Because tones are perceptual
// lightness, every "on" role keeps a readable contrast against its background whatever the seed.
struct ColorScheme {
    bool dark = false;
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor background, onBackground;
    QColor surface, onSurface, surfaceVariant, onSurfaceVariant;
    QColor surfaceDim, surfaceBright;
    QColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh,
        surfaceContainerHighest;
    QColor outline, outlineVariant;
    QColor inverseSurface, onInverseSurface, inversePrimary;
    QColor shadow, scrim;

    static ColorScheme fromSeed(const QColor& seed, bool dark);
    // The program's own seed (#3F6F8F) and the stage's (#8FC7DD).
    static QColor appSeed() { return QColor(0x3F, 0x6F, 0x8F); }
    static QColor stageSeed() { return QColor(0x8F, 0xC7, 0xDD); }

    // The colour of the given hue (degrees in CIE LCh) and tone, with the chroma reduced as far as
    // needed to stay inside sRGB.
    static QColor tone(double hueDegrees, double chroma, double toneValue);
    // `color` laid over `base` at `opacity`, as an opaque colour (hover and pressed state layers).
    static QColor blend(const QColor& base, const QColor& color, double opacity);
    // WCAG contrast ratio of two colours, 1 to 21.
    static double contrast(const QColor& a, const QColor& b);
};
