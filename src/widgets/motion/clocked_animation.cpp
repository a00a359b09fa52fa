/*
 * start records the clock's time and runs a 16 ms precise timer whose ticks call frame, which maps
 * the elapsed time to eased progress.
 */
#include "widgets/motion/clocked_animation.h"

#include <QTimer>
#include <algorithm>

namespace {

constexpr int kFrameMs = 16;

} // namespace

ClockedAnimation::ClockedAnimation(int durationMs, QEasingCurve::Type curve, QObject* parent)
    : QObject(parent), m_clock(steadyClock()), m_timer(new QTimer(this)), m_curve(curve),
      m_durationMs(std::max(1, durationMs)) {
    m_timer->setInterval(kFrameMs);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &ClockedAnimation::frame);
}

void ClockedAnimation::start() {
    m_startedAt = m_clock();
    m_timer->start();
}

void ClockedAnimation::stop() {
    m_timer->stop();
}

bool ClockedAnimation::isRunning() const {
    return m_timer->isActive();
}

void ClockedAnimation::frame() {
    if (!isRunning())
        return;
    // Example: started at 1000 with 300 ms, a frame at 1150 gives 0.5 before easing; past 1300 it
    // stops the timer and emits exactly 1, then finished.
    const double progress = std::clamp(double(m_clock() - m_startedAt) / m_durationMs, 0.0, 1.0);
    if (progress >= 1) {
        m_timer->stop();
        Q_EMIT progressed(1);
        Q_EMIT finished();
        return;
    }
    Q_EMIT progressed(m_curve.valueForProgress(progress));
}
