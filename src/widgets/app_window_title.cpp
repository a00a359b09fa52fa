/*
 * Wraps a content widget in a layout without margins, hands focus to that widget, and copies its
 * own title to the top-level window whenever it is shown or retitled while visible, announcing
 * each copy with titleApplied.
 */
#include "widgets/app_window_title.h"

#include <QVBoxLayout>

AppWindowTitle::AppWindowTitle(const QString& title, QWidget* content, QWidget* parent)
    : QWidget(parent), m_title(title), m_content(content) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content);
    setFocusProxy(content);
}

void AppWindowTitle::setTitle(const QString& title) {
    if (title == m_title)
        return;
    m_title = title;
    if (isVisible())
        apply();
}

void AppWindowTitle::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    apply();
}

void AppWindowTitle::apply() {
    QWidget* top = window();
    // When this widget is itself the window, no title is set and titleApplied is not emitted.
    if (top == this)
        return;
    top->setWindowTitle(m_title);
    Q_EMIT titleApplied(m_title);
}
