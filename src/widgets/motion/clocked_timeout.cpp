#include "widgets/motion/clocked_timeout.h"

#include <QTimer>
#include <algorithm>
#include <limits>

ClockedTimeout::ClockedTimeout(QObject* parent)
    : QObject(parent), m_clock(steadyClock()), m_timer(new QTimer(this)) {
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &ClockedTimeout::check);
}

void ClockedTimeout::start(int ms) {
    m_active = true;
    m_deadline = m_clock() + ms;
    m_timer->start(ms);
}

void ClockedTimeout::stop() {
    m_active = false;
    m_timer->stop();
}

void ClockedTimeout::check() {
    if (!m_active)
        return;
    const qint64 left = m_deadline - m_clock();
    if (left > 0) {
        // Woken early (a coarse timer, or a clock that has not moved yet): wait for the rest.
        m_timer->start(int(std::min<qint64>(left, std::numeric_limits<int>::max())));
        return;
    }
    stop();
    Q_EMIT timeout();
}
