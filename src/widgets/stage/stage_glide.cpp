/*
 * Animates a view's matrix from where it is now to a target, with a 16 ms precise timer calling
 * frame. Progress is the clock time since start divided by StageView::glideMs, so a missed tick
 * makes the next frame jump ahead rather than stretch the glide. The timer stops once progress
 * reaches 1 or when the view has been deleted.
 */
#include "widgets/stage/stage_glide.h"

#include "utils/stage_view.h"
#include "widgets/canvas/canvas_view_transform.h"

#include <QTimer>

StageGlide::StageGlide(QObject* parent) : QObject(parent), m_timer(new QTimer(this)) {
    m_clock = steadyClock();
    m_timer->setInterval(16);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &StageGlide::frame);
}

void StageGlide::start(CanvasViewTransform* view, const CanvasViewMatrix& target, QSizeF viewport) {
    if (!view)
        return;
    m_view = view;
    m_from = view->matrix();
    m_to = target;
    m_viewport = viewport;
    m_startedAt = m_clock();
    m_timer->start();
    // The first frame is applied at once rather than one tick later.
    frame();
}

void StageGlide::stop() {
    m_timer->stop();
}

bool StageGlide::isRunning() const {
    return m_timer->isActive();
}

void StageGlide::frame() {
    if (!m_view) {
        stop();
        return;
    }
    const double progress = double(m_clock() - m_startedAt) / StageView::glideMs;
    m_view->setMatrix(StageView::glideFrame(m_from, m_to, progress, m_viewport));
    if (progress >= 1)
        stop();
    Q_EMIT frameApplied();
}
