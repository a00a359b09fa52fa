#pragma once

#include "widgets/icons/icon_set.h"

class QPainter;

// Draws `glyph` in `color` on a painter already antialiased and scaled to the 24-unit grid.
void drawGlyph(QPainter& painter, Glyph glyph, const QColor& color);
