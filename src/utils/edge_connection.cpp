#include "utils/edge_connection.h"

#include <QDebug>
#include <cmath>

namespace {

// QPainterPath drops such points with a warning; a route holding one is not drawn at all.
bool isDrawable(QPointF p) {
    constexpr double limit = 1e128;
    return std::isfinite(p.x()) && std::isfinite(p.y()) && std::abs(p.x()) < limit && std::abs(p.y()) < limit;
}

bool same(QPointF a, QPointF b) {
    return a.x() == b.x() && a.y() == b.y();
}

QPointF lerp(QPointF a, QPointF b, double t) {
    return a + (b - a) * t;
}

} // namespace

QPainterPath EdgeConnection::toPath() const {
    QPainterPath path;
    if (!isDrawable(m_start) || !isDrawable(m_control1) || !isDrawable(m_control2) || !isDrawable(m_end))
        return path;
    path.moveTo(m_start);
    if (m_isPolyline) {
        path.lineTo(m_control1);
        path.lineTo(m_control2);
        path.lineTo(m_end);
    } else {
        path.cubicTo(m_control1, m_control2, m_end);
    }
    return path;
}

QPointF EdgeConnection::pointAt(double t) const {
    if (!m_isPolyline)
        return cubicPointAt(t);
    if (t <= 0.5)
        return lerp(m_start, m_control1, 2 * t);
    return lerp(m_control2, m_end, 2 * t - 1);
}

QPointF EdgeConnection::cubicPointAt(double t) const {
    const double u = 1 - t;
    const double a = u * u * u;
    const double b = 3 * u * u * t;
    const double c = 3 * u * t * t;
    const double d = t * t * t;
    return {a * m_start.x() + b * m_control1.x() + c * m_control2.x() + d * m_end.x(),
            a * m_start.y() + b * m_control1.y() + c * m_control2.y() + d * m_end.y()};
}

bool EdgeConnection::operator==(const EdgeConnection& other) const {
    return m_isPolyline == other.m_isPolyline && same(m_start, other.m_start) &&
           same(m_control1, other.m_control1) && same(m_control2, other.m_control2) &&
           same(m_end, other.m_end);
}

QDebug operator<<(QDebug debug, const EdgeConnection& c) {
    QDebugStateSaver saver(debug);
    debug.nospace() << (c.isPolyline() ? "EdgeConnection(polyline " : "EdgeConnection(curve ") << c.start()
                    << ' ' << c.control1() << ' ' << c.control2() << ' ' << c.end() << ')';
    return debug;
}
