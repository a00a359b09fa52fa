#pragma once

#include <QObject>

class QWidget;

// Return and keypad Enter press the focused button, as Space does, across the whole application.
// A window that gives Enter its own meaning (a question whose Enter answers yes) opts out with
// `setEnterAnswersWindow`; there Enter keeps reaching the window.
class ReturnActivatesButtons : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Installs one filter on the application; later calls do nothing.
    static void install();
    static void setEnterAnswersWindow(QWidget* window, bool answers = true);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
