#pragma once

#include "painting/edge_route_cache.h"

#include <QRectF>
#include <utility>

class QPainter;

// Paints a map's edges from its route cache: strokes, arrowheads and the sheet's labels. Painting
// skips routes whose bounds miss the exposed rectangle, and strokes only the exposed pieces of long
// routes. Not thread-safe: one painter per view or export.
class EdgePainter {
public:
    EdgePainter() = default;
    explicit EdgePainter(const EdgeLook& look) : m_routes(look) {}

    // The routes, brought up to date on the next paint.
    EdgeRouteCache& routes() { return m_routes; }
    void setInput(EdgePaintInput input) { m_routes.setInput(std::move(input)); }
    const EdgePaintInput& input() const { return m_routes.input(); }
    bool shouldRepaint(const EdgePaintInput& next) const { return m_routes.shouldRepaint(next); }
    const QList<PaintedEdge>& edges() { return m_routes.edges(); }
    int routesComputedLastUpdate() const { return m_routes.routesComputedLastUpdate(); }
    QRectF takeChangedArea() { return m_routes.takeChangedArea(); }

    // Paints the edges whose bounds meet `exposed` (painting coordinates); all when it is empty.
    void paint(QPainter& painter, const QRectF& exposed = {});

private:
    EdgeRouteCache m_routes;
};
