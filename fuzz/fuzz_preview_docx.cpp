// Any .docx bytes give a preview or none; never a crash, hang or sanitizer report, and never more than the
// preview limit allows. A whole archive (or anything starting like a ZIP or legacy container, as a
// misnamed file would) is read as given; other bytes are taken as the document part of an archive, so
// the fuzzer also reaches the paragraph rules directly.
#include "services/formats/reference_document_preview_service.h"
#include "services/formats/zip_archive.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!bytes.startsWith("PK") && !bytes.startsWith("\xD0\xCF\x11\xE0"))
        bytes = ZipArchive::write({{QStringLiteral("word/document.xml"), bytes}});
    const auto preview = ReferenceDocumentPreviewService::docxPreview(bytes);
    if (!preview)
        return 0;
    qsizetype total = 0;
    for (const auto& paragraph : preview->paragraphs) {
        if (paragraph.runs.isEmpty() || paragraph.indent < 0 || paragraph.indent > 120)
            std::abort();
        for (const auto& run : paragraph.runs) {
            if (run.text.isEmpty() || run.text.contains(u'\t') || run.text.contains(QStringLiteral("  ")))
                std::abort();
        }
        total += paragraph.plainText().size();
    }
    // Whole paragraphs are kept up to the limit, and one paragraph never exceeds it.
    if (total > 2 * ReferenceDocumentPreviewService::maxPreviewChars + 3)
        std::abort();
    return 0;
}
