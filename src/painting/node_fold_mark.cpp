// The fold mark of a folded node on the canvas.
#include "painting/node_painter.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr double kMarkHeight = 24;
constexpr double kMarkMinWidth = 30;
constexpr double kMarkPadding = 9;
// Clear of the add-child button (36 wide, centred on the body's edge).
constexpr double kMarkGap = 24;
constexpr double kFontPixels = 12;
constexpr int kMaxShownCount = 9999;

// The mark's bold 12-pixel font; labelWidth builds it from the default NodeTextStyle family, while
// paintFoldMark uses the family in the options.
QFont markFont(const QString& family) {
    QFont font(family);
    font.setPixelSize(int(kFontPixels));
    font.setBold(true);
    return font;
}

// Digits only, so one width estimate (from the bundled font's digit advance) serves every count and no
// text is measured per frame.
double labelWidth(const QString& label) {
    // These function-local statics are measured on the first call and reused for every later
    // label.
    static const double digit = QFontMetricsF(markFont(NodeTextStyle().family)).horizontalAdvance(u'0');
    static const double plus = QFontMetricsF(markFont(NodeTextStyle().family)).horizontalAdvance(u'+');
    const bool more = label.endsWith(u'+');
    // A trailing plus is measured apart from the digits, so "9999+" costs four digit advances plus
    // one plus advance, and "37" costs two digit advances.
    return digit * (label.size() - (more ? 1 : 0)) + (more ? plus : 0);
}

} // namespace

// Counts above 9999 all show as "9999+", which keeps the pill from growing past five characters.
QString NodePainter::foldMarkLabel(int hiddenCount) {
    return hiddenCount > kMaxShownCount ? QString::number(kMaxShownCount) + u'+'
                                        : QString::number(hiddenCount);
}

QRectF NodePainter::foldMarkRect(const QRectF& body, bool onLeft, int hiddenCount) {
    // The pill is at least 30 wide; with a digit advance d, a two-digit label needs 2d + 18 and
    // replaces the minimum once that exceeds 30.
    const double width = std::max(kMarkMinWidth, labelWidth(foldMarkLabel(hiddenCount)) + 2 * kMarkPadding);
    const double top = body.center().y() - kMarkHeight / 2;
    // The pill is vertically centred on the body and stands 24 clear of the body's left or right
    // edge.
    return onLeft ? QRectF(body.left() - kMarkGap - width, top, width, kMarkHeight)
                  : QRectF(body.right() + kMarkGap, top, width, kMarkHeight);
}

void NodePainter::paintFoldMark(QPainter& painter, const QRectF& body, bool onLeft, int hiddenCount,
                                const NodePaintOptions& options) {
    // Zero or negative counts draw nothing at all.
    if (hiddenCount <= 0)
        return;
    const QRectF mark = foldMarkRect(body, onLeft, hiddenCount);
    const double edgeX = onLeft ? body.left() : body.right();
    const double markX = onLeft ? mark.right() : mark.left();
    painter.save();
    painter.setPen(QPen(options.colors.primary, 2, Qt::SolidLine, Qt::RoundCap));
    // The stub runs along the pill's centre line from the body's edge to the pill's near edge, and
    // is drawn first so that the pill covers its rounded end.
    painter.drawLine(QPointF(edgeX, mark.center().y()), QPointF(markX, mark.center().y()));
    // A 2-wide outline in the surface colour separates the pill from the stub and from whatever
    // lies behind it.
    painter.setPen(QPen(options.colors.surface, 2));
    painter.setBrush(options.colors.primary);
    const double radius = kMarkHeight / 2;
    painter.drawRoundedRect(mark, radius, radius);
    painter.setPen(options.colors.onPrimary);
    painter.setFont(markFont(options.textStyle.family));
    painter.drawText(mark, Qt::AlignCenter, foldMarkLabel(hiddenCount));
    painter.restore();
}
