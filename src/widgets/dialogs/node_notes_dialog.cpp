/*
 * Edits multi-line notes in a plain-text field whose height follows the laid-out line count. The
 * height is recomputed on every change and clamped between minLines and maxLines.
 */
#include "widgets/dialogs/node_notes_dialog.h"

#include "widgets/spelling/spelling_menu.h"

#include "l10n/app_localizations.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <algorithm>

NodeNotesDialog::NodeNotesDialog(const QString& currentNotes, const AppLocalizations& l10n,
                                 const ColorScheme& scheme, QWidget* parent)
    : TextEntryDialog(l10n.menuNotes(), l10n, scheme, parent), m_field(new QPlainTextEdit(this)) {
    m_field->setPlainText(currentNotes);
    m_field->setFixedWidth(560);
    m_field->setPlaceholderText(l10n.dialogNodeNotesHint());
    m_field->setAccessibleName(l10n.dialogNodeNotesLabel());
    // Tab leaves the field instead of inserting a tab character.
    m_field->setTabChangesFocus(true);
    new TextEditSpelling(m_field);
    setField(m_field, l10n.dialogNodeNotesLabel());
    connect(m_field, &QPlainTextEdit::textChanged, this, &NodeNotesDialog::fitHeight);
    fitHeight();
    m_field->moveCursor(QTextCursor::End);
}

QString NodeNotesDialog::text() const {
    return m_field->toPlainText();
}

void NodeNotesDialog::fitHeight() {
    // The style sheet sets the field's font and frame: apply it before measuring.
    m_field->ensurePolished();
    // Wrapped lines count too, so measure the laid-out document rather than the line breaks.
    const double lineHeight = m_field->fontMetrics().lineSpacing();
    int lines = 0;
    for (QTextBlock block = m_field->document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    lines = std::clamp(lines, minLines, maxLines);
    // For example, a frame width of 1 and a document margin of 4 give 2 + 8 + 2 = 12; with
    // 18-pixel line spacing, 3 laid-out lines clamp to 8, and the field is 8 × 18 + 12 = 156 high.
    const int frame = 2 * m_field->frameWidth() + int(2 * m_field->document()->documentMargin()) + 2;
    m_field->setFixedHeight(int(lines * lineHeight) + frame);
}
