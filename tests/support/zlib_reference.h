#pragma once

// zlib itself, as the reference the program's own deflater is checked against: raw deflate with the
// PNG writer's settings, fed in pieces, and raw inflate.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>
#include <zlib.h>

namespace zlib_reference {

// Raw deflate by zlib at `level` (Z_FILTERED, 32 KB window, memory level 8), the input given in
// pieces of `piece` bytes.
inline std::vector<unsigned char> deflateRaw(const unsigned char* data, size_t size, int level,
                                             size_t piece) {
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_FILTERED) != Z_OK)
        return {};
    std::vector<unsigned char> out;
    unsigned char buffer[16384];
    size_t offset = 0;
    for (;;) {
        const size_t n = std::min(piece, size - offset);
        const bool last = offset + n == size;
        z.next_in = const_cast<Bytef*>(data + offset);
        z.avail_in = uInt(n);
        int result;
        do {
            z.next_out = buffer;
            z.avail_out = sizeof buffer;
            result = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            out.insert(out.end(), buffer, buffer + (sizeof buffer - z.avail_out));
        } while (last ? result != Z_STREAM_END : z.avail_out == 0);
        offset += n;
        if (last)
            break;
    }
    deflateEnd(&z);
    return out;
}

// The bytes of a raw deflate stream; none when the stream is damaged, incomplete or followed by more.
inline std::optional<std::vector<unsigned char>> inflateRaw(const unsigned char* stream, size_t size) {
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK)
        return std::nullopt;
    std::vector<unsigned char> out;
    unsigned char buffer[16384];
    z.next_in = const_cast<Bytef*>(stream);
    z.avail_in = uInt(size);
    int result;
    do {
        z.next_out = buffer;
        z.avail_out = sizeof buffer;
        result = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), buffer, buffer + (sizeof buffer - z.avail_out));
    } while (result == Z_OK);
    const bool complete = result == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    if (!complete)
        return std::nullopt;
    return out;
}

} // namespace zlib_reference
