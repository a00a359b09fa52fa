/*
 * Keeps the last painted canvas frame in an image sized in device pixels and, on each prepare,
 * repaints only what changed. That can be scene areas reported through invalidateScene, strips
 * uncovered when a pan shifts the pixels in place, or the margins left after a zoom stretches the
 * old picture. viewMoved decides whether the view is in motion. While it moves, pans by partial
 * pixels and zooms within kMaxRescale reuse pixels only approximately, and a full sharp redraw
 * follows once m_inMotion is false again. All drawing goes through the caller's Draw callback, in
 * widget coordinates, with the cached view.
 */
#include "widgets/canvas/canvas_frame_cache.h"

#include <QPainter>
#include <QRegion>
#include <QScopeGuard>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

// Beyond this many pieces an area is drawn as its bounding box: each piece walks the items again.
constexpr int kMaxPieces = 12;
// A zoom in motion reuses the picture only this far from the zoom it was drawn at.
constexpr double kMaxRescale = 2;

// Examples: (3.0000001, -2) counts as whole pixels, while (2.5, 0) does not.
bool wholePixels(QPointF d) {
    return std::abs(d.x() - std::round(d.x())) < 1e-6 && std::abs(d.y() - std::round(d.y())) < 1e-6;
}

} // namespace

// Ignored while there is no valid frame, since the next prepare draws everything anyway.
void CanvasFrameCache::invalidateScene(const QRectF& sceneArea) {
    if (m_valid && !sceneArea.isEmpty())
        m_changed.append(sceneArea);
}

// Counts as motion when this move comes within motionGapMs of the previous move or of the end of
// the last frame.
void CanvasFrameCache::viewMoved() {
    m_inMotion = m_sinceMove.isValid() && m_sinceMove.elapsed() < motionGapMs;
    m_sinceMove.start();
}

void CanvasFrameCache::release() {
    m_image = QImage();
    m_spare = QImage();
    m_valid = false;
}

// Rounded outward: at ratio 2, device (3,3 5x5) becomes widget (1,1 3x3).
QRect CanvasFrameCache::widgetRect(const QRectF& deviceArea) const {
    const QRectF r(deviceArea.topLeft() / m_ratio, deviceArea.size() / m_ratio);
    return r.toAlignedRect();
}

bool CanvasFrameCache::prepare(QSize size, qreal ratio, const CanvasViewMatrix& view, QPointF origin,
                               const Draw& draw) {
    // A slow frame does not end a motion: the gap counts from the end of the last frame too.
    const auto restartGap = qScopeGuard([this] { m_sinceMove.start(); });
    const QSize device(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio)));
    // Over maxBytes at 4 bytes per pixel there is no cache at all. For example, 1000x800 at ratio
    // 2 needs 12,800,000 bytes.
    if (device.isEmpty() || qint64(device.width()) * device.height() * 4 > maxBytes) {
        release();
        return false;
    }
    bool full = !m_valid || m_image.size() != device || m_ratio != ratio || origin != m_origin ||
                (m_approximate && !m_inMotion);
    QRegion uncovered; // device pixels
    if (!full && !(view == m_view)) {
        if (view.scale == m_view.scale) {
            // The pan in device pixels. At ratio 1.5, moving by (2,0) gives (3,0), an exact shift.
            // Moving by (1,0) gives 1.5: at rest that means a full redraw; in motion the pixels
            // shift by 2 and m_view advances by 2/1.5, so it matches the pixels actually kept.
            const QPointF d = (view.translation - m_view.translation) * ratio;
            const QPoint whole(int(std::round(d.x())), int(std::round(d.y())));
            const bool exact = wholePixels(d);
            if (std::abs(d.x()) >= device.width() || std::abs(d.y()) >= device.height() ||
                (!exact && !m_inMotion)) {
                full = true;
            } else {
                uncovered = shift(whole);
                if (exact) {
                    m_view = view;
                } else {
                    // Rounded to whole pixels while moving; sharpened at rest.
                    m_view.translation += QPointF(whole) / ratio;
                    m_approximate = true;
                }
            }
        } else if (m_inMotion && view.scale / m_view.scale <= kMaxRescale &&
                   m_view.scale / view.scale <= kMaxRescale) {
            rescale(view, draw);
        } else {
            full = true;
        }
    }
    if (full) {
        if (m_image.size() != device)
            m_image = QImage(device, QImage::Format_ARGB32_Premultiplied);
        m_image.setDevicePixelRatio(ratio);
        m_ratio = ratio;
        m_view = view;
        m_origin = origin;
        m_valid = true;
        m_approximate = false;
        m_changed.clear();
        drawArea(QRect(QPoint(), size), draw);
        return true;
    }
    // The dirty region in widget coordinates. Scene changes map through m_view, which by now
    // matches the cached pixels, and are widened by two pixels on each side.
    QRegion dirty;
    for (const QRect& r : uncovered)
        dirty += widgetRect(r);
    const QTransform toWidget = m_view.toTransform();
    for (const QRectF& area : std::as_const(m_changed))
        dirty += toWidget.mapRect(area).toAlignedRect().adjusted(-2, -2, 2, 2);
    m_changed.clear();
    dirty &= QRect(QPoint(), size);
    // For example, 13 pieces are drawn as one bounding box.
    if (dirty.rectCount() > kMaxPieces) {
        drawArea(dirty.boundingRect(), draw);
    } else {
        for (const QRect& r : dirty)
            drawArea(r, draw);
    }
    return true;
}

void CanvasFrameCache::drawArea(const QRect& area, const Draw& draw) {
    if (area.isEmpty())
        return;
    // The image carries the device pixel ratio, so the painter works in widget coordinates. The
    // clip confines the callback to the area.
    QPainter painter(&m_image);
    painter.setClipRect(area);
    draw(painter, area, m_view);
}

// Requires |dx| < width and |dy| < height, which prepare checks. With 100x50 pixels and d =
// (10,-5), the uncovered region returned is the left 10 columns plus the bottom 5 rows.
QRegion CanvasFrameCache::shift(QPoint d) {
    const int w = m_image.width(), h = m_image.height();
    const int dx = d.x(), dy = d.y();
    if (dx == 0 && dy == 0)
        return {};
    const qsizetype stride = m_image.bytesPerLine();
    uchar* bits = m_image.bits();
    // The range of source columns that stay inside the image. With w = 100 and dx = 10, columns 0
    // to 89 move to 10 to 99.
    const int xFrom = std::max(0, -dx), xTo = std::min(w, w - dx);
    const size_t bytes = size_t(xTo - xFrom) * 4;
    const auto moveRow = [&](int y) {
        std::memmove(bits + y * stride + (xFrom + dx) * 4, bits + (y - dy) * stride + xFrom * 4, bytes);
    };
    // Rows are walked away from the side they move to, so each is read before it is written.
    if (dy > 0) {
        for (int y = h - 1; y >= dy; --y)
            moveRow(y);
    } else {
        for (int y = 0; y < h + dy; ++y)
            moveRow(y);
    }
    return QRegion(0, 0, w, h) - QRegion(dx, dy, w, h);
}

// Maps each old widget point p to k·(p − old translation) + new translation, where the new view
// places the same scene point. The images are then swapped, and the frame stays approximate until
// it is redrawn sharp.
void CanvasFrameCache::rescale(const CanvasViewMatrix& view, const Draw& draw) {
    if (m_spare.size() != m_image.size())
        m_spare = QImage(m_image.size(), m_image.format());
    m_spare.setDevicePixelRatio(m_ratio);
    const double k = view.scale / m_view.scale;
    const QTransform map(k, 0, 0, k, view.translation.x() - m_view.translation.x() * k,
                         view.translation.y() - m_view.translation.y() * k);
    const QSizeF logical = QSizeF(m_image.size()) / m_ratio;
    {
        QPainter painter(&m_spare);
        // Source mode replaces the spare's pixels outright, so nothing left from its earlier use
        // shows through.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setTransform(map);
        painter.drawImage(QPointF(), m_image);
    }
    std::swap(m_image, m_spare);
    m_view = view;
    m_approximate = true;
    // What the old picture does not reach is drawn at the new view.
    const QRectF covered = map.mapRect(QRectF(QPointF(), logical));
    // Only the pixels wholly covered count as reused. At logical size 100x80, with k = 0.5 and
    // both translations at 0, the right 50 columns and the bottom 40 rows are redrawn.
    const QRect inner(QPoint(int(std::ceil(covered.left())), int(std::ceil(covered.top()))),
                      QPoint(int(std::floor(covered.right())) - 1, int(std::floor(covered.bottom())) - 1));
    const QRegion margins = QRegion(QRect(QPoint(), logical.toSize())) - inner;
    for (const QRect& r : margins)
        drawArea(r, draw);
}
