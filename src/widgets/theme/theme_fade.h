#pragma once

#include "utils/monotonic_clock.h"

class QWidget;

// Lets a theme change blend in: covers `window` with a picture of how it looks now, then fades
// that picture out over `durationMs` of `clock` while the window redraws in the new colours
// underneath. Returns the cover (it deletes itself at the end), or null when there is nothing to cover.
QWidget* fadeOutCurrentLook(QWidget* window, const MonotonicClock& clock, int durationMs = 200);
