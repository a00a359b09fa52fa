#include "widgets/button_keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

namespace {

constexpr char kEnterAnswers[] = "zarnEnterAnswers";

bool isReturn(const QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier;
}

} // namespace

void ReturnActivatesButtons::install() {
    static QPointer<ReturnActivatesButtons> installed;
    if (installed || !qApp)
        return;
    installed = new ReturnActivatesButtons(qApp);
    qApp->installEventFilter(installed);
}

void ReturnActivatesButtons::setEnterAnswersWindow(QWidget* window, bool answers) {
    window->setProperty(kEnterAnswers, answers);
}

bool ReturnActivatesButtons::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    // Key events reach a button only when it is the focus widget (or a test sends them to it).
    if (!button || !button->isEnabled())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!isReturn(key) || button->window()->property(kEnterAnswers).toBool())
        return false;
    // Pressing and releasing through Space gives the button its pressed look, its menu if it has
    // one, and the same signals as a click.
    if (key->isAutoRepeat())
        return true;
    QKeyEvent space(event->type(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(button, &space);
    return true;
}
