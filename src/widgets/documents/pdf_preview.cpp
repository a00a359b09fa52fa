#include "widgets/documents/pdf_preview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QToolButton>
#include <QVBoxLayout>

PdfPreview::PdfPreview(QWidget* parent) : QWidget(parent) {
    m_document = new QPdfDocument(this);
    m_view = new QPdfView(this);
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
    m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    m_view->setDocument(m_document);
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
    connect(m_zoomIn, &QToolButton::clicked, this, [this] { zoomBy(1.25); });
    connect(m_zoomOut, &QToolButton::clicked, this, [this] { zoomBy(0.8); });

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

    connect(m_document, &QPdfDocument::statusChanged, this, [this](QPdfDocument::Status status) {
        if (status == QPdfDocument::Status::Ready) {
            updatePageLabel();
            if (m_document->pageCount() > 0)
                Q_EMIT loaded();
            else
                Q_EMIT failed();
        } else if (status == QPdfDocument::Status::Error) {
            Q_EMIT failed();
        }
    });
    connect(m_view->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this,
            &PdfPreview::updatePageLabel);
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
    m_view->viewport()->setPalette(palette);
}

void PdfPreview::load(const QByteArray& bytes) {
    clear();
    m_bytes = bytes;
    m_buffer = new QBuffer(&m_bytes, this);
    m_buffer->open(QIODevice::ReadOnly);
    m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    m_document->load(m_buffer);
}

void PdfPreview::clear() {
    m_document->close();
    if (m_buffer) {
        m_buffer->deleteLater();
        m_buffer = nullptr;
    }
    m_pages->clear();
}

int PdfPreview::pageCount() const {
    return m_document->status() == QPdfDocument::Status::Ready ? m_document->pageCount() : 0;
}

void PdfPreview::zoomBy(double factor) {
    const double current = m_view->zoomMode() == QPdfView::ZoomMode::Custom ? m_view->zoomFactor() : 1.0;
    m_view->setZoomMode(QPdfView::ZoomMode::Custom);
    m_view->setZoomFactor(std::clamp(current * factor, 0.25, 6.0));
}

void PdfPreview::updatePageLabel() {
    const int count = pageCount();
    m_pages->setText(
        count > 0 ? QStringLiteral("%1 / %2").arg(m_view->pageNavigator()->currentPage() + 1).arg(count)
                  : QString());
}
