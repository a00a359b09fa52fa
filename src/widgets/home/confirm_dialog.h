#pragma once

#include <QDialog>

class QPushButton;
struct ColorScheme;

// A yes-or-no question: a title, a text, "Cancel" and one filled button that answers yes. Enter
// (or keypad Enter) without modifiers answers yes wherever the focus is; Escape, "Cancel" and
// closing answer no.
class ConfirmDialog : public QDialog {
    Q_OBJECT

public:
    ConfirmDialog(const QString& title, const QString& text, const QString& cancelText,
                  const QString& confirmText, const ColorScheme& scheme, QWidget* parent);

    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }

    // Shows the dialog over `parent` without blocking; `onYes` runs only when the answer is yes.
    static ConfirmDialog* ask(QWidget* parent, const QString& title, const QString& text,
                              const QString& cancelText, const QString& confirmText,
                              const ColorScheme& scheme, std::function<void()> onYes);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPushButton* m_cancel;
    QPushButton* m_confirm;
};

// True for Enter or keypad Enter pressed without other modifiers.
bool isPlainEnter(const QKeyEvent* event);

// The look of dialog buttons: outlined, and filled for the button that acts.
QString dialogStyleSheet(const ColorScheme& scheme);
