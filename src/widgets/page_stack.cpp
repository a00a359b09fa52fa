/*
 * Keeps full-window pages on a QStackedWidget, with the last-added widget as the top page and
 * index 0 as the base. push() and pop() keep focus and the topChanged signal in step with the top.
 * goBack() lets a BackNavigable page close itself and otherwise pops it. An application-wide event
 * filter routes back keys and the mouse Back button to goBack().
 */
#include "widgets/page_stack.h"

#include "utils/keyboard_shortcuts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

PageStack::PageStack(QWidget* parent) : QStackedWidget(parent) {
    // Back keys and buttons are seen before the control under them: the canvas takes every press.
    qApp->installEventFilter(this);
}

void PageStack::push(QWidget* page) {
    addWidget(page);
    setCurrentWidget(page);
    page->setFocus();
    Q_EMIT topChanged(page);
}

void PageStack::pop() {
    if (count() <= 1)
        return;
    QWidget* page = widget(count() - 1);
    removeWidget(page);
    page->hide();
    page->deleteLater();
    // After removal, the last index is the page that was below.
    setCurrentIndex(count() - 1);
    if (QWidget* below = currentWidget())
        below->setFocus();
    Q_EMIT topChanged(currentWidget());
}

QWidget* PageStack::top() const {
    return count() > 0 ? widget(count() - 1) : nullptr;
}

bool PageStack::goBack() {
    QWidget* page = top();
    // On the base page nothing happens, and false reports that the request went unused.
    if (count() <= 1 || !page)
        return false;
    if (auto* navigable = dynamic_cast<BackNavigable*>(page))
        navigable->navigateBack();
    else
        pop();
    return true;
}

bool PageStack::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease)
        return QStackedWidget::eventFilter(watched, event);
    // Only for what happens in this window's pages, with no dialog or menu over them.
    auto* widget = qobject_cast<QWidget*>(watched);
    // Events from other windows, or while a popup or modal dialog is active, pass on untouched.
    if (!widget || count() <= 1 || !isVisible() || !isAncestorOf(widget) ||
        QApplication::activePopupWidget() || QApplication::activeModalWidget())
        return QStackedWidget::eventFilter(watched, event);
    if (type == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Typing keeps its keys.
        if (keyboard_shortcuts::isBackKey(key->key(), key->modifiers()) &&
            !keyboard_shortcuts::isTextInputFocused())
            return goBack();
        return QStackedWidget::eventFilter(watched, event);
    }
    if (static_cast<QMouseEvent*>(event)->button() != Qt::BackButton)
        return QStackedWidget::eventFilter(watched, event);
    // Only the press navigates. The release is swallowed as well, so no widget sees half of a Back
    // click.
    if (type == QEvent::MouseButtonPress)
        goBack();
    return true;
}
