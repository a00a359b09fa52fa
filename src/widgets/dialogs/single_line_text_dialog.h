#pragma once

#include "widgets/dialogs/text_entry_dialog.h"

class QLineEdit;

// One line of text without a visible field label (the caption of a reference arrow).
class SingleLineTextDialog final : public TextEntryDialog {
    Q_OBJECT

public:
    SingleLineTextDialog(const QString& title, const QString& fieldName, const QString& currentText,
                         const AppLocalizations& l10n, const ColorScheme& scheme, QWidget* parent = nullptr);

    QString text() const override;
    QLineEdit* field() const { return m_field; }

private:
    QLineEdit* m_field;
};
