#include "widgets/canvas_menus/edge_label_handle.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

QHash<QString, QPointF> referenceEdgeLabelCenters(const EdgeRoutingInput& input) {
    QHash<QString, QPointF> centers;
    for (const RoutedEdge& routed : EdgeLayout::routeEdges(input)) {
        const ZarnEdge& edge = input.edges[routed.edgeIndex];
        if (edge.isReference())
            centers.insert(edge.id(), routed.route.pointAt(0.5));
    }
    return centers;
}

QPointF edgeLabelDragDelta(QPointF screenDelta, double viewScale) {
    const double scale = std::isfinite(viewScale) && viewScale > 0 ? viewScale : 1.0;
    return screenDelta / scale;
}

EdgeLabelLook edgeLabelLook(const QString& label, const QFont& baseFont, double k) {
    EdgeLabelLook look;
    look.font = baseFont;
    // Scene units are pixels at zoom 1, so sizes are pixel sizes.
    const int baseSize = baseFont.pixelSize() > 0 ? baseFont.pixelSize() : 12;
    look.font.setPixelSize(std::max(1, int(std::lround(baseSize * k))));
    const QFontMetricsF metrics(look.font);
    const double padX = 8 * k;
    const double padY = 6 * k;
    const double minSide = 32 * k;
    const double maxWidth = 360 * k;
    const QString text = label.trimmed().isEmpty() ? QStringLiteral("...") : label;
    look.shownText = metrics.elidedText(text, Qt::ElideRight, maxWidth - 2 * padX);
    const double width = std::clamp(metrics.horizontalAdvance(look.shownText) + 2 * padX, minSide, maxWidth);
    const double height = std::max(metrics.height() + 2 * padY, minSide);
    look.size = QSizeF(width, height);
    return look;
}

EdgeLabelHandleItem::EdgeLabelHandleItem(QString edgeId, QGraphicsItem* parent)
    : QGraphicsObject(parent), m_edgeId(std::move(edgeId)) {
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
    setCursor(Qt::OpenHandCursor);
}

void EdgeLabelHandleItem::setLook(const QString& label, const QFont& baseFont, double k,
                                  const ColorScheme& scheme) {
    prepareGeometryChange();
    m_look = edgeLabelLook(label, baseFont, k);
    m_scheme = scheme;
    setToolTip(label.trimmed());
    update();
}

QRectF EdgeLabelHandleItem::boundingRect() const {
    return QRectF(QPointF(0, 0), m_look.size);
}

void EdgeLabelHandleItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF pill = boundingRect().adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = m_scheme.surface;
    fill.setAlphaF(0.9);
    painter->setBrush(fill);
    painter->setPen(QPen(m_scheme.outlineVariant, 1));
    const double radius = pill.height() / 2;
    painter->drawRoundedRect(pill, radius, radius);
    painter->setFont(m_look.font);
    painter->setPen(m_scheme.onSurface);
    painter->drawText(boundingRect(), Qt::AlignCenter, m_look.shownText);
}

void EdgeLabelHandleItem::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_dragging = true;
    m_lastScreenPos = event->screenPos();
    event->accept();
}

void EdgeLabelHandleItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
    if (!m_dragging)
        return;
    const QPoint delta = event->screenPos() - m_lastScreenPos;
    m_lastScreenPos = event->screenPos();
    if (!delta.isNull())
        Q_EMIT dragged(m_edgeId, QPointF(delta));
}

void EdgeLabelHandleItem::mouseReleaseEvent(QGraphicsSceneMouseEvent*) {
    m_dragging = false;
}

void EdgeLabelHandleItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        Q_EMIT editRequested(m_edgeId);
}

void EdgeLabelHandleItem::contextMenuEvent(QGraphicsSceneContextMenuEvent* event) {
    Q_EMIT menuRequested(m_edgeId, event->screenPos());
    event->accept();
}
