#pragma once

#include "widgets/dialogs/text_entry_dialog.h"

class QLabel;
class QLineEdit;

// Edits a node's web link. The text is returned as typed: the controller trims it, and whoever
// opens the link decides what an address without a scheme means. A line under the field says so
// when the text looks like neither a web address nor a file path; it is still saved.
class NodeLinkDialog final : public TextEntryDialog {
    Q_OBJECT

public:
    NodeLinkDialog(const QString& currentLink, const AppLocalizations& l10n, const ColorScheme& scheme,
                   QWidget* parent = nullptr);

    QString text() const override;
    QLineEdit* field() const { return m_field; }
    // The line under the field; hidden while the text looks like an address or a path.
    QLabel* warning() const { return m_warning; }

private:
    void checkText();

    QLineEdit* m_field;
    QLabel* m_warning;
};
