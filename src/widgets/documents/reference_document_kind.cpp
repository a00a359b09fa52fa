/*
 * Sorts a reference document by MIME type or by its lower-cased file extension, which decides the
 * icon that stands for it.
 */
#include "widgets/documents/reference_document_kind.h"

bool isPdfDocument(const ReferenceDocument& document) {
    return document.mimeType() == QLatin1String("application/pdf") ||
           document.name().toLower().endsWith(QLatin1String(".pdf"));
}

Glyph documentIcon(const ReferenceDocument& document) {
    if (isPdfDocument(document))
        return Glyph::pdfDocument;
    // Lower-casing lets ".DOC" and ".Docx" match.
    const QString name = document.name().toLower();
    if (name.endsWith(QLatin1String(".doc")) || name.endsWith(QLatin1String(".docx")))
        return Glyph::textDocument;
    return Glyph::genericFile;
}
