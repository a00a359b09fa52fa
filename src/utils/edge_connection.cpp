/*
 * Draws, compares and prints routed edges. toPath turns the four points into three straight
 * segments or one cubic curve, and returns an empty path when any point is non-finite or at least
 * 1e128 out, so a damaged route is never drawn in part.
 */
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

bool EdgeConnection::operator==(const EdgeConnection& other) const {
    // Compares raw doubles, so a route with a NaN coordinate is unequal even to itself.
    return m_isPolyline == other.m_isPolyline && same(m_start, other.m_start) &&
           same(m_control1, other.m_control1) && same(m_control2, other.m_control2) &&
           same(m_end, other.m_end);
}

QDebug operator<<(QDebug debug, const EdgeConnection& c) {
    // The saver restores the stream's spacing after nospace.
    QDebugStateSaver saver(debug);
    debug.nospace() << (c.isPolyline() ? "EdgeConnection(polyline " : "EdgeConnection(curve ") << c.start()
                    << ' ' << c.control1() << ' ' << c.control2() << ' ' << c.end() << ')';
    return debug;
}
