#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <optional>

// Node pictures for the exports, decoded from base64 only when drawn. Data that does not decode
// gives a null image; the caller then leaves the picture out.
namespace ExportPictures {

// The first frame of the picture, scaled to exactly `size` (stretched), or null.
QImage decodeStretched(const std::optional<QByteArray>& base64, const QSize& size);

// The first frame scaled, keeping its proportions, so that it covers `size` at least; never larger
// than needed for that, so a huge photo does not bloat a document. Null when it does not decode.
QImage decodeCovering(const std::optional<QByteArray>& base64, const QSize& size);

} // namespace ExportPictures
