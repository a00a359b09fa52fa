/*
 * Shows a modal yes-or-no question and handles Enter according to the question's Enter setting.
 * The constructor lays out the title, the text and the two buttons, and makes neither button a
 * default, so Enter never presses a button through QDialog's default-button handling;
 * keyPressEvent alone decides whether Enter accepts. ask() builds the dialog, deletes it on close
 * and runs the callback on acceptance. isPlainEnter is the modifier test keyPressEvent uses for
 * plainEnter.
 */
#include "widgets/dialogs/confirm_dialog.h"

#include "utils/keyboard_shortcuts.h"
#include "widgets/button_keys.h"
#include "widgets/theme/app_theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

bool isPlainEnter(const QKeyEvent* event) {
    // Keypad Enter carries the keypad modifier, which is masked off so that it counts as plain;
    // Shift+Enter keeps Shift and gives false.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return keyboard_shortcuts::isEnterKey(event->key()) && modifiers == Qt::NoModifier;
}

ConfirmDialog::ConfirmDialog(const Question& question, const ColorScheme& scheme, QWidget* parent)
    : QDialog(parent), m_enter(question.enter) {
    setWindowTitle(question.title);
    setAccessibleName(question.title);
    setModal(true);
    setStyleSheet(AppTheme::dialogStyleSheet(scheme));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(16);
    auto* heading = new QLabel(question.title, this);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    heading->setWordWrap(true);
    heading->setTextFormat(Qt::PlainText);
    auto* body = new QLabel(question.text, this);
    body->setWordWrap(true);
    body->setMaximumWidth(480);
    body->setTextFormat(Qt::PlainText);
    body->setAccessibleName(question.text);
    layout->addWidget(heading);
    layout->addWidget(body);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(question.cancel, this);
    m_confirm = new QPushButton(question.confirm, this);
    m_confirm->setProperty("zarnRole", question.destructive ? "destructive" : "filled");
    for (QPushButton* button : {m_cancel, m_confirm}) {
        button->setAutoDefault(false);
        button->setDefault(false);
        button->setAccessibleName(button->text());
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    setMinimumWidth(360);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);
    if (m_enter != Enter::none) {
        // Enter answers the question wherever the focus is; the dialog itself holds the focus first
        // so that no button looks chosen in advance.
        ReturnActivatesButtons::setEnterAnswersWindow(this);
        setFocusPolicy(Qt::StrongFocus);
    }
}

void ConfirmDialog::keyPressEvent(QKeyEvent* event) {
    const bool enter = keyboard_shortcuts::isEnterKey(event->key());
    // With plainEnter, Ctrl+Enter fails isPlainEnter and falls to the swallowing branch below;
    // with anyEnter it accepts.
    if (enter && (m_enter == Enter::anyEnter || (m_enter == Enter::plainEnter && isPlainEnter(event)))) {
        accept();
        return;
    }
    if (enter) {
        // Enter with modifiers, or in a dialog where it answers nothing, does nothing.
        event->accept();
        return;
    }
    // Other keys, Escape included, keep QDialog's handling, which rejects on Escape.
    QDialog::keyPressEvent(event);
}

ConfirmDialog* ConfirmDialog::ask(QWidget* parent, const Question& question, const ColorScheme& scheme,
                                  std::function<void()> onYes) {
    auto* dialog = new ConfirmDialog(question, scheme, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The parent is the connection's context: if it is destroyed first, the connection goes with
    // it and onYes never runs.
    QObject::connect(dialog, &QDialog::accepted, parent, [onYes = std::move(onYes)] { onYes(); });
    // open() returns at once, and the dialog deletes itself after closing.
    dialog->open();
    if (question.enter != Enter::none)
        dialog->setFocus(Qt::OtherFocusReason);
    return dialog;
}
