#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <optional>

// Decodes node pictures (PNG, JPEG, WebP, GIF and whatever else Qt's image plugins read) within bounds
// set here, so a damaged or hostile picture in a map costs a null image, never a crash or gigabytes of
// memory: the decoders allocate at most kAllocationLimitMiB for one picture and no decoded picture
// exceeds kMaxPixels or kMaxSide.
namespace PictureDecode {

constexpr qint64 kMaxPixels = 40'000'000;
// A codec that scales while decoding still goes through a picture at least an eighth of the source's
// sides, so sources are bounded too.
constexpr qint64 kMaxSourcePixels = 64 * 5'000'000;
constexpr int kMaxSide = 20'000;
constexpr int kAllocationLimitMiB = 192;

// The first frame of `bytes`, or null when it does not decode or is too large. With a non-empty
// `target`, a codec that can scale while decoding (JPEG) decodes straight to the size that covers
// `target` in `mode`, so a photo larger than the limits still shows when it is drawn small.
QImage decode(const QByteArray& bytes, const QSize& target = QSize(),
              Qt::AspectRatioMode mode = Qt::KeepAspectRatioByExpanding);

// The same for picture data as maps store it (base64, surrounding white space ignored).
QImage decodeBase64(const std::optional<QByteArray>& base64, const QSize& target = QSize(),
                    Qt::AspectRatioMode mode = Qt::KeepAspectRatioByExpanding);

// Whether stored picture data decodes at all; cheap even for a large photo (decoded small).
bool decodesBase64(const QByteArray& base64);

// Whether a picture of `size` may be decoded.
bool withinLimits(const QSize& size);

} // namespace PictureDecode
