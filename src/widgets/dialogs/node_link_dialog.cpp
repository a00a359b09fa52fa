#include "widgets/dialogs/node_link_dialog.h"

#include "l10n/app_localizations.h"

#include <QLineEdit>

NodeLinkDialog::NodeLinkDialog(const QString& currentLink, const AppLocalizations& l10n,
                               const ColorScheme& scheme, QWidget* parent)
    : TextEntryDialog(l10n.menuNodeLink(), l10n, scheme, parent), m_field(new QLineEdit(currentLink, this)) {
    m_field->setFixedWidth(560);
    m_field->setPlaceholderText(l10n.dialogNodeLinkHint());
    m_field->setAccessibleName(l10n.menuNodeLink());
    m_field->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase);
    setField(m_field, l10n.menuNodeLink());
    connect(m_field, &QLineEdit::returnPressed, this, &QDialog::accept);
}

QString NodeLinkDialog::text() const {
    return m_field->text();
}
