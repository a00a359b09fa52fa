/*
 * Puts a PdfRenderClient behind a PdfPageView, with a toolbar above holding the page label and the
 * zoom buttons. `load` clears the view and passes the bytes to the client. The client's `opened`
 * hands the page sizes to the view and emits `loaded`; its `failed` clears the view and emits
 * `failed`. From then on, the view's `wanted` requests go to the client, and rendered pages or
 * per-page failures come straight back to the view through signal connections, with no state held
 * here.
 */
#include "widgets/documents/pdf_preview.h"

#include "services/pdf/pdf_render_client.h"
#include "widgets/documents/pdf_page_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

PdfPreview::PdfPreview(QWidget* parent) : QWidget(parent) {
    m_client = new PdfRenderClient(this);
    m_view = new PdfPageView(this);
    m_view->setFrameShape(QFrame::NoFrame);

    m_zoomOut = new QToolButton(this);
    m_zoomOut->setText(QStringLiteral("−"));
    m_zoomIn = new QToolButton(this);
    m_zoomIn->setText(QStringLiteral("+"));
    m_pages = new QLabel(this);
    for (QToolButton* button : {m_zoomOut, m_zoomIn}) {
        button->setAutoRaise(true);
        button->setFixedSize(28, 28);
    }
    // 1.25 and 0.8 cancel out, so zooming in and then out returns to the same scale unless a zoom
    // limit clamped one of the steps.
    connect(m_zoomIn, &QToolButton::clicked, this, [this] { m_view->zoomBy(1.25); });
    connect(m_zoomOut, &QToolButton::clicked, this, [this] { m_view->zoomBy(0.8); });

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 2, 8, 2);
    bar->addWidget(m_pages);
    bar->addStretch();
    bar->addWidget(m_zoomOut);
    bar->addWidget(m_zoomIn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(m_view, 1);

    connect(m_client, &PdfRenderClient::opened, this, [this](const QList<QSizeF>& pages) {
        m_view->setPages(pages);
        updatePageLabel();
        Q_EMIT loaded();
    });
    connect(m_client, &PdfRenderClient::failed, this, [this] {
        m_view->clear();
        Q_EMIT failed();
    });
    connect(m_client, &PdfRenderClient::pageRendered, m_view, &PdfPageView::showPicture);
    connect(m_client, &PdfRenderClient::pageFailed, m_view, &PdfPageView::markUnreadable);
    connect(m_view, &PdfPageView::wanted, m_client, &PdfRenderClient::request);
    connect(m_view, &PdfPageView::currentPageChanged, this, &PdfPreview::updatePageLabel);
}

void PdfPreview::setTips(const QString& zoomIn, const QString& zoomOut, const QString& preview) {
    m_zoomIn->setToolTip(zoomIn);
    m_zoomIn->setAccessibleName(zoomIn);
    m_zoomOut->setToolTip(zoomOut);
    m_zoomOut->setAccessibleName(zoomOut);
    m_view->setAccessibleName(preview);
}

void PdfPreview::setBackground(const QColor& color) {
    QPalette palette = m_view->palette();
    palette.setColor(QPalette::Dark, color);
    palette.setColor(QPalette::Base, color);
    m_view->setPalette(palette);
    // `paintEvent` paints the viewport, which has its own palette, so the colour is set there as
    // well.
    m_view->viewport()->setPalette(palette);
}

void PdfPreview::load(const QByteArray& bytes) {
    // Clearing first keeps the previous document's pictures and page count off screen while the
    // new one opens.
    m_view->clear();
    m_pages->clear();
    // `firstPageWidthGuess` is 0 when the width cannot be told beforehand.
    m_client->open(bytes, m_view->firstPageWidthGuess());
}

void PdfPreview::clear() {
    // The client is closed before the view is cleared.
    m_client->close();
    m_view->clear();
    m_pages->clear();
}

int PdfPreview::pageCount() const {
    return m_view->pageCount();
}

void PdfPreview::warmUp() {
    m_client->warmUp();
}

void PdfPreview::stopHelper() {
    m_client->stop();
}

void PdfPreview::resumeHelper() {
    m_client->resume();
}

void PdfPreview::updatePageLabel() {
    const int count = pageCount();
    // `currentPage` counts from zero, so page 3 of 12 reads "3 / 12"; the label is empty when
    // there are no pages.
    m_pages->setText(count > 0 ? QStringLiteral("%1 / %2").arg(m_view->currentPage() + 1).arg(count)
                               : QString());
}
