/*
 * Asks for a time budget in a field with its unit label and an error line, all built into one box
 * that becomes the dialog's field. accept() parses the text and then either closes, leaving the
 * parsed seconds for seconds(), or shows the parse error and keeps the dialog open.
 */
#include "widgets/dialogs/time_budget_dialog.h"

#include "l10n/app_localizations.h"
#include "widgets/theme/color_scheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// The field, unit and error label are created without a parent; the layouts inside the box
// reparent them.
TimeBudgetDialog::TimeBudgetDialog(qint64 currentSeconds, const AppLocalizations& l10n,
                                   const ColorScheme& scheme, QWidget* parent)
    : TextEntryDialog(l10n.stageTimeBudget(), l10n, scheme, parent), m_l10n(l10n),
      m_field(new QLineEdit(TimeBudget::entryText(currentSeconds, l10n))),
      m_unit(new QLabel(l10n.budgetUnit())), m_error(new QLabel) {
    m_field->setMinimumWidth(240);
    m_field->setAccessibleName(l10n.stageBudgetMinutes());
    m_field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_unit->setAccessibleName(l10n.budgetUnit());
    m_unit->setBuddy(m_field);
    m_error->setObjectName(QStringLiteral("fieldError"));
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(scheme.error.name()));
    m_error->setWordWrap(true);
    m_error->hide();

    // The field with its unit, and the message under them.
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(m_field, 1);
    row->addWidget(m_unit);
    column->addLayout(row);
    column->addWidget(m_error);
    box->setFocusProxy(m_field);
    setField(box, l10n.stageBudgetMinutes());

    // Return goes to the overridden accept, so it is validated like Save.
    connect(m_field, &QLineEdit::returnPressed, this, &TimeBudgetDialog::accept);
    // The message goes as soon as the text changes: it spoke of the old one.
    connect(m_field, &QLineEdit::textEdited, m_error, &QWidget::hide);
}

QString TimeBudgetDialog::text() const {
    return m_field->text();
}

void TimeBudgetDialog::accept() {
    m_entry = TimeBudget::parseEntry(m_field->text());
    if (m_entry.error == TimeBudget::Entry::Error::none) {
        m_field->setAccessibleDescription(QString());
        TextEntryDialog::accept();
        return;
    }
    // tooLong gets its own message; every other error is reported as not a duration.
    const QString message = m_entry.error == TimeBudget::Entry::Error::tooLong ? m_l10n.budgetTooLong()
                                                                               : m_l10n.budgetNotADuration();
    m_error->setText(message);
    m_error->setAccessibleName(message);
    m_error->show();
    m_field->setAccessibleDescription(message);
    m_field->setFocus(Qt::OtherFocusReason);
    // Selecting all lets the next keystroke replace the refused text.
    m_field->selectAll();
}
