#pragma once

#include "models/zarn_map.h"
#include "services/store/json_file_stream.h"

#include <QByteArray>
#include <QList>

// Streams the library file: a JSON array indented by two spaces holding `maps` in order, with
// their documents' data, then the elements that could not be read at loading, byte for byte.
class LibraryWriter {
public:
    static void write(JsonFileStream& out, const QList<ZarnMap>& maps,
                      const QList<QByteArray>& unreadableMaps);

    // Whether `element` can go back into the library unchanged: one JSON object and nothing else.
    // Anything else would make the whole file unreadable.
    static bool isWritableRawElement(const QByteArray& element);
};
