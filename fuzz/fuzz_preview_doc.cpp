// Any legacy .doc bytes give a text or none, within the preview limit; never a crash or sanitizer report.
#include "services/formats/reference_document_preview_service.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = ReferenceDocumentPreviewService::legacyDocText(bytes);
    if (text.size() > ReferenceDocumentPreviewService::maxPreviewChars + 4)
        std::abort();
    const ReferenceDocumentTextPreview preview = ReferenceDocumentTextPreview::plain(text);
    if (text.isEmpty() != preview.paragraphs.isEmpty())
        std::abort();
    return 0;
}
