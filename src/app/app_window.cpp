/*
 * Lays the page stack and message bar into a margin-free central widget and turns close, minimise
 * and locale-change events into signals, each emitted before the base class handles the event.
 */
#include "app/app_window.h"

#include "widgets/message_bar.h"
#include "widgets/page_stack.h"

#include <QCloseEvent>
#include <QVBoxLayout>

AppWindow::AppWindow(QWidget* parent) : QMainWindow(parent) {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pages = new PageStack(central);
    layout->addWidget(m_pages);
    // Not added to the layout, so it takes no row beneath the pages.
    m_messageBar = new MessageBar(central);
    setCentralWidget(central);
}

void AppWindow::closeEvent(QCloseEvent* event) {
    Q_EMIT closing();
    QMainWindow::closeEvent(event);
}

void AppWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        Q_EMIT minimized();
    else if (event->type() == QEvent::LocaleChange)
        Q_EMIT systemLocaleChanged();
    QMainWindow::changeEvent(event);
}
