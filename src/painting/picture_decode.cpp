#include "painting/picture_decode.h"

#include <QBuffer>
#include <QImageReader>
#include <mutex>

namespace PictureDecode {

bool withinLimits(const QSize& size) {
    return size.width() > 0 && size.height() > 0 && size.width() <= kMaxSide && size.height() <= kMaxSide &&
           qint64(size.width()) * size.height() <= kMaxPixels;
}

QImage decode(const QByteArray& bytes, const QSize& target, Qt::AspectRatioMode mode) {
    if (bytes.isEmpty())
        return {};
    // Qt keeps one limit for the whole process; it is set on the first decode.
    static std::once_flag limitSet;
    std::call_once(limitSet, [] { QImageReader::setAllocationLimit(kAllocationLimitMiB); });

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize source = reader.size();
    QSize decoded = source;
    if (source.isValid() && !target.isEmpty() && reader.supportsOption(QImageIOHandler::ScaledSize)) {
        const QSize scaled = source.scaled(target, mode);
        if (scaled.width() < source.width() && scaled.height() < source.height()) {
            reader.setScaledSize(scaled);
            decoded = scaled;
        }
    }
    // A size read from the header is checked before any pixel is decoded; a codec that cannot tell it
    // is still held by the allocation limit, and its result by the same check.
    if (source.isValid() &&
        (!withinLimits(decoded) || qint64(source.width()) * source.height() > kMaxSourcePixels))
        return {};
    QImage image = reader.read();
    if (image.isNull() || !withinLimits(image.size()))
        return {};
    return image;
}

QImage decodeBase64(const std::optional<QByteArray>& base64, const QSize& target, Qt::AspectRatioMode mode) {
    if (!base64)
        return {};
    const auto decoded =
        QByteArray::fromBase64Encoding(base64->trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    return decode(decoded.decoded, target, mode);
}

bool decodesBase64(const QByteArray& base64) {
    // Only a test: a small target keeps a large photo cheap.
    return !decodeBase64(base64, QSize(64, 64)).isNull();
}

} // namespace PictureDecode
