#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFuture>

#include <algorithm>
#include <functional>
#include <vector>

// The wall time of one run of `run`, in milliseconds.
inline double elapsedMs(const std::function<void()>& run) {
    QElapsedTimer timer;
    timer.start();
    run();
    return timer.nsecsElapsed() / 1e6;
}

// The middle value (the upper one of an even count); `values` must not be empty.
inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median wall time of `reps` runs of `run(rep)`, in milliseconds.
template <typename F> double medianMs(int reps, F&& run) {
    std::vector<double> times;
    for (int r = 0; r < reps; ++r) {
        QElapsedTimer timer;
        timer.start();
        run(r);
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    return median(std::move(times));
}

// Keeps the event loop turning until `future` is done, as the window would.
template <typename T> void waitFor(const QFuture<T>& future) {
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}
