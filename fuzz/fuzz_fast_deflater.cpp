// Any bytes, given in any pieces at any fast level, deflate to a stream that inflates back to them,
// with the right checksum; with the zlib release the deflater follows, to zlib's very bytes.
#include "services/exports/fast_deflater.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <zlib.h>

namespace {

void append(void* context, const unsigned char* data, size_t size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    out->insert(out->end(), data, data + size);
}

std::vector<unsigned char> inflateRaw(const std::vector<unsigned char>& stream) {
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK)
        std::abort();
    std::vector<unsigned char> out;
    unsigned char buffer[16384];
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = uInt(stream.size());
    int result;
    do {
        z.next_out = buffer;
        z.avail_out = sizeof buffer;
        result = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), buffer, buffer + (sizeof buffer - z.avail_out));
    } while (result == Z_OK);
    if (result != Z_STREAM_END || z.avail_in != 0)
        std::abort();
    inflateEnd(&z);
    return out;
}

std::vector<unsigned char> zlibDeflate(const uint8_t* data, size_t size, int level, size_t piece) {
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_FILTERED) != Z_OK)
        std::abort();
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    // The first two bytes pick the level and the size of the pieces; the rest is compressed.
    const int level = 1 + data[0] % 3;
    const size_t piece = 1 + size_t(data[1]) * 97;
    data += 2;
    size -= 2;

    std::vector<unsigned char> stream;
    FastDeflater deflater(level, append, &stream);
    size_t offset = 0;
    for (;;) {
        const size_t n = std::min(piece, size - offset);
        const bool last = offset + n == size;
        deflater.compress(data + offset, n, last);
        offset += n;
        if (last)
            break;
    }
    const std::vector<unsigned char> back = inflateRaw(stream);
    if (back.size() != size || (size > 0 && std::memcmp(back.data(), data, size) != 0))
        std::abort();
    if (deflater.adler() != uint32_t(adler32_z(1, data, size)))
        std::abort();
    if (std::strcmp(zlibVersion(), FastDeflater::followedZlibVersion) == 0 &&
        zlibDeflate(data, size, level, piece) != stream)
        std::abort();
    return 0;
}
