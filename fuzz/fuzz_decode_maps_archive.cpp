// Any bytes given to decodeMapsArchive either give maps or a localised error, never a crash.
#include "services/formats/export_import_service.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ZipLimits limits{.maxEntrySize = 4 << 20, .maxTotalSize = 16 << 20, .maxEntries = 1000};
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const QList<ZarnMap> maps = ExportImportService::decodeMapsArchive(bytes, limits);
        if (maps.isEmpty())
            __builtin_trap(); // an archive without maps is an error, not an empty result
    } catch (const LocalizedError&) {
    }
    return 0;
}
