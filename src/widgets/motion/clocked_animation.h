#pragma once

#include "utils/monotonic_clock.h"

#include <QEasingCurve>
#include <QObject>

class QTimer;

// An eased progress from 0 to 1 over a duration, one frame per display refresh, timed from an
// injected monotonic clock: a late frame never slows it down, and a test moves the clock instead of
// waiting.
class ClockedAnimation : public QObject {
    Q_OBJECT

public:
    ClockedAnimation(int durationMs, QEasingCurve::Type curve, QObject* parent = nullptr);
    void setClock(MonotonicClock clock) { m_clock = std::move(clock); }

    void start();
    void stop();
    bool isRunning() const;
    // Applies the frame for the clock's current time (the timer calls it; tests may too).
    void frame();

Q_SIGNALS:
    // The eased progress, 1 on the last frame.
    void progressed(double value);
    void finished();

private:
    MonotonicClock m_clock;
    QTimer* m_timer;
    QEasingCurve m_curve;
    int m_durationMs;
    qint64 m_startedAt = 0;
};
