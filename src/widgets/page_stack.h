#pragma once

#include <QStackedWidget>

// A page that has its own way of closing (the editor ends an edit in progress, the stage stops its
// timer): going back asks it instead of taking it off the stack.
class BackNavigable {
public:
    virtual ~BackNavigable() = default;
    virtual void navigateBack() = 0;
};

// Full-window pages pushed over one another: the bottom page is the base, each page closes back to
// the one below. The stack owns its pages; a popped page is deleted later, so a page may pop itself
// from one of its own slots. Alt+Left, the keyboard's Back key and the mouse's Back button go back
// from whatever page is on top (never from the base page).
class PageStack : public QStackedWidget {
    Q_OBJECT

public:
    explicit PageStack(QWidget* parent = nullptr);

    void push(QWidget* page);
    // Closes the top page; the base page is never popped.
    void pop();
    QWidget* top() const;
    // Closes the top page the way its own back control does; false on the base page.
    bool goBack();
    int depth() const { return count(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    // The top page changed (after a push or a pop).
    void topChanged(QWidget* page);
};
