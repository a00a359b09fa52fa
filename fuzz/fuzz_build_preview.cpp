// Any document bytes give a preview or none; never a crash, hang or sanitizer report, and never more than
// the preview limit allows. The first byte chooses the kind: a .docx file as given, an XML text wrapped
// into a .docx, or a legacy .doc.
#include "services/formats/reference_document_preview_service.h"
#include "services/formats/zip_archive.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const int kind = data[0] % 3;
    QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (kind == 1)
        bytes = ZipArchive::write({{QStringLiteral("word/document.xml"), bytes}});
    const ReferenceDocument document({.id = QStringLiteral("d"),
                                      .name = kind == 2 ? QStringLiteral("a.doc") : QStringLiteral("a.docx"),
                                      .mimeType = QString(),
                                      .data = bytes.toBase64()});
    const auto preview = ReferenceDocumentPreviewService::buildPreview(document);
    if (!preview)
        return 0;
    qsizetype total = 0;
    for (const auto& paragraph : preview->paragraphs) {
        if (paragraph.runs.isEmpty() || paragraph.indent < 0 || paragraph.indent > 120)
            std::abort();
        total += paragraph.plainText().size();
    }
    // Whole paragraphs are kept up to the limit, and one paragraph never exceeds it.
    if (total > 2 * ReferenceDocumentPreviewService::maxPreviewChars + 3)
        std::abort();
    return 0;
}
