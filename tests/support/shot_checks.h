#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRect>

// The share (0 to 1) of the pixels of `area` in `shot` whose colour is not `colour`: how much is
// drawn there over a plain background.
inline double shareUnlike(const QImage& shot, QRect area, QColor colour) {
    area &= shot.rect();
    if (area.isEmpty())
        return 0;
    qint64 unlike = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            unlike += shot.pixelColor(x, y).rgb() != colour.rgb();
    return double(unlike) / (qint64(area.width()) * area.height());
}

// The colour most pixels of `area` have: the background of a patch that grid lines cross.
inline QColor commonColour(const QImage& shot, QRect area) {
    QHash<QRgb, int> counts;
    area &= shot.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[shot.pixel(x, y)];
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    }
    return QColor::fromRgb(best);
}
