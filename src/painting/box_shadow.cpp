/*
 * Paints soft drop shadows behind rounded rectangles. For each radius, blur and colour it renders
 * one small blurred, tinted rounded box, caches it under a mutex, and draws it into the shadow's
 * bounds as nine pieces: the corners are copied at size, and the one-pixel middle row and column
 * stretch. bounds gives the rectangle paint fills, so callers can use it for repaint areas.
 */
#include "painting/box_shadow.h"

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <vector>

namespace {

// The full colour, alpha included, is part of the key because the cached patch is already tinted.
struct PatchKey {
    int radius;
    int blur;
    QRgb color;
    bool operator==(const PatchKey&) const = default;
};

// Hashes all three members, matching the defaulted equality.
size_t qHash(const PatchKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.radius, key.blur, key.color);
}

// One pass of a box blur over the alpha of a premultiplied image, along rows or columns.
void boxBlur(QImage& image, int radius, bool horizontal) {
    // Keeps a running window sum; pixels past either end count as 0. For radius 1 the window is 3,
    // and the alpha line [0,255,0] becomes [85,85,85]. Colour is discarded, so this only works on
    // the untinted black mask.
    const int w = image.width();
    const int h = image.height();
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    // The old alphas are copied first because writing a pixel would otherwise corrupt values the
    // window still has to subtract.
    std::vector<int> alpha(static_cast<size_t>(length));
    const int window = 2 * radius + 1;
    for (int line = 0; line < lines; ++line) {
        const auto pixel = [&](int i) -> QRgb& {
            return horizontal ? reinterpret_cast<QRgb*>(image.scanLine(line))[i]
                              : reinterpret_cast<QRgb*>(image.scanLine(i))[line];
        };
        for (int i = 0; i < length; ++i)
            alpha[static_cast<size_t>(i)] = qAlpha(pixel(i));
        int sum = 0;
        for (int i = -radius; i <= radius; ++i)
            sum += (i >= 0 && i < length) ? alpha[static_cast<size_t>(i)] : 0;
        for (int i = 0; i < length; ++i) {
            // Integer division truncates, so repeated passes can only lose alpha, never gain it.
            const int a = sum / window;
            pixel(i) = qRgba(0, 0, 0, a);
            const int out = i - radius;
            const int in = i + radius + 1;
            if (out >= 0)
                sum -= alpha[static_cast<size_t>(out)];
            if (in < length)
                sum += alpha[static_cast<size_t>(in)];
        }
    }
}

// A blurred box with equal corners, 2 x (radius + 2 x blur) + 1 on a side; its middle row and
// column are the flat parts that stretch.
QImage blurredPatch(int radius, int blur) {
    // A margin of twice the blur on each side gives the blur room to spread before it reaches the
    // image edge. With radius 4 and blur 3, the side is 21 and the black box is 9 by 9 at (6,6).
    const int margin = 2 * blur;
    const int side = 2 * (radius + margin) + 1;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(margin, margin, side - 2 * margin, side - 2 * margin), radius, radius);
        p.fillPath(box, Qt::black);
    }
    // Three box blurs come close to a Gaussian; blur radius r is about sigma = r / 2.
    const int pass = std::max(1, int(std::lround(blur / 2.0 * 0.9)));
    for (int i = 0; i < 3; ++i) {
        boxBlur(image, pass, true);
        boxBlur(image, pass, false);
    }
    return image;
}

struct PatchCache {
    QMutex mutex;
    QHash<PatchKey, QImage> patches;
};

QImage patchFor(int radius, int blur, const QColor& color) {
    // A function-local static, so it is built once. The blur runs while the lock is held, so
    // concurrent misses wait rather than duplicate the work.
    static PatchCache cache;
    const PatchKey key{radius, blur, color.rgba()};
    QMutexLocker lock(&cache.mutex);
    const auto it = cache.patches.constFind(key);
    if (it != cache.patches.cend())
        return *it;
    QImage patch = blurredPatch(radius, blur);
    // Tint: the alpha mask times the colour (premultiplied).
    const double a = color.alphaF();
    for (int y = 0; y < patch.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(patch.scanLine(y));
        for (int x = 0; x < patch.width(); ++x) {
            const double m = qAlpha(row[x]) / 255.0 * a;
            row[x] = qRgba(int(color.red() * m + 0.5), int(color.green() * m + 0.5),
                           int(color.blue() * m + 0.5), int(255 * m + 0.5));
        }
    }
    // Rather than evicting one entry, the whole cache is dropped once it holds more than 64, so it
    // never exceeds 65 entries.
    if (cache.patches.size() > 64)
        cache.patches.clear();
    cache.patches.insert(key, patch);
    return patch;
}

} // namespace

namespace BoxShadow {

QRectF bounds(const QRectF& rect, QPointF offset, double blur) {
    // Grows each side by twice the rounded-up blur after the offset. The rectangle (0,0,100,50)
    // with offset (2,3) and blur 4 becomes (-6,-5,116,66).
    const double m = 2 * std::ceil(blur);
    return rect.translated(offset).adjusted(-m, -m, m, m);
}

void paint(QPainter& painter, const QRectF& rect, double radius, const QColor& color, QPointF offset,
           double blur) {
    // An empty rectangle or a fully transparent colour draws nothing.
    if (rect.isEmpty() || color.alpha() == 0)
        return;
    // The radius is capped at half the shorter side, then rounded. For example, radius 20 on a 30
    // by 100 rectangle becomes 15.
    const int r = std::max(0, int(std::lround(std::min({radius, rect.width() / 2, rect.height() / 2}))));
    const int b = std::max(1, int(std::lround(blur)));
    const QImage patch = patchFor(r, b, color);
    // The patch side is 2 times corner plus 1. Source columns 0 to c are a corner, c to c+1 is the
    // stretching middle, and the rest is the other corner.
    const double corner = r + 2 * b; // the patch's corner piece, in units
    const QRectF outer = bounds(rect, offset, blur);
    const double xs[] = {outer.left(), outer.left() + corner, outer.right() - corner, outer.right()};
    const double ys[] = {outer.top(), outer.top() + corner, outer.bottom() - corner, outer.bottom()};
    const int c = static_cast<int>(corner);
    const int sx[] = {0, c, c + 1, patch.width()};
    const int sy[] = {0, c, c + 1, patch.height()};
    // Smooth scaling is forced so the stretched middle pixels blend, and the caller's setting is
    // restored afterwards.
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const QRectF target(QPointF(xs[col], ys[row]), QPointF(xs[col + 1], ys[row + 1]));
            // Skips a middle piece that has no size, as when the bounds are exactly two corners
            // wide.
            if (target.width() <= 0 || target.height() <= 0)
                continue;
            const QRectF source(QPointF(sx[col], sy[row]), QPointF(sx[col + 1], sy[row + 1]));
            painter.drawImage(target, patch, source);
        }
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

} // namespace BoxShadow
