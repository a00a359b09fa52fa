/*
 * Draws the editor's outline icons in a coordinate space about 24 units wide, with a round-capped
 * pen 2 wide in one colour. editorIcon() hands lineIcon() a lambda that calls drawIcon() with the
 * ink it is given. drawIcon() switches on the kind, and drawText() draws the single letters of the
 * text-style icons. Paired kinds share one case and differ only by a fill, a mirror or an extra
 * mark.
 */
#include "widgets/editor/editor_icons.h"

#include "widgets/line_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The letter is centred in a 24×22 box at 17 px, with bold, italic and underline chosen per icon.
void drawText(QPainter& p, const QString& text, bool bold, bool italic, bool underline) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(17);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    p.setFont(font);
    p.drawText(QRectF(0, 0, 24, 22), Qt::AlignCenter, text);
}

void drawIcon(QPainter& p, EditorIcon kind, const QColor& color) {
    // Each call starts from this pen and an empty brush, so shapes are outlines unless a case
    // calls fill().
    QPen pen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Sets a solid brush in the ink colour for every shape drawn after it in the same case.
    auto fill = [&] { p.setBrush(color); };
    switch (kind) {
    case EditorIcon::back:
        p.drawLine(QPointF(19, 12), QPointF(5, 12));
        p.drawPolyline(QPolygonF({{11, 6}, {5, 12}, {11, 18}}));
        break;
    case EditorIcon::undo:
    case EditorIcon::redo: {
        p.save();
        // For redo the picture is mirrored: translating by 24 and scaling x by −1 maps x to 24 −
        // x, so the arrow tip at x 6 lands at 18. save() and restore() keep the flip from reaching
        // later drawing.
        if (kind == EditorIcon::redo) {
            p.translate(24, 0);
            p.scale(-1, 1);
        }
        QPainterPath path(QPointF(6, 10));
        path.lineTo(14, 10);
        // The curve bends round the right side from y 10 to y 19, and the line then runs back
        // toward the left.
        path.cubicTo(22, 10, 22, 19, 14, 19);
        path.lineTo(9, 19);
        p.drawPath(path);
        p.drawPolyline(QPolygonF({{10, 6}, {6, 10}, {10, 14}}));
        p.restore();
        break;
    }
    case EditorIcon::folder:
    case EditorIcon::folderFilled: {
        QPainterPath path(QPointF(3, 7));
        path.lineTo(3, 19);
        path.lineTo(19, 19);
        path.lineTo(19, 9);
        path.lineTo(11, 9);
        path.lineTo(9, 7);
        path.closeSubpath();
        // Only the back shape of the filled folder is filled. The brush is cleared before the open
        // flap line is drawn.
        if (kind == EditorIcon::folderFilled)
            fill();
        p.drawPath(path);
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({{6, 4}, {12, 4}, {14, 6}, {22, 6}, {22, 16}}));
        break;
    }
    case EditorIcon::paperClip: {
        // The clip is one continuous path of three straight legs joined by curved bends, each leg
        // nested inside the last.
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
    case EditorIcon::sidebar:
    case EditorIcon::sidebarFilled:
        p.drawRoundedRect(QRectF(3, 4, 18, 16), 2, 2);
        // In the filled form the right panel from x 14 to 21 is drawn as a solid block over the
        // outline; the plain form only draws its dividing line.
        if (kind == EditorIcon::sidebarFilled) {
            fill();
            p.drawRect(QRectF(14, 4, 7, 16));
        } else {
            p.drawLine(QPointF(14, 4), QPointF(14, 20));
        }
        break;
    case EditorIcon::save:
        // The five-point polygon cuts off the top-right corner of the disk; the small rectangle
        // and circle are the shutter and the hub.
        p.drawPolygon(QPolygonF({{4, 4}, {17, 4}, {20, 7}, {20, 20}, {4, 20}}));
        p.drawRect(QRectF(8, 4, 7, 5));
        p.drawEllipse(QPointF(12, 15), 2.5, 2.5);
        break;
    case EditorIcon::share:
        p.drawLine(QPointF(7, 12), QPointF(17, 6));
        p.drawLine(QPointF(7, 12), QPointF(17, 18));
        // The two lines are drawn before fill(), so only the three dots are solid.
        fill();
        p.drawEllipse(QPointF(6, 12), 2.5, 2.5);
        p.drawEllipse(QPointF(18, 5.5), 2.5, 2.5);
        p.drawEllipse(QPointF(18, 18.5), 2.5, 2.5);
        break;
    case EditorIcon::printer:
        p.drawRect(QRectF(7, 3, 10, 5));
        p.drawRoundedRect(QRectF(3, 8, 18, 9), 2, 2);
        p.drawRect(QRectF(7, 14, 10, 7));
        break;
    case EditorIcon::fullScreen:
        p.drawPolyline(QPolygonF({{4, 9}, {4, 4}, {9, 4}}));
        p.drawPolyline(QPolygonF({{15, 4}, {20, 4}, {20, 9}}));
        p.drawPolyline(QPolygonF({{20, 15}, {20, 20}, {15, 20}}));
        p.drawPolyline(QPolygonF({{9, 20}, {4, 20}, {4, 15}}));
        break;
    case EditorIcon::moreVertical:
        fill();
        // With the pen off, each dot is fill only, at radius 2, on y 5, 12 and 19.
        p.setPen(Qt::NoPen);
        for (int y : {5, 12, 19})
            p.drawEllipse(QPointF(12, y), 2, 2);
        break;
    case EditorIcon::pdfDocument:
    case EditorIcon::textDocument:
    case EditorIcon::genericFile: {
        // All three document kinds share the page with its folded corner. The text kind adds three
        // lines, the PDF kind adds a 6 px bold label, and the generic kind adds nothing.
        p.drawPolygon(QPolygonF({{5, 3}, {14, 3}, {19, 8}, {19, 21}, {5, 21}}));
        p.drawPolyline(QPolygonF({{14, 3}, {14, 8}, {19, 8}}));
        if (kind == EditorIcon::textDocument) {
            for (int y : {12, 15, 18})
                p.drawLine(QPointF(8, y), QPointF(16, y));
        } else if (kind == EditorIcon::pdfDocument) {
            QFont font(QStringLiteral("Liberation Sans"));
            font.setPixelSize(6);
            font.setBold(true);
            p.setFont(font);
            p.drawText(QRectF(5, 11, 14, 8), Qt::AlignCenter, QStringLiteral("PDF"));
        }
        break;
    }
    case EditorIcon::picture:
        p.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
        p.drawPolyline(QPolygonF({{5, 17}, {10, 11}, {14, 15}, {16, 13}, {20, 17}}));
        p.drawEllipse(QPointF(16, 9), 1.5, 1.5);
        break;
    case EditorIcon::polyline:
        p.drawPolyline(QPolygonF({{4, 18}, {9, 8}, {15, 15}, {20, 5}}));
        // The dots are drawn after the line, filled, at the line's four corner points.
        fill();
        for (QPointF pt : {QPointF(4, 18), QPointF(9, 8), QPointF(15, 15), QPointF(20, 5)})
            p.drawEllipse(pt, 1.8, 1.8);
        break;
    case EditorIcon::pencil:
        p.drawPolygon(QPolygonF({{4, 20}, {5, 15}, {16, 4}, {20, 8}, {9, 19}}));
        p.drawLine(QPointF(14, 6), QPointF(18, 10));
        break;
    case EditorIcon::addCircle:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(12, 7.5), QPointF(12, 16.5));
        p.drawLine(QPointF(7.5, 12), QPointF(16.5, 12));
        break;
    case EditorIcon::tree:
        p.drawRect(QRectF(3, 3, 6, 5));
        p.drawRect(QRectF(14, 10, 7, 5));
        p.drawRect(QRectF(14, 17, 7, 5));
        // The connector runs down from the top box at x 6 and branches right into the two lower
        // boxes, at y 12.5 and at y 19.5.
        p.drawPolyline(QPolygonF({{6, 8}, {6, 19.5}, {14, 19.5}}));
        p.drawLine(QPointF(6, 12.5), QPointF(14, 12.5));
        break;
    case EditorIcon::smallCircle:
        fill();
        p.drawEllipse(QPointF(12, 12), 3, 3);
        break;
    case EditorIcon::close:
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case EditorIcon::errorCircle:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        // A point drawn with the 2-wide round-capped pen shows as the dot under the stroke.
        p.drawLine(QPointF(12, 7), QPointF(12, 13));
        p.drawPoint(QPointF(12, 16.5));
        break;
    case EditorIcon::bold:
        drawText(p, QStringLiteral("B"), true, false, false);
        break;
    case EditorIcon::italic:
        drawText(p, QStringLiteral("I"), false, true, false);
        break;
    case EditorIcon::underline:
        drawText(p, QStringLiteral("U"), false, false, true);
        break;
    // A 16 px T on the left and an 11 px T on the right, overlapping slightly, both bold.
    case EditorIcon::textSize: {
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
    case EditorIcon::bulletList:
        // The bullets are filled dots of radius 1.2. The brush is cleared before the three lines
        // to their right.
        fill();
        for (int y : {6, 12, 18})
            p.drawEllipse(QPointF(5, y), 1.2, 1.2);
        p.setBrush(Qt::NoBrush);
        for (int y : {6, 12, 18})
            p.drawLine(QPointF(10, y), QPointF(20, y));
        break;
    }
}

} // namespace

// The lambda captures only the kind, by value. drawIcon() paints with whatever ink lineIcon()
// passes to it.
QIcon editorIcon(EditorIcon kind, const QColor& color) {
    return lineIcon([kind](QPainter& p, const QColor& ink) { drawIcon(p, kind, ink); }, color);
}
