#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFuture>

#include <algorithm>
#include <vector>

// The median wall time of `reps` runs of `run(rep)`, in milliseconds.
template <typename F> double medianMs(int reps, F&& run) {
    std::vector<double> times;
    for (int r = 0; r < reps; ++r) {
        QElapsedTimer timer;
        timer.start();
        run(r);
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Keeps the event loop turning until `future` is done, as the window would.
template <typename T> void waitFor(const QFuture<T>& future) {
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}
