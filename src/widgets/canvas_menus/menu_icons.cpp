/*
 * Turns each MenuIcon value into a QIcon by passing lineIcon a painter callback. The callback sets
 * a round-capped, round-joined pen 1.8 units wide in the given ink, then strokes that value's
 * shapes on a 24 by 24 grid. drawIcon only issues shape calls and relies on the pen already being
 * set by menuIcon. Only the three-dot icon sets a brush of its own.
 */
#include "widgets/canvas_menus/menu_icons.h"

#include "widgets/line_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Draws on a 24 x 24 grid.
void drawIcon(QPainter& p, MenuIcon icon) {
    // There is no default case, so a MenuIcon value without a case here draws nothing and gives a
    // blank icon.
    switch (icon) {
    case MenuIcon::addBox:
        p.drawRoundedRect(QRectF(4, 4, 16, 16), 2, 2);
        p.drawLine(QPointF(12, 8), QPointF(12, 16));
        p.drawLine(QPointF(8, 12), QPointF(16, 12));
        break;
    // The frame is shifted down and left to free the top-right corner for the plus sign centred at
    // (19, 5).
    case MenuIcon::addPhoto:
        p.drawRoundedRect(QRectF(3, 6, 15, 14), 2, 2);
        p.drawPolyline(
            QPolygonF({QPointF(5, 18), QPointF(9, 13), QPointF(12, 16), QPointF(14, 14), QPointF(17, 18)}));
        p.drawLine(QPointF(19, 2), QPointF(19, 8));
        p.drawLine(QPointF(16, 5), QPointF(22, 5));
        break;
    // The connectors run through the box centres: 6.5 is 4 + 5/2 for the top boxes and 17.5 is 15
    // + 5/2 for the lower one. The elbow starts halfway along the top joining line.
    case MenuIcon::tree:
        p.drawRect(QRectF(3, 4, 6, 5));
        p.drawRect(QRectF(15, 4, 6, 5));
        p.drawRect(QRectF(15, 15, 6, 5));
        p.drawLine(QPointF(9, 6.5), QPointF(15, 6.5));
        p.drawPolyline(QPolygonF({QPointF(12, 6.5), QPointF(12, 17.5), QPointF(15, 17.5)}));
        break;
    case MenuIcon::moveDown:
        p.drawPolyline(QPolygonF({QPointF(7, 4), QPointF(12, 9), QPointF(17, 4)}));
        p.drawPolyline(QPolygonF({QPointF(7, 11), QPointF(12, 16), QPointF(17, 11)}));
        p.drawLine(QPointF(6, 20), QPointF(18, 20));
        break;
    // The closed outline runs from the tip at (4, 20) round the body. The extra stroke from (13,
    // 7) to (17, 11) runs parallel to the end edge (15, 5)–(19, 9).
    case MenuIcon::pencil: {
        QPainterPath path;
        path.moveTo(4, 20);
        path.lineTo(5, 15);
        path.lineTo(15, 5);
        path.lineTo(19, 9);
        path.lineTo(9, 19);
        path.closeSubpath();
        p.drawPath(path);
        p.drawLine(QPointF(13, 7), QPointF(17, 11));
        break;
    }
    case MenuIcon::notes:
        for (int y : {6, 10, 14})
            p.drawLine(QPointF(4, y), QPointF(20, y));
        p.drawLine(QPointF(4, 18), QPointF(13, 18));
        break;
    case MenuIcon::openInNew:
        p.drawPolyline(
            QPolygonF({QPointF(11, 4), QPointF(4, 4), QPointF(4, 20), QPointF(20, 20), QPointF(20, 13)}));
        p.drawPolyline(QPolygonF({QPointF(14, 4), QPointF(20, 4), QPointF(20, 10)}));
        p.drawLine(QPointF(20, 4), QPointF(11, 13));
        break;
    // Both values share the frame, the hills and the sun. hideImage adds a corner-to-corner
    // diagonal across the whole grid.
    case MenuIcon::image:
    case MenuIcon::hideImage:
        p.drawRoundedRect(QRectF(3, 4, 18, 16), 2, 2);
        p.drawPolyline(
            QPolygonF({QPointF(5, 18), QPointF(10, 11), QPointF(14, 15), QPointF(16, 13), QPointF(19, 18)}));
        p.drawEllipse(QPointF(16, 8.5), 1.5, 1.5);
        if (icon == MenuIcon::hideImage)
            p.drawLine(QPointF(2, 2), QPointF(22, 22));
        break;
    // Each link is 8 high with corner radius 4, so its ends are semicircles. link joins the two
    // with a bar across the gap at y 12. linkOff strikes them through with a diagonal instead.
    case MenuIcon::link:
    case MenuIcon::linkOff:
        p.drawRoundedRect(QRectF(2, 8, 10, 8), 4, 4);
        p.drawRoundedRect(QRectF(12, 8, 10, 8), 4, 4);
        if (icon == MenuIcon::link)
            p.drawLine(QPointF(8, 12), QPointF(16, 12));
        else
            p.drawLine(QPointF(3, 3), QPointF(21, 21));
        break;
    case MenuIcon::arrowOutward:
        p.drawLine(QPointF(6, 18), QPointF(18, 6));
        p.drawPolyline(QPolygonF({QPointF(8, 6), QPointF(18, 6), QPointF(18, 16)}));
        break;
    case MenuIcon::palette:
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.drawEllipse(QPointF(8, 10), 1.5, 1.5);
        p.drawEllipse(QPointF(12, 7), 1.5, 1.5);
        p.drawEllipse(QPointF(16, 10), 1.5, 1.5);
        p.drawEllipse(QPointF(14, 16), 2, 2);
        break;
    case MenuIcon::split:
        p.drawLine(QPointF(12, 20), QPointF(12, 12));
        p.drawPolyline(QPolygonF({QPointF(5, 4), QPointF(12, 12), QPointF(19, 4)}));
        break;
    case MenuIcon::bin:
        p.drawLine(QPointF(4, 6), QPointF(20, 6));
        p.drawPolyline(QPolygonF({QPointF(9, 6), QPointF(9, 3), QPointF(15, 3), QPointF(15, 6)}));
        p.drawPolygon(QPolygonF({QPointF(6, 6), QPointF(7, 21), QPointF(17, 21), QPointF(18, 6)}));
        p.drawLine(QPointF(10, 10), QPointF(10, 17));
        p.drawLine(QPointF(14, 10), QPointF(14, 17));
        break;
    // This is the only case that sets a brush, so that the dots are filled in the pen colour. The
    // brush stays set on this painter after drawIcon returns.
    case MenuIcon::moreHorizontal:
        p.setBrush(p.pen().color());
        for (int x : {5, 12, 19})
            p.drawEllipse(QPointF(x, 12), 2, 2);
        break;
    case MenuIcon::fold: // chevrons closing on a line
        p.drawPolyline(QPolygonF({QPointF(7, 3), QPointF(12, 8), QPointF(17, 3)}));
        p.drawPolyline(QPolygonF({QPointF(7, 21), QPointF(12, 16), QPointF(17, 21)}));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case MenuIcon::unfold: // chevrons opening away from a line
        p.drawPolyline(QPolygonF({QPointF(7, 8), QPointF(12, 3), QPointF(17, 8)}));
        p.drawPolyline(QPolygonF({QPointF(7, 16), QPointF(12, 21), QPointF(17, 16)}));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    // The face spans y 6 to 21 (13.5 ± 7.5), so its top meets the stem drawn from y 3 to 6.
    case MenuIcon::timer: // a stopwatch
        p.drawEllipse(QPointF(12, 13.5), 7.5, 7.5);
        p.drawLine(QPointF(12, 13.5), QPointF(12, 9));
        p.drawLine(QPointF(10, 3), QPointF(14, 3));
        p.drawLine(QPointF(12, 3), QPointF(12, 6));
        break;
    }
}

} // namespace

// The callback captures icon by value, so it holds no reference to the caller's variable. Every
// icon gets the same pen, and the ink passed to the callback decides its colour.
QIcon menuIcon(MenuIcon icon, const QColor& color) {
    return lineIcon(
        [icon](QPainter& p, const QColor& ink) {
            p.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            drawIcon(p, icon);
        },
        color);
}
