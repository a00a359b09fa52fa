/*
 * Paints the routes of an `EdgeRouteCache`, bringing the cache up to date first through `edges()`.
 * Each painted edge whose bounds meet the exposed area has its stroke built lazily by
 * `prepareStroke`. It is then stroked whole, or for long routes only through the pieces that meet
 * the area, followed by its arrowhead and, when the look asks for labels, a one-line reference
 * label. The painter state is saved and restored around the whole pass, so callers see no change
 * in pen, brush or hints.
 */
#include "painting/edge_painter.h"

#include "painting/sheet_style.h"
#include "painting/sheet_text.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

// The pieces that meet `exposed`, consecutive ones joined into one stroke.
QPainterPath exposedPieces(const PaintedEdge& item, const QRectF& exposed) {
    QPainterPath path;
    bool joined = false;
    for (qsizetype i = 0; i < item.pieces.size(); ++i) {
        // Runs are checked at their first index: a run whose joint bounds miss the area is skipped
        // whole, since `i += kPieceRun - 1` plus the loop's `++i` lands on the next run. With 32,
        // a missed run at i = 32 jumps to i = 64.
        if (i % PaintedEdge::kPieceRun == 0 &&
            !item.pieceRuns.at(i / PaintedEdge::kPieceRun).intersects(exposed)) {
            // A gap was skipped, so the next drawn piece starts a new subpath with `moveTo` rather
            // than a line bridging the gap.
            joined = false;
            i += PaintedEdge::kPieceRun - 1;
            continue;
        }
        const EdgePiece& piece = item.pieces.at(i);
        if (!piece.bounds.intersects(exposed)) {
            joined = false;
            continue;
        }
        if (!joined)
            path.moveTo(piece.start);
        if (piece.straight)
            path.lineTo(piece.end);
        else
            path.cubicTo(piece.control1, piece.control2, piece.end);
        joined = true;
    }
    return path;
}

} // namespace

void EdgePainter::paint(QPainter& painter, const QRectF& exposed) {
    QList<PaintedEdge>& painted = m_routes.edges();
    const EdgeLook& look = m_routes.look();
    const EdgePaintInput& input = m_routes.input();
    QColor color = input.edgeColor.isValid() ? input.edgeColor : SheetStyle::edgeColor();
    color.setAlphaF(color.alphaF() * look.opacity);
    const QPen pen(color, look.strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // An empty area means paint everything; `item.bounds` then stands in for the area when picking
    // pieces.
    const bool all = exposed.isEmpty();
    const bool opaque = color.alpha() == 255;
    for (PaintedEdge& item : painted) {
        if (!all && !item.bounds.intersects(exposed))
            continue;
        m_routes.prepareStroke(item);
        const QPainterPath stroke =
            item.pieces.isEmpty() ? item.path : exposedPieces(item, all ? item.bounds : exposed);
        // Overlapping opaque strokes look the same as one stroke, so the route and head can be
        // drawn separately.
        if (opaque || item.head.isEmpty()) {
            painter.drawPath(stroke);
            if (!item.head.isEmpty())
                painter.drawPath(item.head);
        } else {
            // One stroke, so a translucent route and its arrowhead do not darken where they meet.
            QPainterPath both = stroke;
            both.addPath(item.head);
            painter.drawPath(both);
        }
        if (!look.labels)
            continue;
        // `edgeIndex` indexes the input's edge list, which the cache kept in step with `painted`.
        const ZarnEdge& edge = input.edges.at(item.edgeIndex);
        const QString label = edge.isReference() ? edge.label().trimmed() : QString();
        if (label.isEmpty())
            continue;
        const QRectF box = EdgeRouteCache::labelBox(item.route);
        if (!all && !box.intersects(exposed))
            continue;
        const QFontMetricsF metrics(look.labelFont);
        painter.setFont(look.labelFont);
        painter.setPen(look.labelColor);
        // Centres the text's ascent plus descent in the box: height 24, ascent 12, descent 4 gives
        // a baseline at top + 4 + 12 = top + 16.
        const double baseline =
            box.top() + (box.height() - (metrics.ascent() + metrics.descent())) / 2 + metrics.ascent();
        painter.drawText(QPointF(box.left(), baseline), SheetText::singleLine(label, metrics, box.width()));
        // The label changed the pen, so the edge pen is put back before the next item's stroke.
        painter.setPen(pen);
    }
    painter.restore();
}
