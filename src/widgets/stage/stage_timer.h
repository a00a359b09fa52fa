#pragma once

#include "utils/monotonic_clock.h"
#include <QObject>
#include <QString>
#include <functional>

class QTimer;

// The presentation timer. Time comes from a monotonic clock and the elapsed time is computed from
// the instant the timer started, so a late or lost tick never makes it drift. It advances in whole
// seconds: pausing keeps the whole seconds shown, and after resuming the next second comes one full
// second later.
class StageTimer : public QObject {
    Q_OBJECT

public:
    // Milliseconds of a monotonic clock.
    using Clock = MonotonicClock;

    explicit StageTimer(QObject* parent = nullptr);
    void setClock(Clock clock);

    bool isRunning() const { return m_running; }
    // Whole seconds counted so far.
    qint64 elapsedSeconds() const;
    // "mm:ss", the minutes modulo 100.
    QString text() const { return format(elapsedSeconds()); }
    static QString format(qint64 seconds);

    void toggle();
    void reset();

Q_SIGNALS:
    void changed();

private:
    qint64 runningSeconds() const;
    void scheduleTick();

    Clock m_clock;
    QTimer* m_ticker;
    bool m_running = false;
    qint64 m_startedAt = 0;
    qint64 m_savedSeconds = 0;
};
