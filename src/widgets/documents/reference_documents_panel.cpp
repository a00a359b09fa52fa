/*
 * Shows reference documents as selectable chips in a horizontally scrolling strip, above a
 * DocumentPreview, under a header with a title and an add button. `setLook` must run before any
 * chips appear, because `rebuildChips` and `elideTitle` do nothing until localizations are set.
 * `setDocuments` stores the list and the selection, reuses the chips when only the selection
 * changed, switches between the empty message and the list, and passes the selected document, or
 * none, to the preview. Chip clicks are only passed on as the panel's own signals; the panel waits
 * for `setDocuments` to change the selection.
 */
#include "widgets/documents/reference_documents_panel.h"

#include "l10n/app_localizations.h"
#include "widgets/documents/document_chip.h"
#include "widgets/documents/document_preview.h"
#include "widgets/icons/icon_set.h"
#include "widgets/theme/color_scheme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

ReferenceDocumentsPanel::ReferenceDocumentsPanel(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    m_title = new QLabel(this);
    QFont font = m_title->font();
    font.setPixelSize(17);
    font.setBold(true);
    m_title->setFont(font);
    m_title->setMinimumWidth(40);
    m_add = new QToolButton(this);
    m_add->setAutoRaise(true);
    m_add->setIconSize(QSize(22, 22));
    connect(m_add, &QToolButton::clicked, this, &ReferenceDocumentsPanel::addRequested);

    m_empty = new QLabel(this);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setContentsMargins(24, 24, 24, 24);

    m_strip = new QScrollArea(this);
    m_strip->setFixedHeight(96);
    m_strip->setFrameShape(QFrame::NoFrame);
    m_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_strip->setWidgetResizable(true);
    // The row is created without a parent; `setWidget` hands it to the scroll area.
    m_chipRow = new QWidget;
    m_chipLayout = new QHBoxLayout(m_chipRow);
    m_chipLayout->setContentsMargins(10, 8, 10, 8);
    m_chipLayout->setSpacing(8);
    // The trailing stretch keeps the chips packed to the left; `rebuildChips` inserts each chip
    // just before it.
    m_chipLayout->addStretch();
    m_strip->setWidget(m_chipRow);
    m_preview = new DocumentPreview(this);

    auto* withDocs = new QWidget(this);
    auto* docsLayout = new QVBoxLayout(withDocs);
    docsLayout->setContentsMargins(0, 0, 0, 0);
    docsLayout->setSpacing(0);
    docsLayout->addWidget(m_strip);
    auto* divider = new QFrame(withDocs);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    docsLayout->addWidget(divider);
    docsLayout->addWidget(m_preview, 1);

    // Index 0 is the empty message and index 1 is the strip with the preview; `setDocuments`
    // chooses between them by index.
    m_body = new QStackedWidget(this);
    m_body->addWidget(m_empty);
    m_body->addWidget(withDocs);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(18, 12, 8, 8);
    header->addWidget(m_title, 1);
    header->addWidget(m_add);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    auto* headerDivider = new QFrame(this);
    headerDivider->setFrameShape(QFrame::HLine);
    headerDivider->setFixedHeight(1);
    layout->addWidget(headerDivider);
    layout->addWidget(m_body, 1);
}

void ReferenceDocumentsPanel::setLook(const AppLocalizations& l10n, const ColorScheme& scheme) {
    m_l10n = &l10n;
    m_scheme = scheme;
    elideTitle();
    m_add->setToolTip(l10n.editorAddDocument());
    m_add->setAccessibleName(l10n.editorAddDocument());
    m_add->setIcon(glyphIcon(Glyph::paperClip, scheme.onSurface));
    m_empty->setText(l10n.editorDocumentsEmpty());
    m_strip->setAccessibleName(l10n.editorDocumentsTitle());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, scheme.surfaceContainerLow);
    palette.setColor(QPalette::Base, scheme.surface);
    palette.setColor(QPalette::WindowText, scheme.onSurface);
    palette.setColor(QPalette::Text, scheme.onSurface);
    setPalette(palette);
    QPalette muted = palette;
    muted.setColor(QPalette::WindowText, scheme.onSurfaceVariant);
    m_empty->setPalette(muted);
    m_preview->setLook(l10n, scheme);
    // Chips take the colour scheme and the delete text when they are built, so a new look rebuilds
    // them.
    rebuildChips();
}

void ReferenceDocumentsPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    elideTitle();
}

void ReferenceDocumentsPanel::elideTitle() {
    if (!m_l10n)
        return;
    const QString title = m_l10n->editorDocumentsTitle();
    // The header's side margins, the add button and 12 px are taken from the width. Example: a 300
    // px panel with a 30 px button leaves 300 − 18 − 8 − 30 − 12 = 232 px; it never goes below 40,
    // the title's minimum width.
    const int room = std::max(40, width() - 18 - 8 - m_add->sizeHint().width() - 12);
    const QString shown = m_title->fontMetrics().elidedText(title, Qt::ElideRight, room);
    m_title->setText(shown);
    m_title->setAccessibleName(title);
    // A title cut short keeps its whole text at hand.
    m_title->setToolTip(shown == title ? QString() : title);
}

void ReferenceDocumentsPanel::setDocuments(const QList<ReferenceDocument>& documents,
                                           const std::optional<QString>& selectedId) {
    // The list counts as the same when the ids and names match in order; a change to any other
    // field keeps the existing chips.
    bool sameList = documents.size() == m_documents.size();
    for (qsizetype i = 0; sameList && i < documents.size(); ++i)
        sameList = documents[i].id() == m_documents[i].id() && documents[i].name() == m_documents[i].name();
    m_documents = documents;
    m_selectedId = selectedId;
    // No chips can mean an empty list or chips never built because there was no look yet, so that
    // case rebuilds too.
    if (sameList && !m_chips.isEmpty()) {
        for (DocumentChip* chip : m_chips)
            chip->setSelected(selectedId && chip->documentId() == *selectedId);
    } else {
        rebuildChips();
    }
    m_body->setCurrentIndex(documents.isEmpty() ? 0 : 1);
    // A selected id that is not in the list gives nullopt, which shows the select prompt.
    std::optional<ReferenceDocument> shown;
    if (selectedId) {
        for (const ReferenceDocument& document : documents) {
            if (document.id() == *selectedId) {
                shown = document;
                break;
            }
        }
    }
    m_preview->showDocument(shown);
}

void ReferenceDocumentsPanel::rebuildChips() {
    if (!m_l10n)
        return;
    // Deleting the chips also takes them out of the row's layout, leaving only the stretch, so
    // inserting at count() − 1 starts again from the left.
    qDeleteAll(m_chips);
    m_chips.clear();
    for (const ReferenceDocument& document : m_documents) {
        auto* chip = new DocumentChip(document, m_selectedId && document.id() == *m_selectedId, m_scheme,
                                      m_l10n->deleteAction(), m_chipRow);
        connect(chip, &DocumentChip::selectRequested, this, &ReferenceDocumentsPanel::selectRequested);
        connect(chip, &DocumentChip::deleteRequested, this, &ReferenceDocumentsPanel::deleteRequested);
        m_chipLayout->insertWidget(m_chipLayout->count() - 1, chip);
        m_chips.append(chip);
    }
}
