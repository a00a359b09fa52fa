/*
 * Packs a fragment into clipboard data in three forms at once, and unpacks the richest form that
 * can be read. toMimeData writes the JSON, OPML and plain-text encodings. fromMimeData tries the
 * JSON, then the first OPML type present, then the text, and moves past a broken form only when
 * there is text to fall back on.
 */
#include "services/formats/map_fragment_mime.h"

#include <QMimeData>

namespace map_fragment {

namespace {

// The first entry equals kOpmlMimeType, so OPML written by toMimeData is read back here.
constexpr const char* kOtherOpmlTypes[] = {"text/x-opml", "application/x-opml+xml", "text/opml"};

} // namespace

std::unique_ptr<QMimeData> toMimeData(const MapFragment& fragment, const QString& title) {
    auto data = std::make_unique<QMimeData>();
    data->setData(QString::fromLatin1(kMimeType), encodeJson(fragment));
    data->setData(QString::fromLatin1(kOpmlMimeType), encodeOpml(fragment, title));
    data->setText(encodePlainText(fragment));
    return data;
}

MapFragment fromMimeData(const QMimeData& data) {
    const QString own = QString::fromLatin1(kMimeType);
    if (data.hasFormat(own)) {
        try {
            return decodeJson(data.data(own));
        } catch (const MapFragmentError& error) {
            // A damaged copy of our own form: the text beside it may still serve.
            if (error.kind() == MapFragmentError::Kind::tooLarge || !data.hasText())
                throw;
        }
    }
    for (const char* type : kOtherOpmlTypes) {
        const QString name = QString::fromLatin1(type);
        if (!data.hasFormat(name))
            continue;
        try {
            return decodeOpml(data.data(name));
        } catch (const MapFragmentError& error) {
            if (error.kind() == MapFragmentError::Kind::tooLarge || !data.hasText())
                throw;
        }
        // Only the first OPML type present is tried; if it fails, reading moves on to the text.
        break;
    }
    if (data.hasText()) {
        const QString text = data.text();
        // OPML pasted as text is decoded as OPML, and its errors are thrown as they are.
        if (looksLikeOpml(text))
            return decodeOpml(text.toUtf8());
        MapFragment fragment = decodePlainText(text);
        // Blank text yields no nodes and ends as invalid.
        if (!fragment.isEmpty())
            return fragment;
    }
    throw MapFragmentError(MapFragmentError::Kind::invalid);
}

} // namespace map_fragment
