#pragma once

#include "models/reference_document.h"
#include "services/formats/reference_document_preview_service.h"
#include "widgets/theme/color_scheme.h"

#include <QFutureWatcher>
#include <QWidget>
#include <optional>

class AppLocalizations;
class PdfPreview;
class QLabel;
class QStackedWidget;
class TextPreview;

// The preview of the selected document. Decoding and text extraction run off the interface thread;
// a result that arrives after another document was chosen is dropped. Anything unreadable (damaged,
// encrypted, empty, not base64) ends in the no-preview block; nothing throws.
class DocumentPreview : public QWidget {
    Q_OBJECT

public:
    enum class Mode { selectPrompt, loading, pdf, text, noPreview };

    explicit DocumentPreview(QWidget* parent = nullptr);
    ~DocumentPreview() override;

    void setLook(const AppLocalizations& l10n, const ColorScheme& scheme);
    // nullopt shows the select prompt. The same document again keeps the view as it is.
    void showDocument(const std::optional<ReferenceDocument>& document);

    Mode mode() const { return m_mode; }
    PdfPreview* pdf() const { return m_pdf; }
    TextPreview* text() const { return m_text; }

Q_SIGNALS:
    // The preview reached a settled state (pdf, text or noPreview).
    void settled(DocumentPreview::Mode mode);

protected:
    // The PDF helper lives while the preview can be seen.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Work {
        std::optional<QByteArray> pdfBytes;
        std::optional<ReferenceDocumentTextPreview> text;
    };
    void setMode(Mode mode);
    void showNoPreview();
    void onWorkDone();

    const AppLocalizations* m_l10n = nullptr;
    ColorScheme m_scheme;
    Mode m_mode = Mode::selectPrompt;
    std::optional<ReferenceDocument> m_document;
    QFutureWatcher<Work>* m_watcher = nullptr;
    quint64 m_generation = 0;
    quint64 m_watchedGeneration = 0;

    QStackedWidget* m_stack = nullptr;
    QLabel* m_prompt = nullptr;
    QLabel* m_loading = nullptr;
    PdfPreview* m_pdf = nullptr;
    TextPreview* m_text = nullptr;
    QWidget* m_none = nullptr;
    QLabel* m_noneIcon = nullptr;
    QLabel* m_noneName = nullptr;
    QLabel* m_noneMessage = nullptr;
};
