#pragma once

#include "services/library_load_result.h"

#include <QString>
#include <optional>

// Reads one library file: a JSON array of map objects. The file is read in chunks and parsed one
// map at a time, so memory holds the maps plus at most one map's text and tree, never the whole
// file's. Base64 payloads are kept as read, not decoded.
class LibraryReader {
public:
    // nullopt when the file is missing, unreadable, not valid JSON or not an array: the caller
    // then tries its next source. An empty or white-space file is an empty library. Maps that
    // fail to read are returned as their original text. Never throws.
    static std::optional<LibraryLoadResult> readFile(const QString& path);
};
