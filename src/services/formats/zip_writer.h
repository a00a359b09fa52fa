#pragma once

#include "services/formats/zip_archive.h"

#include <QByteArray>
#include <QList>
#include <optional>

// Raw deflate streams appended to a growing byte array.
namespace zip_deflate {
// Deflates `data` at zlib `level`; false when zlib fails.
bool deflate(const QByteArray& data, int level, QByteArray& out);
// The DeflateText method: deflated, except long base64 runs, stored inside the same stream.
bool deflateText(const QByteArray& data, QByteArray& out);
} // namespace zip_deflate

// Writes a whole archive into one byte array, reserved once: each entry's bytes are copied or
// compressed straight into place. The records are those libzip writes for the same entries (same
// versions, attributes and flags, no extra fields), without its per-entry copies through small
// buffers. Archives that would need ZIP64 (4 GB, 65,535 entries) are left to libzip.
class ZipWriter {
public:
    // True when the entries surely fit the classic format.
    static bool fits(const QList<ZipWriteEntry>& entries);
    // The archive, or nullopt when names repeat or compression fails.
    static std::optional<QByteArray> write(const QList<ZipWriteEntry>& entries);
};
