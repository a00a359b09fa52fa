/*
 * Paints any Glyph on a painter that is already scaled to a 24-unit grid, by one of two paths.
 * drawGlyph first asks outline for an SVG fragment. If there is one, svgFor wraps it in a 24 by 24
 * SVG document stroked in the colour, and QSvgRenderer draws it with the colour's alpha moved onto
 * the painter's opacity. Otherwise drawGlyph sets a round-capped pen, 1.8 units wide from addBox
 * on and 2 units below it, and drawStrokes builds the shape from lines, paths, ellipses and text,
 * sending single letters through drawLetters. drawStrokes relies on the caller having cleared the
 * brush, and it may leave the brush, pen and font changed, so the caller must wrap it in save and
 * restore.
 */
#include "widgets/icons/glyph_drawing.h"

#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

namespace {

// Sizes are in grid units because the painter is already scaled, so on a 48-pixel icon the 17-unit
// letter is 34 pixels high. The text box is the grid's top 22 units, so letters are centred
// slightly above the grid's middle.
void drawLetters(QPainter& p, const QString& text, bool bold, bool italic, bool underline) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(17);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    p.setFont(font);
    p.drawText(QRectF(0, 0, 24, 22), Qt::AlignCenter, text);
}

// The caller sets the pen (its width tells regular from fine); `fill` is for the solid parts.
void drawStrokes(QPainter& p, Glyph glyph, const QColor& color) {
    // The brush stays set for the rest of the case, so cases draw their hollow parts before
    // calling this and their solid parts after it.
    auto fill = [&] { p.setBrush(color); };
    switch (glyph) {
    case Glyph::back:
        p.drawLine(QPointF(19, 12), QPointF(5, 12));
        p.drawPolyline(QPolygonF({{11, 6}, {5, 12}, {11, 18}}));
        break;
    case Glyph::undo:
    case Glyph::redo: {
        // save and restore keep redo's mirror transform from reaching later drawing.
        p.save();
        if (glyph == Glyph::redo) {
            // Mirrors about the vertical centre line, x to 24 - x, so undo's arrow tip at (6, 10)
            // lands at (18, 10) for redo.
            p.translate(24, 0);
            p.scale(-1, 1);
        }
        QPainterPath path(QPointF(6, 10));
        path.lineTo(14, 10);
        // The curve's control points sit at x 22, but at its midpoint the curve only reaches x =
        // 0.125·14 + 0.75·22 + 0.125·14 = 20 before it turns back to (14, 19).
        path.cubicTo(22, 10, 22, 19, 14, 19);
        path.lineTo(9, 19);
        p.drawPath(path);
        p.drawPolyline(QPolygonF({{10, 6}, {6, 10}, {10, 14}}));
        p.restore();
        break;
    }
    case Glyph::folder:
    case Glyph::folderFilled: {
        // The front of the folder, closed from (9, 7) back to (3, 7), so the filled variant can
        // fill it as one shape.
        QPainterPath path(QPointF(3, 7));
        path.lineTo(3, 19);
        path.lineTo(19, 19);
        path.lineTo(19, 9);
        path.lineTo(11, 9);
        path.lineTo(9, 7);
        path.closeSubpath();
        if (glyph == Glyph::folderFilled)
            fill();
        p.drawPath(path);
        // Cleared so that the back sheet, and anything drawn after this case, is only stroked.
        p.setBrush(Qt::NoBrush);
        // The back sheet is the same outline offset 3 right and 3 up. It shows only where it
        // clears the front.
        p.drawPolyline(QPolygonF({{6, 4}, {12, 4}, {14, 6}, {22, 6}, {22, 16}}));
        break;
    }
    case Glyph::paperClip: {
        // One open path: three straight runs joined by two curved U-turns. With no brush set, it
        // is stroked only.
        QPainterPath path(QPointF(15, 7));
        path.lineTo(15, 16);
        path.cubicTo(15, 20, 9, 20, 9, 16);
        path.lineTo(9, 6);
        path.cubicTo(9, 2, 18, 2, 18, 6);
        path.lineTo(18, 16);
        path.cubicTo(18, 23, 6, 23, 6, 16);
        path.lineTo(6, 8);
        p.drawPath(path);
        break;
    }
    case Glyph::sidebar:
    case Glyph::sidebarFilled:
        // The frame is drawn first with no brush. The filled variant then paints the right pane, x
        // 14 to 21, over it, and the plain variant draws only that pane's divider at x 14.
        p.drawRoundedRect(QRectF(3, 4, 18, 16), 2, 2);
        if (glyph == Glyph::sidebarFilled) {
            fill();
            p.drawRect(QRectF(14, 4, 7, 16));
        } else {
            p.drawLine(QPointF(14, 4), QPointF(14, 20));
        }
        break;
    case Glyph::save:
        // Five points, with the top-right corner cut off from (17, 4) to (20, 7).
        p.drawPolygon(QPolygonF({{4, 4}, {17, 4}, {20, 7}, {20, 20}, {4, 20}}));
        p.drawRect(QRectF(8, 4, 7, 5));
        p.drawEllipse(QPointF(12, 15), 2.5, 2.5);
        break;
    case Glyph::share:
        p.drawLine(QPointF(7, 12), QPointF(17, 6));
        p.drawLine(QPointF(7, 12), QPointF(17, 18));
        // The lines come first so that the filled dots cover their ends.
        fill();
        p.drawEllipse(QPointF(6, 12), 2.5, 2.5);
        p.drawEllipse(QPointF(18, 5.5), 2.5, 2.5);
        p.drawEllipse(QPointF(18, 18.5), 2.5, 2.5);
        break;
    case Glyph::printer:
        p.drawRect(QRectF(7, 3, 10, 5));
        p.drawRoundedRect(QRectF(3, 8, 18, 9), 2, 2);
        p.drawRect(QRectF(7, 14, 10, 7));
        break;
    case Glyph::fullScreen:
        p.drawPolyline(QPolygonF({{4, 9}, {4, 4}, {9, 4}}));
        p.drawPolyline(QPolygonF({{15, 4}, {20, 4}, {20, 9}}));
        p.drawPolyline(QPolygonF({{20, 15}, {20, 20}, {15, 20}}));
        p.drawPolyline(QPolygonF({{9, 20}, {4, 20}, {4, 15}}));
        break;
    case Glyph::moreVertical:
        fill();
        // NoPen keeps each dot at exactly radius 2. With the 2-unit pen still on, each dot would
        // reach radius 3.
        p.setPen(Qt::NoPen);
        for (int y : {5, 12, 19})
            p.drawEllipse(QPointF(12, y), 2, 2);
        break;
    case Glyph::pdfDocument:
    case Glyph::textDocument:
    case Glyph::genericFile: {
        // The sheet shared by all three file glyphs, with its folded corner between (14, 3) and
        // (19, 8). The text and PDF variants add content below the fold.
        p.drawPolygon(QPolygonF({{5, 3}, {14, 3}, {19, 8}, {19, 21}, {5, 21}}));
        p.drawPolyline(QPolygonF({{14, 3}, {14, 8}, {19, 8}}));
        if (glyph == Glyph::textDocument) {
            for (int y : {12, 15, 18})
                p.drawLine(QPointF(8, y), QPointF(16, y));
        } else if (glyph == Glyph::pdfDocument) {
            // A 6-unit bold label, centred in the 14 by 8 box under the fold.
            QFont font(QStringLiteral("Liberation Sans"));
            font.setPixelSize(6);
            font.setBold(true);
            p.setFont(font);
            p.drawText(QRectF(5, 11, 14, 8), Qt::AlignCenter, QStringLiteral("PDF"));
        }
        break;
    }
    case Glyph::picture:
        p.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
        p.drawPolyline(QPolygonF({{5, 17}, {10, 11}, {14, 15}, {16, 13}, {20, 17}}));
        p.drawEllipse(QPointF(16, 9), 1.5, 1.5);
        break;
    case Glyph::polyline:
        p.drawPolyline(QPolygonF({{4, 18}, {9, 8}, {15, 15}, {20, 5}}));
        fill();
        // The dots sit on the polyline's four vertices. The pen is still on, so each dot reaches
        // radius 1.8 plus 1.
        for (QPointF pt : {QPointF(4, 18), QPointF(9, 8), QPointF(15, 15), QPointF(20, 5)})
            p.drawEllipse(pt, 1.8, 1.8);
        break;
    case Glyph::pencil:
        p.drawPolygon(QPolygonF({{4, 20}, {5, 15}, {16, 4}, {20, 8}, {9, 19}}));
        // Runs parallel to the end edge (16, 4)–(20, 8), shifted 2 left and 2 down.
        p.drawLine(QPointF(14, 6), QPointF(18, 10));
        break;
    case Glyph::addCircle:
        // A radius-9 ring with cross arms 4.5 units either side of the centre.
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(12, 7.5), QPointF(12, 16.5));
        p.drawLine(QPointF(7.5, 12), QPointF(16.5, 12));
        break;
    case Glyph::tree:
        p.drawRect(QRectF(3, 3, 6, 5));
        p.drawRect(QRectF(14, 10, 7, 5));
        p.drawRect(QRectF(14, 17, 7, 5));
        // The trunk runs down from under the top box. It turns right at y 19.5, the middle of the
        // box at y 17 to 22, and the branch at y 12.5 meets the middle of the box at y 10 to 15.
        p.drawPolyline(QPolygonF({{6, 8}, {6, 19.5}, {14, 19.5}}));
        p.drawLine(QPointF(6, 12.5), QPointF(14, 12.5));
        break;
    case Glyph::smallCircle:
        fill();
        // Filled with the 2-unit pen still on, so the dot reaches radius 4.
        p.drawEllipse(QPointF(12, 12), 3, 3);
        break;
    case Glyph::close:
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case Glyph::error:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(12, 7), QPointF(12, 13));
        // Drawn with the round-capped pen, so the point shows as a dot one pen width across.
        p.drawPoint(QPointF(12, 16.5));
        break;
    case Glyph::bold:
        drawLetters(p, QStringLiteral("B"), true, false, false);
        break;
    case Glyph::italic:
        drawLetters(p, QStringLiteral("I"), false, true, false);
        break;
    case Glyph::underline:
        drawLetters(p, QStringLiteral("U"), false, false, true);
        break;
    case Glyph::textSize: {
        // A large 16-unit T on the left and an 11-unit T lower right, both bold, sharing one font
        // object that is resized between them.
        QFont font(QStringLiteral("Liberation Sans"));
        font.setBold(true);
        font.setPixelSize(16);
        p.setFont(font);
        p.drawText(QRectF(1, 2, 14, 20), Qt::AlignCenter, QStringLiteral("T"));
        font.setPixelSize(11);
        p.setFont(font);
        p.drawText(QRectF(12, 8, 11, 14), Qt::AlignCenter, QStringLiteral("T"));
        break;
    }
    case Glyph::bulletList:
        // Dots are filled. The brush is then cleared before the lines.
        fill();
        for (int y : {6, 12, 18})
            p.drawEllipse(QPointF(5, y), 1.2, 1.2);
        p.setBrush(Qt::NoBrush);
        for (int y : {6, 12, 18})
            p.drawLine(QPointF(10, y), QPointF(20, y));
        break;

    case Glyph::exitFullScreen:
        // The same four corners as fullScreen, with their vertices moved inward to (9, 9), (15,
        // 9), (9, 15) and (15, 15), so the corners point toward the centre.
        p.drawPolyline(QPolygonF({{4, 9}, {9, 9}, {9, 4}}));
        p.drawPolyline(QPolygonF({{15, 4}, {15, 9}, {20, 9}}));
        p.drawPolyline(QPolygonF({{4, 15}, {9, 15}, {9, 20}}));
        p.drawPolyline(QPolygonF({{15, 20}, {15, 15}, {20, 15}}));
        break;
    case Glyph::play:
        // Filled triangle pointing right, with its tip at (19, 12).
        fill();
        p.drawPolygon(QPolygonF({{8, 5}, {19, 12}, {8, 19}}));
        break;
    case Glyph::pause:
        fill();
        // Two filled bars, each 3 wide and 14 tall, with a gap from x 10 to 14.
        p.drawRect(QRectF(7, 5, 3, 14));
        p.drawRect(QRectF(14, 5, 3, 14));
        break;
    case Glyph::replay: {
        QPainterPath arc;
        // The ellipse is a circle of radius 7 around (12, 12). Starting at 120° (about (8.5, 5.9))
        // and sweeping 300° counter-clockwise ends at 60° (about (15.5, 5.9)), which leaves a gap
        // at the top. The arc is drawn before fill() so the brush cannot fill its chord.
        arc.arcMoveTo(QRectF(5, 5, 14, 14), 120);
        arc.arcTo(QRectF(5, 5, 14, 14), 120, 300);
        p.drawPath(arc);
        fill();
        // The filled arrowhead sits at the arc's start point, near (8.5, 5.9).
        p.drawPolygon(QPolygonF({{5.5, 3.5}, {9.5, 7}, {4.5, 9}}));
        break;
    }
    case Glyph::textScale: {
        // textSize with the sides swapped: a small 11-unit T on the left and a large 17-unit T on
        // the right.
        QFont font(QStringLiteral("Liberation Sans"));
        font.setBold(true);
        font.setPixelSize(17);
        p.setFont(font);
        p.drawText(QRectF(6, 1, 18, 22), Qt::AlignCenter, QStringLiteral("T"));
        font.setPixelSize(11);
        p.setFont(font);
        p.drawText(QRectF(0, 7, 10, 16), Qt::AlignCenter, QStringLiteral("T"));
        break;
    }
    case Glyph::centerFocus:
        // The corners of fullScreen around a radius-3 ring.
        p.drawPolyline(QPolygonF({{4, 9}, {4, 4}, {9, 4}}));
        p.drawPolyline(QPolygonF({{15, 4}, {20, 4}, {20, 9}}));
        p.drawPolyline(QPolygonF({{4, 15}, {4, 20}, {9, 20}}));
        p.drawPolyline(QPolygonF({{15, 20}, {20, 20}, {20, 15}}));
        p.drawEllipse(QPointF(12, 12), 3, 3);
        break;
    case Glyph::presenter:
        // A screen with a smaller one before it.
        p.drawRoundedRect(QRectF(7, 4, 14, 10), 1.5, 1.5);
        p.drawRoundedRect(QRectF(3, 10, 10, 8), 1.5, 1.5);
        p.drawLine(QPointF(8, 18), QPointF(8, 21));
        p.drawLine(QPointF(5, 21), QPointF(11, 21));
        break;
    case Glyph::preflight:
        // A checklist.
        p.drawPolyline(QPolygonF({{4, 7}, {6, 9}, {9, 5}}));
        p.drawLine(QPointF(12, 7), QPointF(20, 7));
        p.drawPolyline(QPolygonF({{4, 16}, {6, 18}, {9, 14}}));
        p.drawLine(QPointF(12, 16), QPointF(20, 16));
        break;
    case Glyph::openInNew:
        // A box left open at its top-right, with a diagonal from inside it to the corner (19, 5)
        // and an arrowhead there.
        p.drawPolyline(QPolygonF({{11, 5}, {5, 5}, {5, 19}, {19, 19}, {19, 13}}));
        p.drawLine(QPointF(11, 13), QPointF(19, 5));
        p.drawPolyline(QPolygonF({{14, 5}, {19, 5}, {19, 10}}));
        break;

    case Glyph::addBox:
        p.drawRoundedRect(QRectF(4, 4, 16, 16), 2, 2);
        p.drawLine(QPointF(12, 8), QPointF(12, 16));
        p.drawLine(QPointF(8, 12), QPointF(16, 12));
        break;
    case Glyph::addPhoto:
        // A photo frame shifted left, with a plus centred at (19, 5) outside its top-right corner.
        p.drawRoundedRect(QRectF(3, 6, 15, 14), 2, 2);
        p.drawPolyline(
            QPolygonF({QPointF(5, 18), QPointF(9, 13), QPointF(12, 16), QPointF(14, 14), QPointF(17, 18)}));
        p.drawLine(QPointF(19, 2), QPointF(19, 8));
        p.drawLine(QPointF(16, 5), QPointF(22, 5));
        break;
    case Glyph::addChild:
        p.drawRect(QRectF(3, 4, 6, 5));
        p.drawRect(QRectF(15, 4, 6, 5));
        p.drawRect(QRectF(15, 15, 6, 5));
        p.drawLine(QPointF(9, 6.5), QPointF(15, 6.5));
        // The branch leaves the link between the top boxes at x 12 and ends at the middle (y 17.5)
        // of the lower box.
        p.drawPolyline(QPolygonF({QPointF(12, 6.5), QPointF(12, 17.5), QPointF(15, 17.5)}));
        break;
    case Glyph::moveDown:
        // Two chevrons pointing down, above a baseline at y 20.
        p.drawPolyline(QPolygonF({QPointF(7, 4), QPointF(12, 9), QPointF(17, 4)}));
        p.drawPolyline(QPolygonF({QPointF(7, 11), QPointF(12, 16), QPointF(17, 11)}));
        p.drawLine(QPointF(6, 20), QPointF(18, 20));
        break;
    case Glyph::pencilFine: {
        // pencil's outline moved one unit up-left at the tip end. It is built as a closed path, so
        // the joins at both ends are rounded.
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
    case Glyph::notes:
        // Three full lines and a shorter last one ending at x 13.
        for (int y : {6, 10, 14})
            p.drawLine(QPointF(4, y), QPointF(20, y));
        p.drawLine(QPointF(4, 18), QPointF(13, 18));
        break;
    case Glyph::openInNewFine:
        p.drawPolyline(
            QPolygonF({QPointF(11, 4), QPointF(4, 4), QPointF(4, 20), QPointF(20, 20), QPointF(20, 13)}));
        p.drawPolyline(QPolygonF({QPointF(14, 4), QPointF(20, 4), QPointF(20, 10)}));
        p.drawLine(QPointF(20, 4), QPointF(11, 13));
        break;
    case Glyph::photo:
    case Glyph::hidePhoto:
        // The same frame for both. hidePhoto adds a slash from corner to corner over it.
        p.drawRoundedRect(QRectF(3, 4, 18, 16), 2, 2);
        p.drawPolyline(
            QPolygonF({QPointF(5, 18), QPointF(10, 11), QPointF(14, 15), QPointF(16, 13), QPointF(19, 18)}));
        p.drawEllipse(QPointF(16, 8.5), 1.5, 1.5);
        if (glyph == Glyph::hidePhoto)
            p.drawLine(QPointF(2, 2), QPointF(22, 22));
        break;
    case Glyph::link:
    case Glyph::linkOff:
        // Two pill shapes, 10 by 8 with corner radius 4, meeting at x 12. link joins them with a
        // bar across the seam; linkOff crosses them with a slash.
        p.drawRoundedRect(QRectF(2, 8, 10, 8), 4, 4);
        p.drawRoundedRect(QRectF(12, 8, 10, 8), 4, 4);
        if (glyph == Glyph::link)
            p.drawLine(QPointF(8, 12), QPointF(16, 12));
        else
            p.drawLine(QPointF(3, 3), QPointF(21, 21));
        break;
    case Glyph::arrowOutward:
        p.drawLine(QPointF(6, 18), QPointF(18, 6));
        p.drawPolyline(QPolygonF({QPointF(8, 6), QPointF(18, 6), QPointF(18, 16)}));
        break;
    case Glyph::palette:
        // A radius-9 ring with three small holes and one larger one inside.
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.drawEllipse(QPointF(8, 10), 1.5, 1.5);
        p.drawEllipse(QPointF(12, 7), 1.5, 1.5);
        p.drawEllipse(QPointF(16, 10), 1.5, 1.5);
        p.drawEllipse(QPointF(14, 16), 2, 2);
        break;
    case Glyph::split:
        p.drawLine(QPointF(12, 20), QPointF(12, 12));
        p.drawPolyline(QPolygonF({QPointF(5, 4), QPointF(12, 12), QPointF(19, 4)}));
        break;
    case Glyph::bin:
        p.drawLine(QPointF(4, 6), QPointF(20, 6));
        p.drawPolyline(QPolygonF({QPointF(9, 6), QPointF(9, 3), QPointF(15, 3), QPointF(15, 6)}));
        // The body tapers from 12 wide at the lid (x 6 to 18) to 10 at the bottom (x 7 to 17).
        p.drawPolygon(QPolygonF({QPointF(6, 6), QPointF(7, 21), QPointF(17, 21), QPointF(18, 6)}));
        p.drawLine(QPointF(10, 10), QPointF(10, 17));
        p.drawLine(QPointF(14, 10), QPointF(14, 17));
        break;
    case Glyph::moreHorizontal:
        fill();
        // The pen stays on here, so each dot reaches radius 2 plus 0.9 for half the 1.8 pen, 2.9
        // units.
        for (int x : {5, 12, 19})
            p.drawEllipse(QPointF(x, 12), 2, 2);
        break;
    case Glyph::fold: // chevrons closing on a line
        p.drawPolyline(QPolygonF({QPointF(7, 3), QPointF(12, 8), QPointF(17, 3)}));
        p.drawPolyline(QPolygonF({QPointF(7, 21), QPointF(12, 16), QPointF(17, 21)}));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case Glyph::unfold: // chevrons opening away from a line
        p.drawPolyline(QPolygonF({QPointF(7, 8), QPointF(12, 3), QPointF(17, 8)}));
        p.drawPolyline(QPolygonF({QPointF(7, 16), QPointF(12, 21), QPointF(17, 16)}));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case Glyph::timer: // a stopwatch
        // The face is centred at y 13.5, lower than the grid centre, to leave room for the crown
        // at y 3 to 6.
        p.drawEllipse(QPointF(12, 13.5), 7.5, 7.5);
        p.drawLine(QPointF(12, 13.5), QPointF(12, 9));
        p.drawLine(QPointF(10, 3), QPointF(14, 3));
        p.drawLine(QPointF(12, 3), QPointF(12, 6));
        break;
    // drawGlyph handles the outline glyphs through SVG and returns before calling this, so only
    // they reach here, and nothing is drawn.
    default: // outlines
        break;
    }
}

// Outlines of the home and settings screens, kept as SVG paths for their arcs.
const char* outline(Glyph glyph) {
    // Each fragment takes its stroke, width, caps and empty fill from the root element svgFor
    // adds. moreVerticalFine is the only fragment that fills, through the currentColor placeholder
    // svgFor replaces. A glyph with no case here gets nullptr, which sends drawGlyph to
    // drawStrokes.
    switch (glyph) {
    case Glyph::settings:
        return R"(<circle cx="12" cy="12" r="3"/><path d="M12 2.5v3M12 18.5v3M2.5 12h3M18.5 12h3M5.3 5.3l2.1 2.1M16.6 16.6l2.1 2.1M5.3 18.7l2.1-2.1M16.6 7.4l2.1-2.1"/><circle cx="12" cy="12" r="6.5"/>)";
    case Glyph::trash:
        return R"(<path d="M4 6.5h16M9.5 6.5V4h5v2.5M6 6.5l1 14h10l1-14M10 10.5v6M14 10.5v6"/>)";
    case Glyph::home:
        return R"(<path d="M3.5 11 12 4l8.5 7M6 9v11h4.5v-6h3v6H18V9"/>)";
    case Glyph::sweep:
        return R"(<path d="M14 3l-4.5 9M6 12.5h9l2 8H4zM8.5 16.5l-.8 4M12 16.5v4"/>)";
    case Glyph::upload:
        return R"(<path d="M12 16V4M7 9l5-5 5 5M4.5 15.5v4h15v-4"/>)";
    case Glyph::plus:
        return R"(<path d="M12 5v14M5 12h14"/>)";
    case Glyph::fileFine:
        return R"(<path d="M6 3h8l4 4v14H6zM14 3v4h4"/>)";
    case Glyph::documentFine:
        return R"(<path d="M6 3h8l4 4v14H6zM14 3v4h4M9 12h6M9 15.5h6M9 19h4"/>)";
    case Glyph::treeFine:
        return R"(<rect x="9" y="3" width="6" height="4.5" rx="1"/><rect x="3" y="16.5" width="6" height="4.5" rx="1"/><rect x="15" y="16.5" width="6" height="4.5" rx="1"/><path d="M12 7.5v4.5M6 16.5V12h12v4.5"/>)";
    case Glyph::search:
        return R"(<circle cx="10.5" cy="10.5" r="6"/><path d="M15 15l5.5 5.5"/>)";
    case Glyph::sort:
        return R"(<path d="M4 7h16M7 12h10M10 17h4"/>)";
    case Glyph::refresh:
        return R"(<path d="M19.5 12a7.5 7.5 0 1 1-2.2-5.3M19.5 4v4.5H15"/>)";
    case Glyph::moreVerticalFine:
        return R"(<circle cx="12" cy="5.5" r="1.3" fill="currentColor"/><circle cx="12" cy="12" r="1.3" fill="currentColor"/><circle cx="12" cy="18.5" r="1.3" fill="currentColor"/>)";
    case Glyph::tag:
        return R"(<path d="M3.5 12.5V4h8.5l8.5 8.5-8 8z"/><circle cx="8" cy="8.5" r="1.3"/>)";
    case Glyph::mail:
        return R"(<rect x="3" y="5.5" width="18" height="13" rx="1.5"/><path d="M3.5 6.5l8.5 6.5 8.5-6.5"/>)";
    case Glyph::copyright:
        return R"(<circle cx="12" cy="12" r="9"/><path d="M14.8 9.4a3.7 3.7 0 1 0 0 5.2"/>)";
    case Glyph::heart:
        return R"(<path d="M12 20s-7.5-4.6-7.5-10A4.2 4.2 0 0 1 12 7.6 4.2 4.2 0 0 1 19.5 10c0 5.4-7.5 10-7.5 10z"/>)";
    case Glyph::archive:
        return R"(<rect x="3" y="4" width="18" height="4.5" rx="1"/><path d="M5 8.5V20h14V8.5M10 12.5h4"/>)";
    case Glyph::unarchive:
        return R"(<rect x="3" y="4" width="18" height="4.5" rx="1"/><path d="M5 8.5V20h14V8.5M12 17.5v-6M9.5 14l2.5-2.5 2.5 2.5"/>)";
    case Glyph::backFine:
        return R"(<path d="M20 12H4.5M10.5 6l-6 6 6 6"/>)";
    default:
        return nullptr;
    }
}

// Returns a complete SVG document whose 24-unit viewBox matches the stroke glyphs' grid.
QByteArray svgFor(const char* shape, const QColor& color) {
    QByteArray body(shape);
    // HexRgb drops alpha, so opaque red becomes "#ff0000" both here and wherever the fragment says
    // currentColor. Translucency is applied by drawGlyph instead.
    const QByteArray colorName = color.name(QColor::HexRgb).toLatin1();
    body.replace("currentColor", colorName);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"none\" stroke=\"" +
           colorName + "\" stroke-width=\"1.8\" stroke-linecap=\"round\" stroke-linejoin=\"round\">" + body +
           "</svg>";
}

// The enum lists the regular glyphs first.
bool isFine(Glyph glyph) {
    // Relies on enum order: every stroke glyph from addBox on is fine. For example, timer gets 1.8
    // and presenter gets 2. Outline glyphs also compare as fine but never reach the pen.
    return glyph >= Glyph::addBox;
}

} // namespace

void drawGlyph(QPainter& painter, Glyph glyph, const QColor& color) {
    if (const char* shape = outline(glyph)) {
        // The SVG colour is opaque, so the ink's alpha (a disabled icon's dimming) goes on the painter.
        const qreal opacity = painter.opacity();
        // Ink at alpha 0.38 on a painter at opacity 1 renders at 0.38. The old opacity is restored
        // right after.
        painter.setOpacity(opacity * color.alphaF());
        QSvgRenderer renderer(svgFor(shape, color));
        // The target is the whole 24-unit square in the painter's current coordinates, so the
        // caller's scale sizes the SVG.
        renderer.render(&painter, QRectF(0, 0, 24, 24));
        painter.setOpacity(opacity);
        return;
    }
    // The brush is left as the caller set it; drawStrokes changes it only through its fill step.
    painter.setPen(QPen(color, isFine(glyph) ? 1.8 : 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    drawStrokes(painter, glyph, color);
}
