/*
 * Paints the logo resource scaled to the widget's side in device pixels. One scaled copy per pixel
 * size is kept in QPixmapCache.
 */
#include "widgets/zarn_map_logo.h"

#include <QPainter>
#include <QPixmapCache>

ZarnMapLogo::ZarnMapLogo(int size, QWidget* parent) : QWidget(parent), m_size(size) {
    setFixedSize(size, size);
    setAccessibleName(QStringLiteral("ZarnMap"));
}

void ZarnMapLogo::paintEvent(QPaintEvent*) {
    const qreal ratio = devicePixelRatioF();
    // Scaling in device pixels keeps the logo sharp on high-density screens: a 48-pixel logo at
    // ratio 2 is scaled once to 96 pixels.
    const int side = qRound(m_size * ratio);
    // The asset is large; scale it once per size instead of on every repaint.
    const QString key = QStringLiteral("zarnmap-logo-%1").arg(side);
    QPixmap scaled;
    if (!QPixmapCache::find(key, &scaled)) {
        scaled = QPixmap(QStringLiteral(":/images/zarnmap.png"))
                     .scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPixmapCache::insert(key, scaled);
    }
    // Setting the ratio on the cached copy makes it draw at m_size logical pixels.
    scaled.setDevicePixelRatio(ratio);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF drawn = QSizeF(scaled.size()) / ratio;
    // KeepAspectRatio can leave a non-square asset shorter on one side; the offsets centre it.
    painter.drawPixmap(QPointF((m_size - drawn.width()) / 2, (m_size - drawn.height()) / 2), scaled);
}
