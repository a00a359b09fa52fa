// The link mark of a node with a link on the canvas and the stage.
#include "painting/box_shadow.h"
#include "painting/node_painter.h"

#include <QPainter>

namespace {
constexpr double kMarkDiameter = 24;
constexpr double kIconSize = 14;
} // namespace

bool NodePainter::hasLink(const ZarnNode& node) {
    return node.link() && !node.link()->trimmed().isEmpty();
}

QRectF NodePainter::linkMarkRect(const QRectF& body) {
    // The top-left corner, facing the notes badge in the top-right one.
    return QRectF(body.left(), body.top(), kMarkDiameter, kMarkDiameter);
}

void NodePainter::paintLinkMark(QPainter& painter, const QRectF& body, const NodePaintOptions& options) {
    const QRectF mark = linkMarkRect(body);
    BoxShadow::paint(painter, mark, kMarkDiameter / 2, QColor(0, 0, 0, 36), QPointF(0, 2), 6);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(options.colors.primary, 1.5));
    painter.setBrush(options.colors.surface);
    painter.drawEllipse(mark.adjusted(0.75, 0.75, -0.75, -0.75));
    // Two chain links on a 24-unit grid, scaled to the icon.
    const double u = kIconSize / 24;
    painter.translate(mark.center() - QPointF(kIconSize / 2, kIconSize / 2));
    painter.translate(kIconSize / 2, kIconSize / 2);
    painter.rotate(-45);
    painter.translate(-kIconSize / 2, -kIconSize / 2);
    painter.setPen(QPen(options.colors.primary, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(1 * u, 8 * u, 11 * u, 8 * u), 4 * u, 4 * u);
    painter.drawRoundedRect(QRectF(12 * u, 8 * u, 11 * u, 8 * u), 4 * u, 4 * u);
    painter.drawLine(QPointF(8 * u, 12 * u), QPointF(16 * u, 12 * u));
    painter.restore();
}
