/*
 * Counts whole presentation seconds from a replaceable millisecond clock. toggle either starts a
 * run or adds the finished run to the saved seconds. A single-shot precise timer re-arms itself at
 * each whole-second boundary of the run, and every start, pause, reset and tick emits changed.
 */
#include "widgets/stage/stage_timer.h"

#include <QTimer>
#include <algorithm>

StageTimer::StageTimer(QObject* parent) : QObject(parent), m_ticker(new QTimer(this)) {
    m_clock = steadyClock();
    m_ticker->setSingleShot(true);
    m_ticker->setTimerType(Qt::PreciseTimer);
    connect(m_ticker, &QTimer::timeout, this, [this] {
        scheduleTick();
        Q_EMIT changed();
    });
}

void StageTimer::setClock(Clock clock) {
    m_clock = std::move(clock);
}

qint64 StageTimer::runningSeconds() const {
    // Truncates to whole seconds. A clock reading earlier than the start instant counts as 0
    // rather than going negative.
    return m_running ? std::max<qint64>(0, m_clock() - m_startedAt) / 1000 : 0;
}

qint64 StageTimer::elapsedSeconds() const {
    return m_savedSeconds + runningSeconds();
}

QString StageTimer::format(qint64 seconds) {
    const qint64 minutes = (seconds / 60) % 100;
    return QStringLiteral("%1:%2")
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void StageTimer::toggle() {
    if (m_running) {
        m_savedSeconds += runningSeconds();
        m_running = false;
        m_ticker->stop();
    } else {
        m_running = true;
        m_startedAt = m_clock();
        scheduleTick();
    }
    Q_EMIT changed();
}

void StageTimer::reset() {
    m_ticker->stop();
    m_running = false;
    m_savedSeconds = 0;
    Q_EMIT changed();
}

void StageTimer::scheduleTick() {
    if (!m_running)
        return;
    // Wake at the next whole second after the start instant.
    const qint64 intoSecond = std::max<qint64>(0, m_clock() - m_startedAt) % 1000;
    // At 2350 ms into a run, intoSecond is 350, so the tick fires 650 ms later, at the 3000 ms
    // mark.
    m_ticker->start(int(1000 - intoSecond));
}
