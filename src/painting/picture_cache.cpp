/*
 * Decodes node pictures from base64 and keeps them in a mutex-guarded hash paired with an LRU
 * list. picture() looks up a key under the lock and moves a hit to the front of the list. On a
 * miss it decodes without the lock, then inserts the entry at the front, adds its byte estimate to
 * m_bytes and evicts from the back until the total fits. Each entry holds the node's QByteArray,
 * which shares the buffer, so the data pointer in the key cannot be reused while the entry lives.
 * forget() and clear() keep m_lru, m_entries and m_bytes in step.
 */
#include "painting/picture_cache.h"

#include <QBuffer>
#include <QImageReader>
#include <QMutexLocker>
#include <cmath>

namespace {

// Negative sides count as zero, and widening to qint64 before multiplying keeps large sides from
// overflowing int.
qint64 pixelsOf(const QSize& size) {
    return qint64(std::max(size.width(), 0)) * std::max(size.height(), 0);
}

// The size to decode at: the picture's own size, shrunk (proportions kept) until it fits the pixel
// limit.
QSize boundedSize(const QSize& size) {
    const qint64 pixels = pixelsOf(size);
    if (pixels <= PictureCache::maxDecodedPixels)
        return size;
    // The square root shrinks both sides by the same factor, so the area drops by its square.
    // Example: 16384×16384 (2^28 pixels) against a limit of 2^26 gives a factor of 0.5, so the
    // picture decodes at 8192×8192.
    const double factor = std::sqrt(double(PictureCache::maxDecodedPixels) / double(pixels));
    // Each side is at least 1 so that an extreme aspect ratio cannot round down to an empty size.
    return QSize(std::max(1, int(size.width() * factor)), std::max(1, int(size.height() * factor)));
}

// Contain and any value outside the enum map to KeepAspectRatio.
Qt::AspectRatioMode aspectOf(PictureFit fit) {
    switch (fit) {
    case PictureFit::Stretch:
        return Qt::IgnoreAspectRatio;
    case PictureFit::Cover:
        return Qt::KeepAspectRatioByExpanding;
    case PictureFit::Contain:
        break;
    }
    return Qt::KeepAspectRatio;
}

// The first frame. When the codec can scale while decoding (JPEG) it decodes straight to the size
// needed, so large photos never sit in memory at full size.
QImage decodeFirstFrame(const QByteArray& bytes, const QSize& target, Qt::AspectRatioMode mode) {
    // QBuffer takes a pointer to a non-const QByteArray, hence the local copy.
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    const bool canScale = reader.supportsOption(QImageIOHandler::ScaledSize);
    QSize decodeAt;
    if (full.isValid() && !target.isEmpty() && canScale) {
        const QSize scaled = full.scaled(target, mode);
        // Only a shrink on both sides is used; the codec is never asked to enlarge.
        if (scaled.width() < full.width() && scaled.height() < full.height())
            decodeAt = scaled;
    }
    // The pixel limit is checked against the size that will actually be decoded, whether scaled or
    // full.
    if (full.isValid() && pixelsOf(decodeAt.isValid() ? decodeAt : full) > PictureCache::maxDecodedPixels) {
        if (!canScale)
            return {}; // too large to hold, and the codec cannot shrink it while reading
        decodeAt = boundedSize(decodeAt.isValid() ? decodeAt : full);
    }
    if (decodeAt.isValid())
        reader.setScaledSize(decodeAt);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    return image;
}

} // namespace

size_t qHash(const PictureCache::Key& key, size_t seed) {
    return qHashMulti(seed, key.nodeId, quintptr(key.data), key.length, key.pixels.width(),
                      key.pixels.height(), int(key.fit));
}

PictureCache::PictureCache(qint64 maxBytes) : m_maxBytes(maxBytes) {}

PictureCache& PictureCache::shared() {
    static PictureCache cache;
    return cache;
}

QImage PictureCache::decode(const std::optional<QByteArray>& base64, const QSize& pixels, PictureFit fit) {
    if (!base64)
        return {};
    const auto decoded =
        QByteArray::fromBase64Encoding(base64->trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return {};
    const Qt::AspectRatioMode mode = aspectOf(fit);
    const QImage image = decodeFirstFrame(decoded.decoded, pixels, mode);
    // With no size asked for, the decoded picture is returned as it came.
    if (image.isNull() || pixels.isEmpty())
        return image;
    if (fit == PictureFit::Stretch) {
        return image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    const QSize fitted = image.size().scaled(pixels, mode);
    // Shrinks only: an image that is already no larger than the fit on some side is returned
    // unchanged.
    if (fitted.width() < image.width() && fitted.height() < image.height())
        return image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

QImage PictureCache::picture(const ZarnNode& node, const QSize& pixels, PictureFit fit) {
    const std::optional<QByteArray>& data = node.imageData();
    if (!data || data->isEmpty())
        return {};
    // The key uses the data's address and length instead of its contents, so a lookup never hashes
    // the picture text.
    const Key key{node.id(), data->constData(), data->size(), pixels, fit};
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_entries.find(key);
        if (it != m_entries.end()) {
            // splice moves the list node to the front without invalidating the iterator stored in
            // the entry.
            m_lru.splice(m_lru.begin(), m_lru, it->lru);
            return it->image;
        }
    }
    // Decoded outside the lock: another thread may decode the same picture meanwhile, which only
    // costs time.
    const QImage image = decode(data, pixels, fit);
    QMutexLocker lock(&m_mutex);
    // Another thread inserted this key while this one was decoding; its entry is kept, and this
    // image is only returned.
    if (m_entries.contains(key))
        return image;
    m_lru.push_front(key);
    // A 64-byte overhead per entry means that null images from failed decodes still count toward
    // the bound.
    const qint64 bytes = image.sizeInBytes() + 64;
    m_entries.insert(key, Entry{*data, image, bytes, m_lru.begin()});
    m_bytes += bytes;
    evictLocked();
    return image;
}

void PictureCache::evictLocked() {
    // The entry just added stays even when it alone is over the bound.
    while (m_bytes > m_maxBytes && m_lru.size() > 1) {
        // The back of m_lru is the least recently used key.
        const auto it = m_entries.find(m_lru.back());
        m_bytes -= it->bytes;
        m_entries.erase(it);
        m_lru.pop_back();
    }
}

void PictureCache::forget(const QString& nodeId) {
    QMutexLocker lock(&m_mutex);
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it.key().nodeId == nodeId) {
            m_bytes -= it->bytes;
            // Erasing the list node through the stored iterator takes constant time.
            m_lru.erase(it->lru);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

void PictureCache::clear() {
    QMutexLocker lock(&m_mutex);
    m_entries.clear();
    m_lru.clear();
    m_bytes = 0;
}

qint64 PictureCache::bytesHeld() const {
    QMutexLocker lock(&m_mutex);
    return m_bytes;
}

qsizetype PictureCache::count() const {
    QMutexLocker lock(&m_mutex);
    return m_entries.size();
}
