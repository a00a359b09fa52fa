#pragma once

#include "widgets/dialogs/text_entry_dialog.h"

class QLineEdit;

// Edits a node's web link. The text is returned as typed: the controller trims it, and whoever
// opens the link decides what an address without a scheme means.
class NodeLinkDialog final : public TextEntryDialog {
    Q_OBJECT

public:
    NodeLinkDialog(const QString& currentLink, const AppLocalizations& l10n, const ColorScheme& scheme,
                   QWidget* parent = nullptr);

    QString text() const override;
    QLineEdit* field() const { return m_field; }

private:
    QLineEdit* m_field;
};
