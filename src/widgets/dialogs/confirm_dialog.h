#pragma once

#include <QDialog>
#include <functional>

class QKeyEvent;
class QPushButton;
struct ColorScheme;

// The one yes-or-no question of the program: a title, a text, "Cancel" and the button that acts.
// A destructive question (deleting, emptying the trash) shows that button in the error colour; it
// is never the dialog's default button. Enter answers yes where the question says so: `plainEnter`
// (Enter or keypad Enter without modifiers) or `anyEnter` (modifiers ignored); with `none` Enter
// presses the focused button like Space. Escape, "Cancel" and closing answer no.
class ConfirmDialog : public QDialog {
    Q_OBJECT

public:
    enum class Enter { none, plainEnter, anyEnter };

    struct Question {
        QString title;
        QString text;
        QString cancel;
        QString confirm;
        bool destructive = true;
        Enter enter = Enter::plainEnter;
    };

    ConfirmDialog(const Question& question, const ColorScheme& scheme, QWidget* parent);

    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }

    // Shows the question over `parent` without blocking; `onYes` runs only when the answer is yes.
    static ConfirmDialog* ask(QWidget* parent, const Question& question, const ColorScheme& scheme,
                              std::function<void()> onYes);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    Enter m_enter;
    QPushButton* m_cancel;
    QPushButton* m_confirm;
};

// True for Enter or keypad Enter pressed without other modifiers.
bool isPlainEnter(const QKeyEvent* event);
