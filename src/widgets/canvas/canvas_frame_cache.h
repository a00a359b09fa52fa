#pragma once

#include "utils/canvas_geometry.h"

#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <functional>

// The canvas's picture kept between frames, in device pixels. A pan moves its pixels and draws only
// the strips that came into view; while the view is moving, a shift by a fraction of a pixel is
// rounded to whole pixels and a zoom is drawn from the scaled picture with only its uncovered margins
// drawn anew. Such a frame is marked approximate, and the owner draws it whole again (sharpens it)
// once the motion stops. Changed content is drawn again where it changed, at the current view.
class CanvasFrameCache {
public:
    // Draws the canvas inside `area` (widget coordinates) at `view`; the painter is clipped there.
    using Draw = std::function<void(QPainter& painter, const QRect& area, const CanvasViewMatrix& view)>;

    // Pictures above this size are not kept: the canvas is then drawn straight on the screen.
    static constexpr qint64 maxBytes = 160ll * 1024 * 1024;
    // View changes closer than this to the previous one (or to the end of the last frame) belong to
    // one motion.
    static constexpr qint64 motionGapMs = 100;

    // The drawing of a scene-view area changed (scene-view coordinates, as the items report them).
    void invalidateScene(const QRectF& sceneArea);
    void invalidateAll() { m_valid = false; }
    // The view changed: changes in quick succession are one motion, whose frames may be rounded or
    // scaled from the picture.
    void viewMoved();

    // Brings the picture up to `view` for a widget of `size` at device ratio `ratio`, drawing again
    // only what changed or came into view: every change of content must be reported above (an
    // exposed area alone is copied from the picture). A new scene `origin` moves every scene-view
    // coordinate, so the picture is drawn whole. Returns false when it would be too large to keep.
    bool prepare(QSize size, qreal ratio, const CanvasViewMatrix& view, QPointF origin, const Draw& draw);
    const QImage& image() const { return m_image; }
    // True while the picture only approximates the current view (rounded or scaled in motion).
    bool approximate() const { return m_approximate; }
    qint64 bytes() const { return m_image.sizeInBytes(); }
    // Frees the picture (the canvas is hidden).
    void release();

private:
    void drawArea(const QRect& area, const Draw& draw);
    // Moves the picture's pixels by whole device pixels; returns the device area left uncovered.
    QRegion shift(QPoint devicePixels);
    // Draws the picture scaled to `view` in motion, and the margins it does not cover anew.
    void rescale(const CanvasViewMatrix& view, const Draw& draw);
    QRect widgetRect(const QRectF& deviceArea) const;

    QImage m_image;
    QImage m_spare; // the scaled picture is drawn here, then swapped in
    CanvasViewMatrix m_view;
    QPointF m_origin;
    qreal m_ratio = 1;
    bool m_valid = false;
    bool m_approximate = false;
    bool m_inMotion = false;
    QList<QRectF> m_changed; // scene-view areas
    QElapsedTimer m_sinceMove;
};
