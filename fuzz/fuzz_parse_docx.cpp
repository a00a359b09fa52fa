// Any bytes given to parseDocx either give a map or a localised error; never a crash, hang or sanitizer
// report. Inputs that do not start like a ZIP archive are wrapped into one as word/document.xml, so the
// fuzzer reaches the paragraph rules and not only the archive reader.
#include "services/formats/docx_outline_import_service.h"
#include "services/formats/zip_archive.h"
#include "services/localized_error.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!bytes.startsWith("PK"))
        bytes = ZipArchive::write({{QStringLiteral("word/document.xml"), bytes}});
    try {
        const ZarnMap map = DocxOutlineImportService::parseDocx(bytes, QStringLiteral("fuzz"));
        if (map.nodes().size() != map.edges().size() + 1 || map.title().isEmpty())
            std::abort();
        for (const ZarnNode& node : map.nodes().mid(1)) {
            if (!map.findNode(node.parentId().value_or(QString())))
                std::abort();
        }
    } catch (const LocalizedError&) {
    }
    return 0;
}
