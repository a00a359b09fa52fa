#pragma once

#include "services/formats/map_fragment.h"

#include <memory>

class QMimeData;

// A fragment as clipboard data: this program's own form first, then OPML and indented plain text
// for other programs.
namespace map_fragment {

std::unique_ptr<QMimeData> toMimeData(const MapFragment& fragment, const QString& title);
// The richest form the data offers: this program's fragment, an OPML outline (its MIME type, or
// plain text holding an OPML document), then indented plain text. Throws MapFragmentError; data
// without any of these forms, or only blank text, is `invalid`.
MapFragment fromMimeData(const QMimeData& data);

} // namespace map_fragment
