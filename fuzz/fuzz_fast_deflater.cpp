// Any bytes, given in any pieces at any fast level, deflate to a stream that inflates back to them,
// with the right checksum; with the zlib release the deflater follows, to zlib's very bytes.
#include "services/exports/fast_deflater.h"
#include "support/zlib_reference.h"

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
    const auto back = zlib_reference::inflateRaw(stream.data(), stream.size());
    if (!back || back->size() != size || (size > 0 && std::memcmp(back->data(), data, size) != 0))
        std::abort();
    if (deflater.adler() != uint32_t(adler32_z(1, data, size)))
        std::abort();
    if (std::strcmp(zlibVersion(), FastDeflater::followedZlibVersion) == 0 &&
        zlib_reference::deflateRaw(data, size, level, piece) != stream)
        std::abort();
    return 0;
}
