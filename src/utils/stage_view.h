#pragma once

#include "utils/canvas_geometry.h"

#include <QRectF>
#include <QSizeF>

// Where a stage looks when it walks to a node: the node centred at a readable size, reached by a
// short eased glide. Pure, shared by the stage, the pre-flight check and the benchmarks.
namespace StageView {

constexpr int glideMs = 300;
// A node is drawn at most twice its size, and at most this share of the viewport.
constexpr double maxScale = 2.0;
constexpr double widthShare = 0.6;
constexpr double heightShare = 0.45;

// The zoom at which the stage shows a node of `nodeSize` (scene units) in `viewport`.
double readableScale(QSizeF viewport, QSizeF nodeSize);
// That zoom with the node's centre in the middle of the viewport; `node` in scene-view units.
CanvasViewMatrix targetView(QSizeF viewport, const QRectF& node);
// The glide at `progress` (0..1, clamped), eased out; the zoom moves geometrically so that the
// scene point under the viewport centre travels smoothly.
CanvasViewMatrix glideFrame(const CanvasViewMatrix& from, const CanvasViewMatrix& to, double progress,
                            QSizeF viewport);

} // namespace StageView
