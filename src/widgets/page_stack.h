#pragma once

#include <QStackedWidget>

// Full-window pages pushed over one another: the bottom page is the base, each page closes back to
// the one below. The stack owns its pages; a popped page is deleted later, so a page may pop itself
// from one of its own slots.
class PageStack : public QStackedWidget {
    Q_OBJECT

public:
    explicit PageStack(QWidget* parent = nullptr);

    void push(QWidget* page);
    // Closes the top page; the base page is never popped.
    void pop();
    QWidget* top() const;
    int depth() const { return count(); }

Q_SIGNALS:
    // The top page changed (after a push or a pop).
    void topChanged(QWidget* page);
};
