#pragma once

#include <QColor>
#include <QIcon>

enum class StageIcon {
    exitFullScreen,
    play,
    pause,
    replay,
    textSize,
    centerFocus,
    openInNew,
    close,
    error,
    presenter,
    preflight
};

// The stage's glyphs, drawn on a 24-unit grid in one colour.
QIcon stageIcon(StageIcon kind, const QColor& color);
