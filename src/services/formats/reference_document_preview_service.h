#pragma once

#include "models/reference_document.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// One stretch of uniformly styled preview text. Holds no tabs and no runs of several spaces; may hold line
// feeds (Word line breaks) and, from legacy files, carriage returns.
struct ReferenceDocumentPreviewRun {
    QString text;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const ReferenceDocumentPreviewRun&) const = default;
};

struct ReferenceDocumentPreviewParagraph {
    QList<ReferenceDocumentPreviewRun> runs;
    double indent = 0; // left indentation in points, 0..120

    // The texts of the runs joined.
    QString plainText() const;
};

struct ReferenceDocumentTextPreview {
    QList<ReferenceDocumentPreviewParagraph> paragraphs;

    // One unstyled paragraph per non-blank line of `text` (split at line feeds only), each trimmed.
    static ReferenceDocumentTextPreview plain(const QString& text);
};

// A short, lightly formatted text preview of an attached Word document: .docx read properly (paragraphs,
// bold, italic, underline, left indentation), legacy .doc by scanning its bytes for text. Holds no state;
// a document it cannot read gives no preview, never an error.
class ReferenceDocumentPreviewService {
public:
    // Characters of text a preview holds before it is cut and marked with "...".
    static constexpr qsizetype maxPreviewChars = 12000;

    static std::optional<ReferenceDocumentTextPreview> buildPreview(const ReferenceDocument& document);

    // The preview of a .docx file's bytes, or nullopt when they are not a readable .docx with text.
    static std::optional<ReferenceDocumentTextPreview> docxPreview(const QByteArray& bytes);
    // The readable text recovered from a legacy .doc file's bytes; empty when there is none.
    static QString legacyDocText(const QByteArray& bytes);

    // Runs of spaces and tabs become one space, three or more line feeds become two, ends trimmed.
    static QString normalizeText(const QString& text);
    // normalizeText, then cut after maxPreviewChars with a final line "...".
    static QString trimPreview(const QString& text);
};
