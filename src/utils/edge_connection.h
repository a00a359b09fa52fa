#pragma once

#include <QPainterPath>
#include <QPointF>

class QDebug;

// A routed edge: a cubic Bézier curve from start to end through two control points, or, for a
// right-angle connector, three straight segments start–control1–control2–end. Immutable.
class EdgeConnection {
public:
    EdgeConnection() = default;
    EdgeConnection(QPointF start, QPointF control1, QPointF control2, QPointF end, bool isPolyline = false)
        : m_start(start), m_control1(control1), m_control2(control2), m_end(end), m_isPolyline(isPolyline) {}

    QPointF start() const { return m_start; }
    QPointF control1() const { return m_control1; }
    QPointF control2() const { return m_control2; }
    QPointF end() const { return m_end; }
    bool isPolyline() const { return m_isPolyline; }

    // The drawable route; empty when a point is not finite or too far out to draw.
    QPainterPath toPath() const;
    // The route at t in 0…1. A polyline maps 0…0.5 onto its first segment and 0.5…1 onto its last,
    // so t = 0.5 gives the first bend.
    QPointF pointAt(double t) const {
        if (!m_isPolyline)
            return cubicPointAt(t);
        if (t <= 0.5)
            return m_start + (m_control1 - m_start) * (2 * t);
        return m_control2 + (m_end - m_control2) * (2 * t - 1);
    }
    // The cubic Bézier of the four points at t, whatever the kind of route (used to score candidates).
    QPointF cubicPointAt(double t) const {
        const double u = 1 - t;
        const double a = u * u * u;
        const double b = 3 * u * u * t;
        const double c = 3 * u * t * t;
        const double d = t * t * t;
        return {a * m_start.x() + b * m_control1.x() + c * m_control2.x() + d * m_end.x(),
                a * m_start.y() + b * m_control1.y() + c * m_control2.y() + d * m_end.y()};
    }

    // Exact comparison of every coordinate (QPointF's own == is fuzzy).
    bool operator==(const EdgeConnection& other) const;

private:
    QPointF m_start;
    QPointF m_control1;
    QPointF m_control2;
    QPointF m_end;
    bool m_isPolyline = false;
};

QDebug operator<<(QDebug debug, const EdgeConnection& connection);
