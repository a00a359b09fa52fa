/*
 * Draws each stage glyph on a 24-by-24 unit grid and bundles the drawings into one icon at three
 * pixel sizes. stageIcon scales the painter so the same coordinates fill a 24, 48 or 112 pixel
 * pixmap, and drawIcon picks the shapes for one kind, outlined with a round-capped 2-unit pen
 * unless that kind fills with the colour.
 */
#include "widgets/stage/stage_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

void drawIcon(QPainter& p, StageIcon kind, const QColor& color) {
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Outline glyphs draw with no fill; play, pause and the replay arrowhead set the brush to the
    // colour.
    p.setBrush(Qt::NoBrush);
    switch (kind) {
    // Four corner brackets with their corners pointing inward.
    case StageIcon::exitFullScreen:
        p.drawPolyline(QPolygonF({{4, 9}, {9, 9}, {9, 4}}));
        p.drawPolyline(QPolygonF({{15, 4}, {15, 9}, {20, 9}}));
        p.drawPolyline(QPolygonF({{4, 15}, {9, 15}, {9, 20}}));
        p.drawPolyline(QPolygonF({{15, 20}, {15, 15}, {20, 15}}));
        break;
    case StageIcon::play:
        p.setBrush(color);
        p.drawPolygon(QPolygonF({{8, 5}, {19, 12}, {8, 19}}));
        break;
    case StageIcon::pause:
        p.setBrush(color);
        p.drawRect(QRectF(7, 5, 3, 14));
        p.drawRect(QRectF(14, 5, 3, 14));
        break;
    // Qt angles run counterclockwise from three o'clock; a 300-degree sweep from 120 degrees
    // leaves a gap where the filled arrowhead sits.
    case StageIcon::replay: {
        QPainterPath arc;
        arc.arcMoveTo(QRectF(5, 5, 14, 14), 120);
        arc.arcTo(QRectF(5, 5, 14, 14), 120, 300);
        p.drawPath(arc);
        p.setBrush(color);
        p.drawPolygon(QPolygonF({{5.5, 3.5}, {9.5, 7}, {4.5, 9}}));
        break;
    }
    // A large and a small letter T side by side, drawn as text in a fixed font family.
    case StageIcon::textSize: {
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
    // Brackets with their corners pointing outward, around a small circle.
    case StageIcon::centerFocus:
        p.drawPolyline(QPolygonF({{4, 9}, {4, 4}, {9, 4}}));
        p.drawPolyline(QPolygonF({{15, 4}, {20, 4}, {20, 9}}));
        p.drawPolyline(QPolygonF({{4, 15}, {4, 20}, {9, 20}}));
        p.drawPolyline(QPolygonF({{15, 20}, {20, 20}, {20, 15}}));
        p.drawEllipse(QPointF(12, 12), 3, 3);
        break;
    case StageIcon::presenter:
        // A screen with a smaller one before it.
        p.drawRoundedRect(QRectF(7, 4, 14, 10), 1.5, 1.5);
        p.drawRoundedRect(QRectF(3, 10, 10, 8), 1.5, 1.5);
        p.drawLine(QPointF(8, 18), QPointF(8, 21));
        p.drawLine(QPointF(5, 21), QPointF(11, 21));
        break;
    case StageIcon::preflight:
        // A checklist.
        p.drawPolyline(QPolygonF({{4, 7}, {6, 9}, {9, 5}}));
        p.drawLine(QPointF(12, 7), QPointF(20, 7));
        p.drawPolyline(QPolygonF({{4, 16}, {6, 18}, {9, 14}}));
        p.drawLine(QPointF(12, 16), QPointF(20, 16));
        break;
    case StageIcon::openInNew:
        p.drawPolyline(QPolygonF({{11, 5}, {5, 5}, {5, 19}, {19, 19}, {19, 13}}));
        p.drawLine(QPointF(11, 13), QPointF(19, 5));
        p.drawPolyline(QPolygonF({{14, 5}, {19, 5}, {19, 10}}));
        break;
    case StageIcon::close:
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    // A circle with an exclamation mark inside it.
    case StageIcon::error:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(12, 7), QPointF(12, 13));
        p.drawPoint(QPointF(12, 16.5));
        break;
    }
}

} // namespace

QIcon stageIcon(StageIcon kind, const QColor& color) {
    QIcon icon;
    // Pixmaps at 1, 2 and about 4.67 times the grid; the icon chooses among them for the size it
    // is drawn at.
    for (int size : {24, 48, 112}) {
        QPixmap pixmap(size, size);
        // Transparent, so only the glyph's strokes show.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // At 48 pixels the scale is 2, so the 2-unit pen draws 4 pixels wide.
        p.scale(size / 24.0, size / 24.0);
        drawIcon(p, kind, color);
        // Painting must end before the pixmap is added to the icon.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
