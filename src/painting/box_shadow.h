#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>

class QPainter;

// Soft shadows of rounded boxes. A blurred corner is rendered once per radius, blur and colour and
// kept; each shadow is then nine pieces of it, so a shadow costs a few image copies, not a blur.
namespace BoxShadow {

// The shadow of a box `rect` with corners of `radius`, moved by `offset`, blurred by `blur` (a blur
// radius: the shadow fades out over about that distance).
void paint(QPainter& painter, const QRectF& rect, double radius, const QColor& color, QPointF offset,
           double blur);

// The area the shadow may touch.
QRectF bounds(const QRectF& rect, QPointF offset, double blur);

} // namespace BoxShadow
