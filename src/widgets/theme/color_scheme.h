#pragma once

#include <QColor>

// The colour roles of a tonal scheme generated from one seed colour, light or dark. Screens and
// the canvas take every colour from here, so a theme switch is one new value.
struct ColorScheme {
    bool dark = false;
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor background, onBackground;
    QColor surface, onSurface, surfaceVariant, onSurfaceVariant;
    QColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh,
        surfaceContainerHighest;
    QColor outline, outlineVariant;
    QColor inverseSurface, onInverseSurface, inversePrimary;
    QColor shadow, scrim;

    static ColorScheme fromSeed(const QColor& seed, bool dark);
    // The program's own seed (#3F6F8F) and the stage's (#8FC7DD).
    static QColor appSeed() { return QColor(0x3F, 0x6F, 0x8F); }
    static QColor stageSeed() { return QColor(0x8F, 0xC7, 0xDD); }
};
