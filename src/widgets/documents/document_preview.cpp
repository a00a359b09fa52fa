/*
 * Shows a preview of one reference document in a stack of pages: a prompt, a loading note, a PDF
 * view, a text view or a no-preview card. showDocument switches to loading and decodes a copy of
 * the document on a worker thread. onWorkDone takes the result only if no newer document was
 * chosen, which a generation number tracks. PDF bytes go to the PDF view, which reports back
 * through its loaded and failed signals; a text result or no result settles at once. Show and hide
 * events start and stop the PDF view's helper.
 */
#include "widgets/documents/document_preview.h"

#include "l10n/app_localizations.h"
#include "widgets/documents/pdf_preview.h"
#include "widgets/documents/reference_document_kind.h"
#include "widgets/documents/text_preview.h"

#include <QHideEvent>
#include <QLabel>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace {
QLabel* centredLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setContentsMargins(24, 24, 24, 24);
    return label;
}
} // namespace

DocumentPreview::DocumentPreview(QWidget* parent) : QWidget(parent) {
    m_stack = new QStackedWidget(this);
    m_prompt = centredLabel(this);
    m_loading = centredLabel(this);
    m_pdf = new PdfPreview(this);
    m_text = new TextPreview(this);
    m_none = new QWidget(this);
    m_noneIcon = new QLabel(m_none);
    m_noneIcon->setAlignment(Qt::AlignCenter);
    m_noneName = new QLabel(m_none);
    m_noneName->setAlignment(Qt::AlignCenter);
    m_noneName->setWordWrap(true);
    m_noneName->setTextFormat(Qt::PlainText);
    m_noneMessage = new QLabel(m_none);
    m_noneMessage->setAlignment(Qt::AlignCenter);
    m_noneMessage->setWordWrap(true);
    auto* noneLayout = new QVBoxLayout(m_none);
    noneLayout->setContentsMargins(24, 24, 24, 24);
    noneLayout->addStretch();
    noneLayout->addWidget(m_noneIcon);
    noneLayout->addSpacing(12);
    noneLayout->addWidget(m_noneName);
    noneLayout->addSpacing(8);
    noneLayout->addWidget(m_noneMessage);
    noneLayout->addStretch();

    for (QWidget* page : {static_cast<QWidget*>(m_prompt), static_cast<QWidget*>(m_loading),
                          static_cast<QWidget*>(m_pdf), static_cast<QWidget*>(m_text), m_none})
        m_stack->addWidget(page);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);

    m_watcher = new QFutureWatcher<Work>(this);
    connect(m_watcher, &QFutureWatcher<Work>::finished, this, &DocumentPreview::onWorkDone);
    // Only a load that arrives while loading switches to the PDF page; one arriving after the
    // document was cleared is ignored.
    connect(m_pdf, &PdfPreview::loaded, this, [this] {
        if (m_mode == Mode::loading)
            setMode(Mode::pdf);
    });
    // A failure reported after the PDF page is already up still falls back to the no-preview card.
    connect(m_pdf, &PdfPreview::failed, this, [this] {
        if (m_mode == Mode::loading || m_mode == Mode::pdf)
            showNoPreview();
    });
}

// Disconnecting the watcher keeps a finished signal from reaching onWorkDone while the object is
// being destroyed.
DocumentPreview::~DocumentPreview() {
    // The worker owns copies only; nothing to wait for beyond dropping its result.
    m_watcher->disconnect(this);
}

void DocumentPreview::setLook(const AppLocalizations& l10n, const ColorScheme& scheme) {
    m_l10n = &l10n;
    m_scheme = scheme;
    m_prompt->setText(l10n.editorSelectDocument());
    m_loading->setText(l10n.editorPreviewLoading());
    m_noneMessage->setText(l10n.editorNoPreview());
    m_pdf->setTips(l10n.editorZoomIn(), l10n.editorZoomOut(), l10n.editorDocumentPreview());
    m_pdf->setBackground(scheme.surfaceContainer);
    QPalette muted = palette();
    muted.setColor(QPalette::WindowText, scheme.onSurfaceVariant);
    for (QLabel* label : {m_prompt, m_loading, m_noneMessage})
        label->setPalette(muted);
    // The icon is redrawn here only on the no-preview page; otherwise showNoPreview sets it with
    // the current scheme when that page is reached.
    if (m_document && m_mode == Mode::noPreview)
        m_noneIcon->setPixmap(glyphIcon(documentIcon(*m_document), scheme.primary).pixmap(48, 48));
}

void DocumentPreview::setMode(Mode mode) {
    m_mode = mode;
    switch (mode) {
    case Mode::selectPrompt:
        m_stack->setCurrentWidget(m_prompt);
        break;
    case Mode::loading:
        m_stack->setCurrentWidget(m_loading);
        break;
    case Mode::pdf:
        m_stack->setCurrentWidget(m_pdf);
        break;
    case Mode::text:
        m_stack->setCurrentWidget(m_text);
        break;
    case Mode::noPreview:
        m_stack->setCurrentWidget(m_none);
        break;
    }
    // The prompt and loading pages are not final, so settled reports only pdf, text or noPreview.
    if (mode != Mode::selectPrompt && mode != Mode::loading)
        Q_EMIT settled(mode);
}

void DocumentPreview::showNoPreview() {
    m_pdf->clear();
    if (m_document) {
        m_noneIcon->setPixmap(glyphIcon(documentIcon(*m_document), m_scheme.primary).pixmap(48, 48));
        m_noneName->setText(m_document->name());
    }
    setMode(Mode::noPreview);
}

void DocumentPreview::showDocument(const std::optional<ReferenceDocument>& document) {
    // The reload is skipped when the same document comes again with the same shared data buffer,
    // compared by pointer and size; an equal copy held in another buffer reloads. The prompt page
    // is never kept this way.
    if (document && m_document && document->id() == m_document->id() &&
        document->data().constData() == m_document->data().constData() &&
        document->data().size() == m_document->data().size() && m_mode != Mode::selectPrompt)
        return;
    m_document = document;
    // The new generation makes any decode still running for the previous document stale.
    ++m_generation;
    if (!document) {
        m_pdf->clear();
        setMode(Mode::selectPrompt);
        return;
    }
    m_pdf->clear();
    setMode(Mode::loading);
    // The worker gets its own copy of the document.
    const ReferenceDocument doc = *document;
    const bool pdf = isPdfDocument(doc);
    // The helper starts while the document is decoded.
    if (pdf)
        m_pdf->warmUp();
    m_watchedGeneration = m_generation;
    m_watcher->setFuture(QtConcurrent::run([doc, pdf]() -> Work {
        Work work;
        try {
            if (pdf) {
                // Decoding is strict: any invalid base64 leaves decoded false, and an empty result
                // also yields no PDF bytes; both end in the no-preview card.
                auto decoded =
                    QByteArray::fromBase64Encoding(doc.data(), QByteArray::AbortOnBase64DecodingErrors);
                if (decoded && !decoded.decoded.isEmpty())
                    work.pdfBytes = std::move(decoded.decoded);
            } else {
                std::optional<ReferenceDocumentTextPreview> text =
                    ReferenceDocumentPreviewService::buildPreview(doc);
                // A text preview without paragraphs counts as none.
                if (text && !text->paragraphs.isEmpty())
                    work.text = std::move(text);
            }
        } catch (...) {
            // An unreadable document simply has no preview.
            work = {};
        }
        return work;
    }));
}

void DocumentPreview::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, as when a minimised window is restored; only
    // a widget that is shown again resumes the helper.
    if (!event->spontaneous())
        m_pdf->resumeHelper();
}

void DocumentPreview::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A minimised window keeps its helper; a closed panel or a covered editor does not.
    if (!event->spontaneous())
        m_pdf->stopHelper();
}

void DocumentPreview::onWorkDone() {
    // A newer document may have been chosen meanwhile; its own work is on the way.
    if (m_watchedGeneration != m_generation || !m_document || m_watcher->future().resultCount() == 0)
        return;
    const Work work = m_watcher->result();
    if (work.pdfBytes) {
        // The mode stays at loading here; the PDF view's loaded or failed signal settles it.
        m_pdf->load(*work.pdfBytes);
        return;
    }
    if (work.text) {
        m_text->show(glyphIcon(documentIcon(*m_document), m_scheme.primary), m_document->name(), *work.text);
        setMode(Mode::text);
        return;
    }
    // With neither PDF bytes nor text, the no-preview card is shown.
    showNoPreview();
}
