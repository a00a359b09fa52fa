#pragma once

#include "painting/edge_painter.h"

#include <QColor>
#include <QLineF>
#include <QList>
#include <QRectF>

class QPainter;

// The edges beneath the nodes. Routes are kept between rebuilds by the shared edge painter, so a
// change re-routes only the edges whose end boxes moved; drawing skips edges outside the exposed area.
class CanvasEdgeLayer {
public:
    // New shown geometry (painting coordinates: scene minus the scene origin).
    void setInput(EdgePaintInput input, bool stageMode, double stageFontScale);
    // Draws the edges meeting `exposed` (painting coordinates) in `color` at the view's `scale`.
    void paint(QPainter& painter, const QRectF& exposed, const QColor& color, double scale);
    // The area (painting coordinates) whose edges changed since the last call.
    QRectF takeChangedArea() { return m_painter.takeChangedArea(); }
    // The routed edges, for hit tests and labels.
    const QList<PaintedEdge>& edges() { return m_painter.edges(); }
    // The edge a routed edge was drawn for.
    const ZarnEdge& edgeOf(const PaintedEdge& painted) const {
        return m_painter.input().edges.at(painted.edgeIndex);
    }

    // The alignment grid over a scene box of `size`, fixed to the scene through its origin.
    static void paintGrid(QPainter& painter, const QSizeF& size, const QRectF& exposed, QPointF sceneOrigin,
                          const QColor& color);

private:
    static void appendHairlines(const PaintedEdge& edge, QList<QLineF>& lines);

    QList<QLineF> m_hairlines; // reused from frame to frame
    EdgePainter m_painter{EdgeLook::canvas(false, 1)};
    bool m_stageMode = false;
    double m_stageFontScale = 1;
};
