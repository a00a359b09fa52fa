#pragma once

#include "services/store/library_load_result.h"

#include <QString>

class QIODevice;
#include <optional>

// Reads one library file: a JSON array of map objects, parsed one map at a time straight from the
// mapped file, so memory holds the maps plus one map's tree, never a copy of the whole file or a
// tree of it. Base64 payloads are kept as read, not decoded.
class LibraryReader {
public:
    // nullopt when the file is missing, unreadable, not valid JSON or not an array: the caller
    // then tries its next source. An empty or white-space file is an empty library. Maps that
    // fail to read are returned as their original text. Never throws.
    static std::optional<LibraryLoadResult> readFile(const QString& path);
    // The same from an open device holding a library file. A device that ends before its size()
    // (a file that shrank while it was read) gives nullopt.
    static std::optional<LibraryLoadResult> read(QIODevice& device);
};
