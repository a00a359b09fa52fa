#pragma once

#include "models/zarn_node.h"
#include "utils/node_text_style.h"
#include "widgets/theme/color_scheme.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTextLayout>
#include <memory>
#include <optional>

class QPainter;

// One visible node on the canvas: where its body is drawn, its state flags and its cached text
// layout. Paints itself; the canvas decides everything else.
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
    // Everything this item may paint on (shadow, handle, button), for repaint regions.
    QRectF paintBounds() const;
    bool hasNotes() const;
    bool showsResizeHandle() const;
    bool showsAddChildButton() const;

    const Flags& flags() const { return m_flags; }
    void setFlags(const Flags& flags) { m_flags = flags; }
    // New data for the same id; the text layout is rebuilt only when text, styles or size changed.
    void update(const ZarnNode& node, QSizeF size, QPointF target);
    void setPosition(QPointF position) { m_position = position; }
    void setTarget(QPointF target) { m_target = target; }

    // `detail` false draws only the box (far zoomed out).
    void paint(QPainter& painter, const ColorScheme& scheme, const NodeTextStyle& style, bool detail) const;

    // Fill of a colour index in the palette of the theme's brightness.
    static QColor paletteColor(int colorIndex, bool dark);

private:
    void ensureTextLayout(const NodeTextStyle& style) const;
    void paintText(QPainter& painter, const QRectF& area, const NodeTextStyle& style) const;
    void paintImage(QPainter& painter, const QRectF& area, const ColorScheme& scheme,
                    const NodeTextStyle& style) const;

    ZarnNode m_node;
    QSizeF m_size;
    QPointF m_target;
    QPointF m_position;
    Flags m_flags;
    // Built lazily at paint time for the width it was laid out for.
    mutable std::unique_ptr<QTextLayout> m_layout;
    mutable double m_layoutWidth = -1;
    mutable NodeTextStyle m_layoutStyle;
    mutable int m_layoutMaxLines = 0;
    mutable double m_layoutHeight = 0;
    mutable std::optional<QImage> m_image; // decoded picture; a null image when it does not decode
};
