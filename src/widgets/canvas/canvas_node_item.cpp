#include "widgets/canvas/canvas_node_item.h"

#include "state/zarn_map_controller.h"
#include "utils/canvas_geometry.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTextOption>
#include <array>
#include <cmath>

namespace {

constexpr std::array<QRgb, 6> kLightPalette{0xFFEFF6FF, 0xFFEAF7EF, 0xFFFFF6DF,
                                            0xFFF4ECFF, 0xFFFFECEC, 0xFFEAF7F7};
constexpr std::array<QRgb, 6> kDarkPalette{0xFF183247, 0xFF173725, 0xFF463814,
                                           0xFF34234B, 0xFF4A2424, 0xFF173B3D};

QFont fontFor(const NodeTextStyle& style) {
    QFont font(style.family);
    font.setPixelSize(std::max(1, int(std::lround(style.fontSize))));
    font.setWeight(QFont::Weight(style.weight));
    font.setItalic(style.italic);
    return font;
}

// A soft shadow without a blur pass: a few widening translucent outlines.
void paintShadow(QPainter& painter, const QRectF& rect, double radius, QPointF offset, double opacity,
                 double blur) {
    painter.setPen(Qt::NoPen);
    constexpr int kSteps = 3;
    for (int i = kSteps; i >= 1; --i) {
        const double grow = blur / 2 * i / kSteps;
        QColor c(0, 0, 0);
        c.setAlphaF(opacity / kSteps);
        painter.setBrush(c);
        painter.drawRoundedRect(rect.translated(offset).adjusted(-grow, -grow, grow, grow), radius + grow,
                                radius + grow);
    }
}

} // namespace

CanvasNodeItem::CanvasNodeItem(const ZarnNode& node, QSizeF size, QPointF position)
    : m_node(node), m_size(size), m_target(position), m_position(position) {}

QRectF CanvasNodeItem::viewRect() const {
    const QRectF body = bodyRect();
    return m_flags.addChildOnLeft ? body.adjusted(-CanvasGeometry::addChildShift, 0, 0, 0)
                                  : body.adjusted(0, 0, CanvasGeometry::addChildShift, 0);
}

QRectF CanvasNodeItem::addChildButtonRect() const {
    const QRectF body = bodyRect();
    const double cx = m_flags.addChildOnLeft ? body.left() : body.right();
    const double half = addChildButtonSize / 2;
    return {cx - half, body.center().y() - half, addChildButtonSize, addChildButtonSize};
}

QRectF CanvasNodeItem::resizeHandleRect() const {
    const QRectF body = bodyRect();
    const QPointF bottomRight = body.bottomRight() + QPointF(resizeHandleOverhang, resizeHandleOverhang);
    return {bottomRight - QPointF(resizeHandleBox, resizeHandleBox), bottomRight};
}

QRectF CanvasNodeItem::notesBadgeRect() const {
    const QRectF body = bodyRect();
    return {body.right() - notesBadgeArea, body.top(), notesBadgeArea, notesBadgeArea};
}

QRectF CanvasNodeItem::paintBounds() const {
    return viewRect().united(resizeHandleRect()).united(addChildButtonRect()).adjusted(-12, -12, 12, 20);
}

bool CanvasNodeItem::hasNotes() const {
    return m_node.notes() && !m_node.notes()->trimmed().isEmpty();
}

bool CanvasNodeItem::showsResizeHandle() const {
    return m_flags.selected && !m_flags.editing && !m_flags.readOnly && !m_flags.stageMode;
}

bool CanvasNodeItem::showsAddChildButton() const {
    return m_flags.hovered && !m_flags.editing && !m_flags.readOnly && !m_flags.stageMode &&
           m_flags.canAddChild;
}

void CanvasNodeItem::update(const ZarnNode& node, QSizeF size, QPointF target) {
    const bool textChanged = !node.isSameAs(m_node) &&
                             (node.text() != m_node.text() || node.textStyles() != m_node.textStyles() ||
                              node.height() != m_node.height() || node.imageData() != m_node.imageData());
    if (textChanged || size != m_size)
        m_layoutWidth = -1;
    if (!node.isSameAs(m_node) && node.imageData() != m_node.imageData())
        m_image.reset();
    m_node = node;
    m_size = size;
    m_target = target;
}

QColor CanvasNodeItem::paletteColor(int colorIndex, bool dark) {
    const int index = ((colorIndex % 6) + 6) % 6;
    return QColor::fromRgba(dark ? kDarkPalette[index] : kLightPalette[index]);
}

void CanvasNodeItem::ensureTextLayout(const NodeTextStyle& style) const {
    const double width = std::max(1.0, m_size.width() - 2 * paddingX);
    const bool limited = m_node.height().has_value() && !m_flags.stageScaled;
    const int maxLines =
        limited ? CanvasGeometry::maxLinesForHeight(m_flags.stageMode, m_size.height(), style.fontSize) : 0;
    if (m_layout && m_layoutWidth == width && m_layoutStyle == style && m_layoutMaxLines == maxLines)
        return;
    m_layoutWidth = width;
    m_layoutStyle = style;
    m_layoutMaxLines = maxLines;

    const QString& raw = m_node.text();
    qsizetype lead = 0;
    while (lead < raw.size() && raw.at(lead).isSpace())
        ++lead;
    QString text = raw.trimmed();
    const QFont base = fontFor(style);
    QList<QTextLayout::FormatRange> formats;
    for (const ZarnTextStyleRange& range :
         ZarnMapController::normalizedTextStyles(raw, m_node.textStyles())) {
        const qsizetype start = std::max<qsizetype>(0, range.start() - lead);
        const qsizetype end = std::min<qsizetype>(text.size(), range.end() - lead);
        if (start >= end)
            continue;
        QTextCharFormat format;
        if (range.fontSize()) {
            QFont sized;
            sized.setPixelSize(std::max(1, int(std::lround(*range.fontSize()))));
            format.setFont(sized, QTextCharFormat::FontPropertiesSpecifiedOnly);
        }
        if (range.bold())
            format.setFontWeight(800);
        if (range.italic())
            format.setFontItalic(true);
        if (range.underline())
            format.setFontUnderline(true);
        formats.append({int(start), int(end - start), format});
    }

    const double lineHeight = style.fontSize * style.lineHeight;
    const auto layOut = [&](const QString& content) {
        m_layout = std::make_unique<QTextLayout>(content, base);
        QTextOption option(Qt::AlignHCenter);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        m_layout->setTextOption(option);
        m_layout->setFormats(formats);
        m_layout->beginLayout();
        int count = 0;
        for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, count * lineHeight + (lineHeight - line.height()) / 2));
            ++count;
        }
        m_layout->endLayout();
        return count;
    };
    const int lines = layOut(text);
    if (maxLines > 0 && lines > maxLines) {
        // Keep the lines that fit and end the last one with an ellipsis.
        const QTextLine last = m_layout->lineAt(maxLines - 1);
        const QString head = text.left(last.textStart());
        const QString rest = text.mid(last.textStart()).simplified();
        const QString elided =
            QFontMetricsF(base).elidedText(rest + QStringLiteral("…"), Qt::ElideRight, width);
        text = head + (elided.endsWith(QStringLiteral("…")) ? elided : elided + QStringLiteral("…"));
        layOut(text);
    }
    m_layoutHeight = m_layout->lineCount() * lineHeight;
}

void CanvasNodeItem::paintText(QPainter& painter, const QRectF& area, const NodeTextStyle& style) const {
    ensureTextLayout(style);
    const double top = area.top() + (area.height() - m_layoutHeight) / 2;
    m_layout->draw(&painter, QPointF(area.left(), top));
}

void CanvasNodeItem::paintImage(QPainter& painter, const QRectF& area, const ColorScheme& scheme,
                                const NodeTextStyle& style) const {
    if (!m_image) {
        const QByteArray base64 = m_node.imageData().value_or(QByteArray()).trimmed();
        const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
        QImage image;
        if (decoded && !decoded.decoded.isEmpty())
            image.loadFromData(decoded.decoded);
        // Keep a copy small enough to draw quickly; the node box is at most 560 wide.
        if (!image.isNull() && (image.width() > 1200 || image.height() > 1200))
            image = image.scaled(1200, 1200, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        m_image = image;
    }
    const bool hasCaption = !m_node.text().trimmed().isEmpty();
    double captionHeight = 0;
    if (hasCaption) {
        ensureTextLayout(style);
        captionHeight = std::min(m_layoutHeight, area.height() / 2) + 10;
    }
    const QRectF imageArea(area.left(), area.top(), area.width(),
                           std::max(1.0, area.height() - captionHeight));
    QPainterPath clip;
    clip.addRoundedRect(imageArea, 12, 12);
    painter.save();
    painter.setClipPath(clip, Qt::IntersectClip);
    QColor fill = scheme.surface;
    fill.setAlphaF(0.54);
    painter.fillRect(imageArea, fill);
    if (!m_image->isNull()) {
        const QSizeF fitted = QSizeF(m_image->size()).scaled(imageArea.size(), Qt::KeepAspectRatio);
        const QRectF target(imageArea.center() - QPointF(fitted.width(), fitted.height()) / 2, fitted);
        painter.drawImage(target, *m_image);
    } else {
        // Broken picture: a framed square with a diagonal.
        const QRectF icon(imageArea.center() - QPointF(21, 21), QSizeF(42, 42));
        painter.setPen(QPen(scheme.onSurfaceVariant, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(icon.adjusted(6, 6, -6, -6), 4, 4);
        painter.drawLine(icon.topLeft() + QPointF(4, 4), icon.bottomRight() - QPointF(4, 4));
    }
    painter.restore();
    if (hasCaption)
        paintText(painter, QRectF(area.left(), imageArea.bottom() + 10, area.width(), captionHeight - 10),
                  style);
}

void CanvasNodeItem::paint(QPainter& painter, const ColorScheme& scheme, const NodeTextStyle& style,
                           bool detail) const {
    const QRectF body = bodyRect();
    const QColor fill = paletteColor(m_node.colorIndex(), scheme.dark);
    const bool strong = m_flags.selected || m_flags.highlighted;
    const QColor border = m_flags.highlighted ? scheme.tertiary
                          : m_flags.selected  ? scheme.primary
                                              : scheme.outlineVariant;
    if (!detail) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(strong ? border : fill);
        painter.drawRect(body);
        return;
    }
    paintShadow(painter, body, cornerRadius, {0, 5}, scheme.dark ? 0.28 : 0.12, 12);
    const double borderWidth = strong ? 3 : 1;
    painter.setPen(QPen(border, borderWidth));
    painter.setBrush(fill);
    painter.drawRoundedRect(
        body.adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2), cornerRadius,
        cornerRadius);

    if (!m_flags.editing) {
        painter.setPen(scheme.onSurface);
        const QRectF content = body.adjusted(paddingX, paddingY, -paddingX, -paddingY);
        if (m_node.hasImage())
            paintImage(painter, content, scheme, style);
        else
            paintText(painter, content, style);
    }

    if (!m_flags.editing && hasNotes()) {
        const QRectF badge(notesBadgeRect().topRight() - QPointF(28, 0), QSizeF(28, 28));
        paintShadow(painter, badge, 14, {0, 2}, 0.18, 8);
        painter.setPen(QPen(scheme.surface, 2));
        painter.setBrush(scheme.primary);
        painter.drawEllipse(badge.adjusted(1, 1, -1, -1));
        painter.setPen(QPen(scheme.onPrimary, 1.6, Qt::SolidLine, Qt::RoundCap));
        const QPointF c = badge.center();
        for (int i = -1; i <= 1; ++i)
            painter.drawLine(c + QPointF(-4.5, i * 3.5), c + QPointF(i == 1 ? 1.5 : 4.5, i * 3.5));
    }

    if (showsResizeHandle()) {
        const QRectF square(resizeHandleRect().center() - QPointF(14, 14), QSizeF(28, 28));
        paintShadow(painter, square, 14, {0, 3}, 0.18, 8);
        painter.setPen(Qt::NoPen);
        painter.setBrush(scheme.primary);
        painter.drawRoundedRect(square, 14, 14);
        painter.setPen(QPen(scheme.onPrimary, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF c = square.center();
        painter.drawLine(c + QPointF(-5, -5), c + QPointF(5, 5));
        painter.drawPolyline(QPolygonF({c + QPointF(-5, -1), c + QPointF(-5, -5), c + QPointF(-1, -5)}));
        painter.drawPolyline(QPolygonF({c + QPointF(5, 1), c + QPointF(5, 5), c + QPointF(1, 5)}));
    }

    if (showsAddChildButton()) {
        const QRectF button = addChildButtonRect();
        paintShadow(painter, button, 18, {0, 3}, 0.24, 10);
        painter.setPen(QPen(scheme.surface, 2));
        painter.setBrush(scheme.primary);
        painter.drawEllipse(button.adjusted(1, 1, -1, -1));
        painter.setPen(QPen(scheme.onPrimary, 2.4, Qt::SolidLine, Qt::RoundCap));
        const QPointF c = button.center();
        painter.drawLine(c + QPointF(-7, 0), c + QPointF(7, 0));
        painter.drawLine(c + QPointF(0, -7), c + QPointF(0, 7));
    }
}
