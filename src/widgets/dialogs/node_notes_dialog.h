#pragma once

#include "widgets/dialogs/text_entry_dialog.h"

class QPlainTextEdit;

// Edits a node's speaker notes: several lines, Enter breaks a line, the field grows from 8 to 16
// lines and scrolls beyond.
class NodeNotesDialog final : public TextEntryDialog {
    Q_OBJECT

public:
    NodeNotesDialog(const QString& currentNotes, const AppLocalizations& l10n, const ColorScheme& scheme,
                    QWidget* parent = nullptr);

    QString text() const override;
    QPlainTextEdit* field() const { return m_field; }

    static constexpr int minLines = 8;
    static constexpr int maxLines = 16;

private:
    void fitHeight();

    QPlainTextEdit* m_field;
};
