/*
 * Places one node's body and its handles in scene-view coordinates and paints them. Every rect is
 * derived from the drawn position, while m_target keeps where the node should end up. A change of
 * the selected or highlighted state glides: setFlags keeps the old flags and resets the progress,
 * and borderWidth and borderColor blend old and new until the progress reaches 1. paint draws
 * either a plain box when zoomed out or the full node through NodePainter, followed by its link
 * and fold marks and its handles.
 */
#include "widgets/canvas/canvas_node_item.h"

#include "painting/box_shadow.h"
#include "painting/node_painter.h"
#include "painting/node_palette.h"
#include "utils/canvas_geometry.h"

#include <QPainter>
#include <QPolygonF>

// The drawn position starts at the target, so a new item appears in place.
CanvasNodeItem::CanvasNodeItem(const ZarnNode& node, QSizeF size, QPointF position)
    : m_node(node), m_size(size), m_target(position), m_position(position) {}

QRectF CanvasNodeItem::viewRect() const {
    const QRectF body = bodyRect();
    // Widens the body by addChildShift on the side that holds the button.
    return m_flags.addChildOnLeft ? body.adjusted(-CanvasGeometry::addChildShift, 0, 0, 0)
                                  : body.adjusted(0, 0, CanvasGeometry::addChildShift, 0);
}

QRectF CanvasNodeItem::addChildButtonRect() const {
    const QRectF body = bodyRect();
    // Centred on the body's left or right edge: a body of (0, 0, 100, 40) with the button on the
    // right gives (82, 2, 36, 36).
    const double cx = m_flags.addChildOnLeft ? body.left() : body.right();
    const double half = addChildButtonSize / 2;
    return {cx - half, body.center().y() - half, addChildButtonSize, addChildButtonSize};
}

QRectF CanvasNodeItem::resizeHandleRect() const {
    const QRectF body = bodyRect();
    // The hit box overhangs the body corner by 10: a body of (0, 0, 100, 40) gives the box from
    // (66, 6) to (110, 50).
    const QPointF bottomRight = body.bottomRight() + QPointF(resizeHandleOverhang, resizeHandleOverhang);
    return {bottomRight - QPointF(resizeHandleBox, resizeHandleBox), bottomRight};
}

QRectF CanvasNodeItem::notesBadgeRect() const {
    const QRectF body = bodyRect();
    // A square in the body's top-right corner.
    return {body.right() - notesBadgeArea, body.top(), notesBadgeArea, notesBadgeArea};
}

QRectF CanvasNodeItem::foldMarkRect() const {
    return NodePainter::foldMarkRect(bodyRect(), m_flags.addChildOnLeft, m_flags.hiddenCount);
}

QRectF CanvasNodeItem::paintBoundsAt(QPointF position) const {
    // Fixed margins (add-child button on either side, resize handle, shadows): cheap enough to test
    // every item of a large map on every frame.
    constexpr double side = CanvasGeometry::addChildShift + 12;
    const QRectF body(position, m_size);
    // Adds addChildShift + 12 on each side, 14 above and the handle overhang plus 22 below.
    const QRectF bounds = body.adjusted(-side, -14, side, resizeHandleOverhang + 22);
    // The fold mark can reach past those margins, so its rect, grown by 2, is united in.
    if (!showsFoldMark())
        return bounds;
    const QRectF mark = NodePainter::foldMarkRect(body, m_flags.addChildOnLeft, m_flags.hiddenCount);
    return bounds.united(mark.adjusted(-2, -2, 2, 2));
}

namespace {

// Carries only the colours and the selected and highlighted state that the state-border functions
// read; borderWidth passes an empty scheme.
NodePaintOptions stateOptions(const CanvasNodeItem::Flags& flags, const ColorScheme& scheme) {
    NodePaintOptions options;
    options.colors = {scheme.primary, scheme.onPrimary, scheme.tertiary,        scheme.outlineVariant,
                      scheme.surface, scheme.onSurface, scheme.onSurfaceVariant};
    options.selected = flags.selected;
    options.highlighted = flags.highlighted;
    return options;
}

// A linear blend of each RGB channel and alpha: t = 0.5 between black and white gives (0.5, 0.5,
// 0.5).
QColor mixed(const QColor& a, const QColor& b, double t) {
    const QColor x = a.toRgb(), y = b.toRgb();
    const auto channel = [t](double p, double q) { return p + (q - p) * t; };
    return QColor::fromRgbF(float(channel(x.redF(), y.redF())), float(channel(x.greenF(), y.greenF())),
                            float(channel(x.blueF(), y.blueF())), float(channel(x.alphaF(), y.alphaF())));
}

} // namespace

bool CanvasNodeItem::setFlags(const Flags& flags) {
    // Only these two flags start a glide; every other flag takes effect at once.
    const bool borderChanged = flags.selected != m_flags.selected || flags.highlighted != m_flags.highlighted;
    if (borderChanged) {
        // The glide starts from the previous flags' border, with the progress back at 0.
        m_decorationFrom = m_flags;
        m_decorationT = 0;
    }
    m_flags = flags;
    return borderChanged;
}

double CanvasNodeItem::borderWidth() const {
    const double to = NodePainter::stateBorderWidth(stateOptions(m_flags, {}));
    if (m_decorationT >= 1)
        return to;
    const double from = NodePainter::stateBorderWidth(stateOptions(m_decorationFrom, {}));
    // From a width of 1 to 3 at progress 0.25 gives 1.5.
    return from + (to - from) * m_decorationT;
}

QColor CanvasNodeItem::borderColor(const ColorScheme& scheme) const {
    const QColor to = NodePainter::stateBorderColor(stateOptions(m_flags, scheme));
    if (m_decorationT >= 1)
        return to;
    return mixed(NodePainter::stateBorderColor(stateOptions(m_decorationFrom, scheme)), to, m_decorationT);
}

bool CanvasNodeItem::hasNotes() const {
    // Notes made only of whitespace do not count.
    return m_node.notes() && !m_node.notes()->trimmed().isEmpty();
}

bool CanvasNodeItem::showsLinkMark() const {
    return !m_flags.editing && NodePainter::hasLink(m_node);
}

QRectF CanvasNodeItem::linkMarkRect() const {
    return NodePainter::linkMarkRect(bodyRect());
}

bool CanvasNodeItem::showsResizeHandle() const {
    return m_flags.selected && !m_flags.editing && !m_flags.readOnly && !m_flags.stageMode;
}

bool CanvasNodeItem::showsAddChildButton() const {
    return m_flags.hovered && !m_flags.editing && !m_flags.readOnly && !m_flags.stageMode &&
           m_flags.canAddChild;
}

void CanvasNodeItem::paint(QPainter& painter, const ColorScheme& scheme, const NodeTextStyle& style,
                           bool detail) const {
    const QRectF body = bodyRect();
    const bool strong = m_flags.selected || m_flags.highlighted;
    if (!detail) {
        // Far zoomed out: a plain box, the state colour for selected and highlighted nodes.
        painter.setPen(Qt::NoPen);
        // Highlighted wins over selected.
        painter.setBrush(m_flags.highlighted ? scheme.tertiary
                         : strong            ? scheme.primary
                                             : NodePalette::fill(m_node.colorIndex(), scheme.dark));
        painter.drawRect(body);
        if (showsFoldMark()) {
            painter.setBrush(scheme.primary);
            painter.drawRect(foldMarkRect());
        }
        return;
    }
    NodePaintOptions options;
    options.textStyle = style;
    options.dark = scheme.dark;
    options.colors = {scheme.primary, scheme.onPrimary, scheme.tertiary,        scheme.outlineVariant,
                      scheme.surface, scheme.onSurface, scheme.onSurfaceVariant};
    options.selected = m_flags.selected;
    options.highlighted = m_flags.highlighted;
    options.editing = m_flags.editing;
    options.stageMode = m_flags.stageMode;
    options.stageScaled = m_flags.stageScaled;
    // Set only during a glide; otherwise they stay unset for NodePainter.
    if (m_decorationT < 1) {
        options.borderWidth = borderWidth();
        options.borderColor = borderColor(scheme);
    }
    NodePainter::paint(painter, body, m_node, options);
    if (showsLinkMark())
        NodePainter::paintLinkMark(painter, body, options);
    if (showsFoldMark())
        NodePainter::paintFoldMark(painter, body, m_flags.addChildOnLeft, m_flags.hiddenCount, options);
    paintHandles(painter, scheme);
}

void CanvasNodeItem::paintHandles(QPainter& painter, const ColorScheme& scheme) const {
    if (showsResizeHandle()) {
        // Drawn as a 28-unit circle centred in the 44-unit hit box, so the grab area is larger
        // than what is shown.
        const QRectF square(resizeHandleRect().center() - QPointF(14, 14), QSizeF(28, 28));
        BoxShadow::paint(painter, square, 14, QColor(0, 0, 0, 46), {0, 3}, 8);
        painter.setPen(Qt::NoPen);
        painter.setBrush(scheme.primary);
        painter.drawRoundedRect(square, 14, 14);
        painter.setPen(QPen(scheme.onPrimary, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF c = square.center();
        // A diagonal with a corner at each end, drawn as two polylines.
        painter.drawLine(c + QPointF(-5, -5), c + QPointF(5, 5));
        painter.drawPolyline(QPolygonF({c + QPointF(-5, -1), c + QPointF(-5, -5), c + QPointF(-1, -5)}));
        painter.drawPolyline(QPolygonF({c + QPointF(5, 1), c + QPointF(5, 5), c + QPointF(1, 5)}));
    }
    if (showsAddChildButton()) {
        const QRectF button = addChildButtonRect();
        BoxShadow::paint(painter, button, 18, QColor(0, 0, 0, 61), {0, 3}, 10);
        painter.setPen(QPen(scheme.surface, 2));
        painter.setBrush(scheme.primary);
        // Inset by 1 so that the 2-wide surface outline stays inside the button rect.
        painter.drawEllipse(button.adjusted(1, 1, -1, -1));
        painter.setPen(QPen(scheme.onPrimary, 2.4, Qt::SolidLine, Qt::RoundCap));
        const QPointF c = button.center();
        painter.drawLine(c + QPointF(-7, 0), c + QPointF(7, 0));
        painter.drawLine(c + QPointF(0, -7), c + QPointF(0, 7));
    }
}
