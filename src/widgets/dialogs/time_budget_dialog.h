#pragma once

#include "utils/time_budget.h"
#include "widgets/dialogs/text_entry_dialog.h"

class QLabel;
class QLineEdit;

// A branch's time budget in minutes, the unit beside the field. Save refuses a text that is not a
// duration and says why under the field; the dialog stays open to correct it.
class TimeBudgetDialog final : public TextEntryDialog {
    Q_OBJECT

public:
    TimeBudgetDialog(qint64 currentSeconds, const AppLocalizations& l10n, const ColorScheme& scheme,
                     QWidget* parent = nullptr);

    QString text() const override;
    // The accepted budget in seconds (0: none). Valid once the dialog is accepted.
    qint64 seconds() const { return m_entry.seconds; }

    QLineEdit* field() const { return m_field; }
    QLabel* unitLabel() const { return m_unit; }
    QLabel* errorLabel() const { return m_error; }

public Q_SLOTS:
    void accept() override;

private:
    const AppLocalizations& m_l10n;
    QLineEdit* m_field;
    QLabel* m_unit;
    QLabel* m_error;
    TimeBudget::Entry m_entry;
};
