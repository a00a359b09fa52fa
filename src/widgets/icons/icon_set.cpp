/*
 * Turns glyphs into QIcons and pixmaps. paintGlyph maps any rectangle onto the 24-unit grid,
 * clears the brush and calls drawGlyph inside save and restore. glyphIcon wraps an engine that
 * redraws on every request and dims disabled icons itself. glyphPixmap and glyphPixmapIcon render
 * fixed pixmaps instead.
 */
#include "widgets/icons/icon_set.h"

#include "widgets/icons/glyph_drawing.h"

#include <QIconEngine>
#include <QPainter>

namespace {

void paintGlyph(QPainter& painter, const QRect& rect, Glyph glyph, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.topLeft());
    // Scales so the 24-unit grid fills the rect: a 48 by 48 rect gives a factor of 2.
    painter.scale(rect.width() / 24.0, rect.height() / 24.0);
    // drawStrokes relies on an empty brush at the start.
    painter.setBrush(Qt::NoBrush);
    drawGlyph(painter, glyph, color);
    painter.restore();
}

class GlyphIconEngine final : public QIconEngine {
public:
    GlyphIconEngine(Glyph glyph, const QColor& color) : m_glyph(glyph), m_color(color) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        QColor color = m_color;
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * 0.38);
        paintGlyph(*painter, rect, m_glyph, color);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QIconEngine* clone() const override { return new GlyphIconEngine(m_glyph, m_color); }

private:
    Glyph m_glyph;
    QColor m_color;
};

} // namespace

QIcon glyphIcon(Glyph glyph, const QColor& color) {
    return QIcon(new GlyphIconEngine(glyph, color));
}

QPixmap glyphPixmap(Glyph glyph, const QColor& color, int size, qreal devicePixelRatio) {
    // Physical pixels: size 24 at ratio 2 gives a 48 by 48 pixmap.
    const QSize pixels = QSize(size, size) * devicePixelRatio;
    QPixmap result(pixels);
    result.fill(Qt::transparent);
    {
        QPainter painter(&result);
        paintGlyph(painter, QRect(QPoint(0, 0), pixels), glyph, color);
    }
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

QIcon glyphPixmapIcon(Glyph glyph, const QColor& color) {
    QIcon icon;
    // Rendered at ratio 1, so QIcon chooses among three physical sizes.
    for (int size : {24, 48, 112})
        icon.addPixmap(glyphPixmap(glyph, color, size));
    return icon;
}
