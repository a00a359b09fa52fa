/*
 * Supplies the program's icon through a QIconEngine that draws the bundled SVG resource at
 * whatever size is asked for, so no bitmap is ever scaled. pixmap paints into a transparent image
 * through paint, actualSize keeps it square, availableSizes gives window systems a fixed list of
 * sizes, and clone copies only the file path.
 */
#include "app/app_icon.h"

#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace {

class SvgIconEngine : public QIconEngine {
public:
    explicit SvgIconEngine(QString file) : m_file(std::move(file)) {}

    // The SVG is loaded again on every paint; save and restore keep the antialiasing hint from
    // leaking into the caller's painter.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        QSvgRenderer renderer(m_file);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        renderer.render(painter, QRectF(rect));
        painter->restore();
    }

    // An empty size gives a null pixmap; otherwise a transparent premultiplied image is filled
    // through paint.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        if (size.isEmpty())
            return QPixmap();
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paint(&painter, QRect(QPoint(), size), mode, state);
        painter.end();
        return QPixmap::fromImage(std::move(image));
    }

    // For example, 64 by 48 gives 48 by 48.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        // Square: the largest square that fits.
        const int side = std::min(size.width(), size.height());
        return QSize(side, side);
    }

    // Window systems that take a list of icon sizes get these.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (int side : {16, 24, 32, 48, 64, 128, 256})
            sizes.append(QSize(side, side));
        return sizes;
    }

    QString key() const override { return QStringLiteral("zarnmap-svg"); }
    QIconEngine* clone() const override { return new SvgIconEngine(m_file); }

private:
    QString m_file;
};

} // namespace

QIcon appIcon() {
    return QIcon(new SvgIconEngine(QStringLiteral(":/icons/zarnmap.svg")));
}
