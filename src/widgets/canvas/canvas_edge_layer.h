#pragma once

#include "utils/edge_layout.h"

#include <QColor>
#include <QLineF>
#include <QList>
#include <QPainterPath>
#include <QRectF>

class QPainter;

// The edges beneath the nodes: routed once per change of the shown geometry, then drawn from the
// cached paths, skipping those outside the exposed area.
class CanvasEdgeLayer {
public:
    static constexpr double strokeWidth = 3;
    static constexpr double stageStrokeWidth = 4;
    static constexpr double opacity = 0.62;
    static constexpr double stageOpacity = 0.72;
    static constexpr double arrowLength = 11;
    static constexpr double arrowHalfWidth = 5.5;
    static constexpr double stageArrowLength = 14;
    static constexpr double stageArrowHalfWidth = 7;
    static constexpr double gridSpacingX = 240;
    static constexpr double gridSpacingY = 82;
    static constexpr double gridOpacity = 0.28;

    struct Edge {
        QString id;
        QPainterPath path;
        QRectF bounds;
        QList<QLineF> arrowHead; // empty for hierarchy edges
        EdgeConnection route;
    };

    // Routes every edge of `input` (in its coordinates: scene-view).
    void rebuild(const EdgeRoutingInput& input, bool stageMode, double stageFontScale);
    const QList<Edge>& edges() const { return m_edges; }

    // Draws the edges meeting `exposed` (scene-view coordinates).
    void paint(QPainter& painter, const QRectF& exposed, const QColor& color, double scale) const;

    // The open V at the end of a reference arrow: two strokes from the end; none when the route
    // arrives with no direction.
    static QList<QLineF> arrowHeadFor(const EdgeConnection& route, double length, double halfWidth);
    // Grid lines through `area` (painting coordinates) for a scene offset.
    static void paintGrid(QPainter& painter, const QRectF& area, QPointF sceneOffset, const QColor& color);

private:
    QList<Edge> m_edges;
    bool m_stageMode = false;
};
