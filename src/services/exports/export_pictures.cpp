/*
 * Decodes base64 node pictures for exports. Both entry points go through one reader that can
 * shrink the image while decoding. decodeStretched then forces the exact size in premultiplied
 * ARGB. decodeCovering keeps the proportions and only ever shrinks. Any failure yields a null
 * image.
 */
#include "services/exports/export_pictures.h"

#include <QBuffer>
#include <QImageReader>

namespace ExportPictures {

namespace {

// Reads the first frame; when the codec can scale while decoding (JPEG) it decodes straight to
// `target`, so large photos never sit in memory at full size.
QImage decodeFirstFrame(const std::optional<QByteArray>& base64, const QSize& target,
                        Qt::AspectRatioMode mode) {
    if (!base64)
        return {};
    const auto decoded =
        QByteArray::fromBase64Encoding(base64->trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return {};
    QByteArray bytes = decoded.decoded;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Auto-transform applies the image's stored orientation, so the size read next is the shown
    // size.
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid() && !target.isEmpty() && reader.supportsOption(QImageIOHandler::ScaledSize)) {
        // For example, 4000 × 3000 with target 400 × 400 gives 400 × 400 when stretching and 533 ×
        // 400 when covering.
        const QSize scaled = full.scaled(target, mode);
        // Decoding is scaled only when both sides shrink; the reader never enlarges.
        if (scaled.width() < full.width() && scaled.height() < full.height())
            reader.setScaledSize(scaled);
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    return image;
}

} // namespace

QImage decodeStretched(const std::optional<QByteArray>& base64, const QSize& size) {
    if (size.isEmpty())
        return {};
    const QImage image = decodeFirstFrame(base64, size, Qt::IgnoreAspectRatio);
    if (image.isNull())
        return {};
    // The exact stretch is still needed because the reader may not have scaled at all. The format
    // is unified for painting.
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage decodeCovering(const std::optional<QByteArray>& base64, const QSize& size) {
    const QImage image = decodeFirstFrame(base64, size, Qt::KeepAspectRatioByExpanding);
    // An empty size returns the image as decoded, since decodeFirstFrame skips scaling for an
    // empty target.
    if (image.isNull() || size.isEmpty())
        return image;
    const QSize cover = image.size().scaled(size, Qt::KeepAspectRatioByExpanding);
    // The image is only ever reduced: a picture already smaller than the cover size keeps its own
    // size.
    if (cover.width() < image.width() && cover.height() < image.height())
        return image.scaled(cover, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace ExportPictures
