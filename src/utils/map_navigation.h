#pragma once

#include "models/zarn_node.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

// Moving the selection with the arrow keys, and keeping the selected node in view. Pure functions.
namespace map_navigation {

enum class Direction { left, right, up, down };

// Where an arrow key takes the selection among the shown nodes (boxes from `sizes`, 188 x 76 when
// missing). Left and Right go to the parent when it lies that way, else to the topmost child on that
// side, so the root's two columns follow their side; Up and Down go to the neighbour in the node's
// column: its siblings on the same side of their parent, or the top-level trees, ordered by height.
// None when there is nowhere to go or the selected node is not shown.
std::optional<QString> target(const QList<ZarnNode>& shownNodes, const QHash<QString, QSizeF>& sizes,
                              const QString& selectedId, Direction direction);

// How far to move the view so that `node` (viewport coordinates) lies at least `margin` inside the
// viewport; none when it already does. A node larger than the room left is centred.
std::optional<QPointF> followShift(const QRectF& node, QSizeF viewport, double margin);

} // namespace map_navigation
