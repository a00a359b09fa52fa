/*
 * Edits a link in a single-line field and shows a warning label while the text fails the link
 * check, without ever blocking Save.
 */
#include "widgets/dialogs/node_link_dialog.h"

#include "l10n/app_localizations.h"
#include "utils/link_check.h"
#include "widgets/theme/color_scheme.h"

#include <QLabel>
#include <QLineEdit>

NodeLinkDialog::NodeLinkDialog(const QString& currentLink, const AppLocalizations& l10n,
                               const ColorScheme& scheme, QWidget* parent)
    : TextEntryDialog(l10n.menuNodeLink(), l10n, scheme, parent), m_field(new QLineEdit(currentLink, this)),
      m_warning(new QLabel(l10n.dialogLinkNotAnAddress(), this)) {
    m_field->setFixedWidth(560);
    m_field->setPlaceholderText(l10n.dialogNodeLinkHint());
    m_field->setAccessibleName(l10n.menuNodeLink());
    m_field->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase);
    setField(m_field, l10n.menuNodeLink());
    m_warning->setObjectName(QStringLiteral("fieldWarning"));
    m_warning->setWordWrap(true);
    m_warning->setStyleSheet(
        QStringLiteral("QLabel#fieldWarning { color: %1; font-size: 12px; }").arg(scheme.error.name()));
    addUnderField(m_warning);
    // The check runs once before the signal is connected, so the warning's visibility matches the
    // starting link.
    checkText();
    connect(m_field, &QLineEdit::textChanged, this, &NodeLinkDialog::checkText);
    // Return saves whatever is typed, whether the warning shows or not.
    connect(m_field, &QLineEdit::returnPressed, this, &QDialog::accept);
}

QString NodeLinkDialog::text() const {
    return m_field->text();
}

void NodeLinkDialog::checkText() {
    // Each edit re-runs classify and the test, so the label and the accessible description change
    // together.
    const bool fine = LinkCheck::looksLikeAddressOrPath(LinkCheck::classify(m_field->text()));
    // The field's description carries the warning to screen readers.
    m_field->setAccessibleDescription(fine ? QString() : m_warning->text());
    m_warning->setVisible(!fine);
}
