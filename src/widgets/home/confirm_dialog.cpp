/*
 * Builds a themed yes-or-no dialog and two helpers that other dialogs use: isPlainEnter classifies
 * keys, and dialogStyleSheet gives the shared look. The constructor lays out title, text and the
 * two buttons. keyPressEvent turns a plain Enter into accept, and QDialog's own handling turns
 * Escape into reject. ask wraps construction, deletion on close and the yes callback for callers
 * that do not wait for the answer.
 */
#include "widgets/home/confirm_dialog.h"

#include "widgets/theme/color_scheme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

bool isPlainEnter(const QKeyEvent* event) {
    // Keypad Enter carries the keypad modifier, so that modifier is masked off first; any other
    // modifier, as in Shift+Enter, makes the result false.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier;
}

QString dialogStyleSheet(const ColorScheme& scheme) {
    // arg fills the numbered placeholders, and %2 and %4 recur so the text colour and the accent
    // stay the same everywhere; a button gets the filled look through its filled property.
    return QStringLiteral(
               "QDialog { background: %1; color: %2; }"
               "QLabel { color: %2; }"
               "QLabel#dialogTitle { font-size: 13pt; font-weight: 600; }"
               "QPushButton { border: 1px solid %3; border-radius: 18px; padding: 7px 18px; color: %4;"
               " background: transparent; min-height: 22px; }"
               "QPushButton:hover { background: %5; }"
               "QPushButton:focus { border: 2px solid %4; }"
               "QPushButton[filled=\"true\"] { background: %4; color: %6; border: none; }"
               "QPushButton[filled=\"true\"]:focus { border: 2px solid %2; }"
               "QLineEdit { border: 1px solid %3; border-radius: 6px; padding: 8px; background: %7; color: "
               "%2; }"
               "QLineEdit:focus { border: 2px solid %4; }")
        .arg(scheme.surfaceContainerHigh.name(), scheme.onSurface.name(), scheme.outline.name(),
             scheme.primary.name(), scheme.surfaceContainerHighest.name(), scheme.onPrimary.name(),
             scheme.surfaceContainerLowest.name());
}

ConfirmDialog::ConfirmDialog(const QString& title, const QString& text, const QString& cancelText,
                             const QString& confirmText, const ColorScheme& scheme, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(title);
    setAccessibleName(title);
    setStyleSheet(dialogStyleSheet(scheme));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(16);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    heading->setWordWrap(true);
    auto* body = new QLabel(text, this);
    body->setWordWrap(true);
    body->setMaximumWidth(480);
    // Plain text keeps characters such as < in the text from being read as markup.
    body->setTextFormat(Qt::PlainText);
    layout->addWidget(heading);
    layout->addWidget(body);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(cancelText, this);
    m_confirm = new QPushButton(confirmText, this);
    m_confirm->setProperty("filled", true);
    for (QPushButton* button : {m_cancel, m_confirm}) {
        // Without auto-default no button becomes the default, so Enter reaches keyPressEvent
        // instead of clicking whichever button has focus.
        button->setAutoDefault(false);
        button->setAccessibleName(button->text());
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);
    m_confirm->setFocus();
}

void ConfirmDialog::keyPressEvent(QKeyEvent* event) {
    if (isPlainEnter(event)) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

ConfirmDialog* ConfirmDialog::ask(QWidget* parent, const QString& title, const QString& text,
                                  const QString& cancelText, const QString& confirmText,
                                  const ColorScheme& scheme, std::function<void()> onYes) {
    auto* dialog = new ConfirmDialog(title, text, cancelText, confirmText, scheme, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // parent is the connection's context, so the callback is dropped if parent is destroyed first;
    // WA_DeleteOnClose frees the dialog once it closes, so the returned pointer is only good until
    // then.
    QObject::connect(dialog, &QDialog::accepted, parent, [onYes = std::move(onYes)] { onYes(); });
    dialog->open();
    return dialog;
}
