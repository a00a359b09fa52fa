/*
 * Wraps a drawing callback and a colour into a QIcon. Its engine paints on a 24×24 design grid
 * scaled to whatever rectangle Qt requests. Pixmaps come from the same paint path, drawn onto a
 * transparent pixmap. clone copies the callback and the colour, so copied icons draw the same way.
 */
#include "widgets/line_icon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

namespace {

class LineIconEngine final : public QIconEngine {
public:
    LineIconEngine(LineIconDrawing draw, const QColor& color) : m_draw(std::move(draw)), m_color(color) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        QColor color = m_color;
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * 0.38);
        // save/restore keeps the callback's pen and transform changes from leaking into the
        // caller's painter.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.topLeft());
        // Example: an 18 px icon scales the grid by 18/24 = 0.75.
        painter->scale(rect.width() / 24.0, rect.height() / 24.0);
        painter->setBrush(Qt::NoBrush);
        m_draw(*painter, color);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QIconEngine* clone() const override { return new LineIconEngine(m_draw, m_color); }

private:
    LineIconDrawing m_draw;
    QColor m_color;
};

} // namespace

QIcon lineIcon(LineIconDrawing draw, const QColor& color) {
    return QIcon(new LineIconEngine(std::move(draw), color));
}
