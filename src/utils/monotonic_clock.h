#pragma once

#include <QElapsedTimer>
#include <QtGlobal>
#include <functional>
#include <memory>

// Milliseconds of a monotonic clock. Timers, glides and animations read time through one of these
// so tests can move time by hand instead of sleeping.
using MonotonicClock = std::function<qint64()>;

// The system's monotonic clock, counting from the moment it is made.
inline MonotonicClock steadyClock() {
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    return [started] { return started->elapsed(); };
}
