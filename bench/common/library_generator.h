#pragma once

#include "models/zarn_map.h"

#include <QList>

// Large synthetic libraries for the storage benchmarks. Deterministic: the same
// arguments give the same maps.
class LibraryGenerator {
public:
    // Maps of about 2.7 MB each whose bulk is base64 pictures and documents, about `totalBytes` in all.
    static QList<ZarnMap> pictureLibrary(qint64 totalBytes);
    // `mapCount` maps of plain text nodes (notes, links, styles, no pictures), about `bytesPerMap` each.
    static QList<ZarnMap> textLibrary(int mapCount, qint64 bytesPerMap);
};
