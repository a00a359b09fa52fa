#pragma once

#include "models/zarn_node.h"
#include "utils/node_text_style.h"
#include "widgets/theme/color_scheme.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

class QPainter;

// One visible node on the canvas: where its body is drawn and its state flags. Paints its box through
// the shared node painter (which caches text layouts and pictures) plus its interactive handles.
class CanvasNodeItem {
public:
    struct Flags {
        bool selected = false;
        bool highlighted = false;
        bool editing = false;
        bool hovered = false;
        bool addChildOnLeft = false;
        bool readOnly = false;
        bool stageMode = false;
        bool stageScaled = false;
        bool canAddChild = false;
        int hiddenCount = 0; // nodes hidden by this node's fold
        bool operator==(const Flags&) const = default;
    };

    static constexpr double cornerRadius = 18;
    static constexpr double paddingX = 16;
    static constexpr double paddingY = 13;
    static constexpr double addChildButtonSize = 36;
    static constexpr double resizeHandleBox = 44;
    static constexpr double resizeHandleOverhang = 10;
    static constexpr double notesBadgeArea = 32;

    CanvasNodeItem(const ZarnNode& node, QSizeF size, QPointF position);

    const ZarnNode& node() const { return m_node; }
    const QString& id() const { return m_node.id(); }
    QSizeF size() const { return m_size; }
    // Target place of the body (scene-view coordinates) and where it is drawn now (animated).
    QPointF targetPosition() const { return m_target; }
    QPointF position() const { return m_position; }
    QRectF bodyRect() const { return {m_position, m_size}; }
    // The whole node view: the body plus the strip that holds the add-child button.
    QRectF viewRect() const;
    QRectF addChildButtonRect() const;
    QRectF resizeHandleRect() const;
    QRectF notesBadgeRect() const;
    // The fold mark, on the side the branch grows to.
    QRectF foldMarkRect() const;
    // Everything this item may paint on (shadow, handle, button), for repaint regions.
    QRectF paintBounds() const { return paintBoundsAt(m_position); }
    QRectF paintBoundsAt(QPointF position) const;
    bool hasNotes() const;
    bool showsResizeHandle() const;
    bool showsAddChildButton() const;
    bool showsFoldMark() const { return m_flags.hiddenCount > 0 && !m_flags.stageMode; }
    // A node with a link shows a mark (on the stage too); not while its text is edited.
    bool showsLinkMark() const;
    QRectF linkMarkRect() const;

    const Flags& flags() const { return m_flags; }
    // Returns true when the border changes state (selected or highlighted): the change then glides
    // from the drawn border to the new one as the canvas advances `setDecorationProgress`.
    bool setFlags(const Flags& flags);
    // 0 at the start of a border change, 1 once it is done.
    void setDecorationProgress(double t) { m_decorationT = t; }
    double decorationProgress() const { return m_decorationT; }
    // The border as drawn now (between the old and the new state while it changes).
    double borderWidth() const;
    QColor borderColor(const ColorScheme& scheme) const;
    void update(const ZarnNode& node, QSizeF size, QPointF target) {
        m_node = node;
        m_size = size;
        m_target = target;
    }
    void setPosition(QPointF position) { m_position = position; }
    void setTarget(QPointF target) { m_target = target; }

    // `detail` false draws only the box (far zoomed out).
    void paint(QPainter& painter, const ColorScheme& scheme, const NodeTextStyle& style, bool detail) const;

private:
    void paintHandles(QPainter& painter, const ColorScheme& scheme) const;

    ZarnNode m_node;
    QSizeF m_size;
    QPointF m_target;
    QPointF m_position;
    Flags m_flags;
    Flags m_decorationFrom;
    double m_decorationT = 1;
};
