#pragma once

#include "utils/canvas_geometry.h"
#include "utils/monotonic_clock.h"

#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <functional>

class CanvasViewTransform;
class QTimer;

// Moves a view transform to a target over the stage's glide time, one frame per display refresh,
// timed from an injected monotonic clock so a late frame never slows the glide down.
class StageGlide : public QObject {
    Q_OBJECT

public:
    using Clock = MonotonicClock;

    explicit StageGlide(QObject* parent = nullptr);
    void setClock(Clock clock) { m_clock = std::move(clock); }

    void start(CanvasViewTransform* view, const CanvasViewMatrix& target, QSizeF viewport);
    void stop();
    bool isRunning() const;
    const CanvasViewMatrix& target() const { return m_to; }
    // Applies the frame for the clock's current time (the timer calls it; tests may too).
    void frame();

Q_SIGNALS:
    void frameApplied();

private:
    Clock m_clock;
    QTimer* m_timer;
    QPointer<CanvasViewTransform> m_view;
    CanvasViewMatrix m_from;
    CanvasViewMatrix m_to;
    QSizeF m_viewport;
    qint64 m_startedAt = 0;
};
