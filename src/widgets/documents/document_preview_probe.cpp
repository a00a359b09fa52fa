#include "widgets/documents/document_preview_probe.h"

#include <QPdfDocument>
#include <QTemporaryFile>

DocumentState documentPreviewState(const ReferenceDocument& document) {
    const DocumentState light = PreflightCheck::lightDocumentState(document);
    if (!PreflightCheck::isPdf(document) || light != DocumentState::readable)
        return light;
    QByteArray base64 = document.data();
    base64.removeIf([](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; });
    const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return DocumentState::damaged;
    // Loading from a file answers at once; the file goes when the check ends.
    QTemporaryFile file;
    if (!file.open() || file.write(decoded.decoded) != decoded.decoded.size() || !file.flush())
        return light;
    file.close();
    QPdfDocument pdf;
    switch (pdf.load(file.fileName())) {
    case QPdfDocument::Error::None:
        return pdf.pageCount() > 0 ? DocumentState::readable : DocumentState::damaged;
    case QPdfDocument::Error::IncorrectPassword:
    case QPdfDocument::Error::UnsupportedSecurityScheme:
        return DocumentState::encrypted;
    default:
        return DocumentState::damaged;
    }
}
