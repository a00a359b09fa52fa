// Any bytes given to decodeMapFile either give a map or a localised error, never a crash; and a map
// that was read writes out to a file that reads back.
#include "services/formats/export_import_service.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Small bounds keep each run fast; the code paths are the same as with the real ones.
    static const ZipLimits limits{.maxEntrySize = 4 << 20, .maxTotalSize = 16 << 20, .maxEntries = 1000};
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    std::optional<ZarnMap> map;
    try {
        map = ExportImportService::decodeMapFile(bytes, limits);
    } catch (const LocalizedError&) {
        return 0;
    }
    QByteArray encoded;
    try {
        encoded = ExportImportService::encodeMapFile(*map);
    } catch (const MapFormatError&) {
        return 0; // document data inline in a plain file that is not base64
    }
    const ZarnMap back = ExportImportService::decodeMapFile(encoded);
    if (back.nodes().size() != map->nodes().size() ||
        back.referenceDocuments().size() != map->referenceDocuments().size())
        std::abort();
    return 0;
}
