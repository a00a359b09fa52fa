#pragma once

#include "services/formats/reference_document_preview_service.h"

#include <QWidget>

class QLabel;
class QTextBrowser;

// The extracted text of a Word document: its name on top, then the paragraphs with their bold,
// italic, underline and indentation, selectable.
class TextPreview : public QWidget {
    Q_OBJECT

public:
    explicit TextPreview(QWidget* parent = nullptr);

    void show(const QIcon& icon, const QString& name, const ReferenceDocumentTextPreview& preview);
    QTextBrowser* body() const { return m_body; }

    // The paragraphs as a rich-text document body (escaped; no markup from the file gets through).
    static QString toHtml(const ReferenceDocumentTextPreview& preview);

private:
    QLabel* m_icon = nullptr;
    QLabel* m_name = nullptr;
    QTextBrowser* m_body = nullptr;
};
