#pragma once

class QWidget;

// Lets a theme change blend in: covers `window` with a picture of how it looks now, then fades
// that picture out over `durationMs` while the window redraws in the new colours underneath.
void fadeOutCurrentLook(QWidget* window, int durationMs = 200);
