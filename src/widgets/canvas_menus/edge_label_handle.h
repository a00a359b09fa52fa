#pragma once

#include "utils/edge_layout.h"
#include "widgets/theme/color_scheme.h"

#include <QFont>
#include <QGraphicsObject>
#include <QHash>
#include <QPointF>
#include <QSizeF>
#include <QString>

// Where each reference arrow's label sits: the middle of its route, as the painter draws it.
// Keyed by edge id; only reference edges whose two ends are displayed.
QHash<QString, QPointF> referenceEdgeLabelCenters(const EdgeRoutingInput& input);

// The handle's top-left corner for a label centre.
inline QPointF edgeLabelHandleTopLeft(QPointF center) {
    return center - QPointF(16, 16);
}

// A drag on a handle, from screen units to scene units at the view's scale (1 when the scale is not
// finite or not positive).
QPointF edgeLabelDragDelta(QPointF screenDelta, double viewScale);

// What a handle shows and how large it is, at text scale k (stage mode enlarges it).
struct EdgeLabelLook {
    QString shownText; // elided; "..." for a blank label
    QSizeF size;
    QFont font;
};
EdgeLabelLook edgeLabelLook(const QString& label, const QFont& baseFont, double k);

// The pill on a reference arrow that carries its label. Double-click asks to edit the label, a drag
// bends the arrow, a secondary press asks for the arrow menu. The item only reports; the canvas
// decides what is allowed.
class EdgeLabelHandleItem final : public QGraphicsObject {
    Q_OBJECT

public:
    EdgeLabelHandleItem(QString edgeId, QGraphicsItem* parent = nullptr);

    const QString& edgeId() const { return m_edgeId; }
    void setLook(const QString& label, const QFont& baseFont, double k, const ColorScheme& scheme);
    const EdgeLabelLook& look() const { return m_look; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

Q_SIGNALS:
    void editRequested(const QString& edgeId);
    // Screen movement since the last report.
    void dragged(const QString& edgeId, QPointF screenDelta);
    void menuRequested(const QString& edgeId, QPoint screenPosition);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

private:
    QString m_edgeId;
    EdgeLabelLook m_look;
    ColorScheme m_scheme;
    QPoint m_lastScreenPos;
    bool m_dragging = false;
};
