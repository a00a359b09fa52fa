#pragma once

#include <QColor>
#include <QIcon>
#include <functional>

class QPainter;

// Draws one line icon on a 24 x 24 grid in the colour given.
using LineIconDrawing = std::function<void(QPainter& painter, const QColor& color)>;

// An icon drawn afresh at whatever size and device pixel ratio is asked, so it stays crisp; the disabled
// icon is the same drawing at 38 % of the colour's opacity. The painter comes antialiased, scaled to
// the grid, with no brush.
QIcon lineIcon(LineIconDrawing draw, const QColor& color);
