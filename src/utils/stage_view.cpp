/*
 * Computes the stage camera: the zoom that makes a node readable, the view centred on the node,
 * and each frame of the glide between two views.
 */
#include "utils/stage_view.h"

#include <algorithm>
#include <cmath>

namespace StageView {

// The zoom is the smaller of the width and height fits, capped at maxScale and floored at the
// stage minimum. A missing size falls back to the default node size. A 1920×1080 viewport and a
// 188×76 node give fits of about 6.1 and 6.4, capped to 2.
double readableScale(QSizeF viewport, QSizeF nodeSize) {
    if (viewport.isEmpty())
        return 1;
    const double width = nodeSize.width() > 0 ? nodeSize.width() : CanvasGeometry::defaultNodeWidth;
    const double height = nodeSize.height() > 0 ? nodeSize.height() : CanvasGeometry::defaultNodeHeight;
    const double fit =
        std::min(viewport.width() * widthShare / width, viewport.height() * heightShare / height);
    const double scale = std::min(maxScale, fit);
    // A non-finite result falls back to 1 instead of the floor.
    if (!std::isfinite(scale))
        return 1;
    return std::max(CanvasGeometry::stageMinScale, scale);
}

CanvasViewMatrix targetView(QSizeF viewport, const QRectF& node) {
    return CanvasGeometry::centredOn(viewport, node.center(), readableScale(viewport, node.size()));
}

CanvasViewMatrix glideFrame(const CanvasViewMatrix& from, const CanvasViewMatrix& to, double progress,
                            QSizeF viewport) {
    const double t = std::clamp(progress, 0.0, 1.0);
    if (t >= 1 || !from.isFinite())
        return to;
    // Cubic ease-out: the frame moves fast at first and slows into the target.
    const double eased = 1 - std::pow(1 - t, 3);
    const double fromScale = CanvasGeometry::safeScale(from);
    const double toScale = CanvasGeometry::safeScale(to);
    // Geometric interpolation makes equal steps of eased progress multiply the zoom by equal
    // factors.
    const double scale = fromScale * std::pow(toScale / fromScale, eased);
    // The scene point at the viewport centre moves along a straight line.
    const QPointF middle(viewport.width() / 2, viewport.height() / 2);
    const QPointF fromPoint = from.inverted(middle);
    const QPointF toPoint = to.inverted(middle);
    const QPointF point = fromPoint + (toPoint - fromPoint) * eased;
    // The translation is chosen so that the interpolated scene point lands on the viewport centre.
    return {scale, middle - point * scale};
}

} // namespace StageView
