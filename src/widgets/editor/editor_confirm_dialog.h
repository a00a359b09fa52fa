#pragma once

#include <QDialog>

class QPushButton;

// A yes/no question with Cancel and a filled Delete button. With `enterConfirms` Enter (any modifiers)
// answers yes; otherwise Enter means nothing and no button starts focused.
class EditorConfirmDialog : public QDialog {
    Q_OBJECT

public:
    struct Texts {
        QString title;
        QString text;
        QString cancel;
        QString confirm;
    };

    EditorConfirmDialog(const Texts& texts, bool enterConfirms, const QColor& accent, const QColor& onAccent,
                        QWidget* parent = nullptr);

    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_enterConfirms;
    QPushButton* m_confirm = nullptr;
    QPushButton* m_cancel = nullptr;
};
