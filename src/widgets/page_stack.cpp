#include "widgets/page_stack.h"

PageStack::PageStack(QWidget* parent) : QStackedWidget(parent) {}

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
    setCurrentIndex(count() - 1);
    if (QWidget* below = currentWidget())
        below->setFocus();
    Q_EMIT topChanged(currentWidget());
}

QWidget* PageStack::top() const {
    return count() > 0 ? widget(count() - 1) : nullptr;
}
