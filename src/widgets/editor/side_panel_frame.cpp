/*
 * Hosts a side panel's content widget and animates how it appears. In the default mode, the frame
 * eases an animated width toward a target, while the content, laid out at the full target width,
 * fades in and slides toward the canvas side. In column mode it instead fades the content in while
 * sliding it down into the full frame. Two ClockedAnimation objects report progress, the handlers
 * update the frame's state, and place recomputes the content's geometry and opacity effect after
 * every step and resize. PanelResizeHandle is a thin splitter strip that reports horizontal drag
 * steps in global coordinates.
 */
#include "widgets/editor/side_panel_frame.h"

#include "widgets/motion/clocked_animation.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

SidePanelFrame::SidePanelFrame(QWidget* content, Side side, QWidget* parent)
    : QWidget(parent), m_content(content), m_side(side),
      m_widthAnimation(new ClockedAnimation(kWidthAnimationMs, QEasingCurve::OutCubic, this)),
      m_revealAnimation(new ClockedAnimation(kRevealAnimationMs, QEasingCurve::OutCubic, this)) {
    // Taking the content as a child lets place set its geometry in frame coordinates.
    m_content->setParent(this);
    connect(m_widthAnimation, &ClockedAnimation::progressed, this, [this](double progress) {
        // m_widthFrom is captured at each start, so retargeting in mid-animation continues from
        // the current width without a jump.
        m_animated = std::lerp(m_widthFrom, m_target, progress);
        place();
        Q_EMIT animatedWidthChanged();
    });
    connect(m_revealAnimation, &ClockedAnimation::progressed, this, [this](double progress) {
        m_reveal = progress;
        place();
    });
}

bool SidePanelFrame::isAnimating() const {
    return m_widthAnimation->isRunning() || m_revealAnimation->isRunning();
}

void SidePanelFrame::setClock(const MonotonicClock& clock) {
    m_widthAnimation->setClock(clock);
    m_revealAnimation->setClock(clock);
}

void SidePanelFrame::applyAnimationFrames() {
    m_widthAnimation->frame();
    m_revealAnimation->frame();
}

void SidePanelFrame::resetAnimation() {
    m_widthAnimation->stop();
    m_revealAnimation->stop();
    m_animated = 0;
    m_reveal = 0;
    m_target = 0;
}

void SidePanelFrame::setTargetWidth(double width) {
    // Width targets are ignored in column mode, where the content fills the frame.
    if (m_column)
        return;
    // A repeated target does not restart a running animation or one already at rest there;
    // restarting would reset its progress and stall the motion.
    if (width == m_target && (m_widthAnimation->isRunning() || m_animated == width))
        return;
    m_target = width;
    m_widthFrom = m_animated;
    m_widthAnimation->start();
}

void SidePanelFrame::setColumnMode(bool column) {
    if (column == m_column)
        return;
    m_column = column;
    if (column) {
        m_widthAnimation->stop();
        m_reveal = 0;
        m_revealAnimation->start();
    } else {
        // Leaving column mode shows the content fully and drops the width to zero without
        // animating, so the next setTargetWidth grows it from 0.
        m_reveal = 1;
        m_animated = 0;
        m_target = 0;
    }
    place();
}

void SidePanelFrame::resizeEvent(QResizeEvent*) {
    place();
}

void SidePanelFrame::place() {
    double opacity = 1;
    QRect geometry;
    if (m_column) {
        opacity = m_reveal;
        // At reveal 0 the content sits 18 pixels low and slides up to 0.
        geometry = QRect(0, int(std::lround(18 * (1 - m_reveal))), width(), height());
    } else {
        const double target = m_target;
        // Opacity is the fraction of the target reached. For example, with target 300 and animated
        // width 150: opacity 0.5, shift 10, so on the left side x is width() minus 310.
        opacity = target <= 0 ? 1 : std::clamp(m_animated / target, 0.0, 1.0);
        const int w = int(std::lround(target));
        const int shift = int(std::lround(20 * (1 - opacity)));
        // Anchored at the canvas side; the shift moves it away from the canvas.
        const int x = m_side == Side::left ? width() - w - shift : shift;
        geometry = QRect(x, 0, w, height());
    }
    m_content->setGeometry(geometry);
    // The effect is created only while fading.
    if (opacity < 1) {
        if (!m_opacity) {
            m_opacity = new QGraphicsOpacityEffect(m_content);
            m_content->setGraphicsEffect(m_opacity);
        }
        m_opacity->setOpacity(opacity);
    } else if (m_opacity) {
        // No effect at rest: the panels' own views (PDF pages) draw directly.
        m_content->setGraphicsEffect(nullptr);
        // setGraphicsEffect deletes the installed effect, so the pointer is cleared to avoid
        // reusing it.
        m_opacity = nullptr;
    }
}

PanelResizeHandle::PanelResizeHandle(QWidget* parent) : QWidget(parent) {
    setFixedWidth(kWidth);
    setCursor(Qt::SplitHCursor);
}

void PanelResizeHandle::setLineColor(const QColor& color) {
    m_line = color;
    update();
}

void PanelResizeHandle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A 1-pixel line down the middle of the strip.
    painter.fillRect(QRect(width() / 2, 0, 1, height()), m_line);
}

void PanelResizeHandle::mousePressEvent(QMouseEvent* event) {
    // Only a left press starts a drag.
    if (event->button() == Qt::LeftButton)
        m_lastX = event->globalPosition().x();
}

void PanelResizeHandle::mouseMoveEvent(QMouseEvent* event) {
    // Moves without a left press are ignored.
    if (!m_lastX)
        return;
    const double x = event->globalPosition().x();
    const double dx = x - *m_lastX;
    // Deltas are incremental: a press at 500, a move to 503 and a move to 501 emit 3, then -2.
    m_lastX = x;
    if (dx != 0)
        Q_EMIT dragged(dx);
}

void PanelResizeHandle::mouseReleaseEvent(QMouseEvent*) {
    // Any button's release ends the drag.
    m_lastX.reset();
}
