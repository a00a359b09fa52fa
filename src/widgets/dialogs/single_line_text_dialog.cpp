/*
 * Edits one line of text, named only for accessibility, with spell checking attached to the field.
 */
#include "widgets/dialogs/single_line_text_dialog.h"

#include "widgets/spelling/spelling_menu.h"

#include <QLineEdit>

SingleLineTextDialog::SingleLineTextDialog(const QString& title, const QString& fieldName,
                                           const QString& currentText, const AppLocalizations& l10n,
                                           const ColorScheme& scheme, QWidget* parent)
    : TextEntryDialog(title, l10n, scheme, parent), m_field(new QLineEdit(currentText, this)) {
    m_field->setMinimumWidth(360);
    new LineEditSpelling(m_field);
    m_field->setAccessibleName(fieldName);
    // No label is passed, so no caption is added above the field.
    setField(m_field);
    // Return saves; the base dialog's buttons are not auto-default.
    connect(m_field, &QLineEdit::returnPressed, this, &QDialog::accept);
}

QString SingleLineTextDialog::text() const {
    return m_field->text();
}
