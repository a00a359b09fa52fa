#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFuture>

// Runs the event loop until the future is done (continuations that show dialogs are posted to it),
// then gives its result or rethrows its failure. Gives up after 20 s so a hung test still ends.
template <typename T> T await(QFuture<T> future) {
    QElapsedTimer timer;
    timer.start();
    while (!future.isFinished() && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!future.isFinished())
        qFatal("future did not finish");
    return future.result();
}
