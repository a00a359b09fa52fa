#pragma once

#include "utils/monotonic_clock.h"

#include <QObject>

class QTimer;

// A single-shot timeout measured on an injected monotonic clock: it fires once that clock has passed
// the deadline, so a test moves the clock instead of waiting.
class ClockedTimeout : public QObject {
    Q_OBJECT

public:
    explicit ClockedTimeout(QObject* parent = nullptr);
    void setClock(MonotonicClock clock) { m_clock = std::move(clock); }

    // Restarts the wait: the timeout fires `ms` after the clock's current time.
    void start(int ms);
    void stop();
    bool isActive() const { return m_active; }
    // Fires when the clock has reached the deadline (the timer calls it; tests may too).
    void check();

Q_SIGNALS:
    void timeout();

private:
    MonotonicClock m_clock;
    QTimer* m_timer;
    qint64 m_deadline = 0;
    bool m_active = false;
};
