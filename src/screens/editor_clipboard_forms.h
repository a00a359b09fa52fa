#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

class QMimeData;

// Clipboard forms other programs offer that the map fragment reader does not take: lists copied from
// web pages and word processors, and bare pictures.
namespace clipboard_forms {

// The items of the HTML's lists as tab-indented lines, one item a line, a nested list one tab deeper;
// text outside the lists stays as unindented lines. Empty when the HTML holds no list. Nothing the
// HTML points to is loaded.
QString htmlListOutline(const QString& html);

// True when the HTML has more list items than `limit`, counted without parsing.
bool htmlHasMoreItemsThan(const QString& html, int limit);

struct ClipboardPicture {
    QByteArray bytes; // the encoded picture as the clipboard holds it, or empty with `image`
    QString mimeType; // "image/png" or "image/jpeg"
    QImage image;     // the toolkit's decoded picture when no encoded form is offered

    // The bytes to store: as offered, or the image encoded as PNG (slow: off the interface thread).
    QByteArray encoded() const;
};

// The picture of clipboard data that holds one and no text: PNG or JPEG bytes as offered, else the
// toolkit's image (stored as PNG).
std::optional<ClipboardPicture> barePicture(const QMimeData& data);

} // namespace clipboard_forms
