#pragma once

#include "utils/monotonic_clock.h"
#include "widgets/theme/color_scheme.h"

#include <QWidget>
#include <optional>

class ClockedAnimation;
class QGraphicsOpacityEffect;

// Holds one side panel and animates it in: in a row its width grows towards the target (the content
// keeps the full target width, clipped, anchored at the canvas side, fading in and sliding from the
// outer side); in a column it fades in while sliding up.
class SidePanelFrame : public QWidget {
    Q_OBJECT

public:
    enum class Side { left, right };
    static constexpr int kWidthAnimationMs = 200;
    static constexpr int kRevealAnimationMs = 180;

    SidePanelFrame(QWidget* content, Side side, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    // Row mode: animate the width from where it is (0 when first shown) towards `width`.
    void setTargetWidth(double width);
    double targetWidth() const { return m_target; }
    double animatedWidth() const { return m_animated; }
    // Column mode: the content fills the frame and is revealed once.
    void setColumnMode(bool column);
    // Starts again from nothing the next time it is shown.
    void resetAnimation();
    bool isAnimating() const;
    // The clock the width and the reveal are timed from.
    void setClock(const MonotonicClock& clock);
    // Applies the running animations' frames for the clock's current time (tests call it).
    void applyAnimationFrames();

Q_SIGNALS:
    // The body lays itself out again at each step.
    void animatedWidthChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QWidget* m_content;
    Side m_side;
    bool m_column = false;
    double m_target = 0;
    double m_animated = 0;
    double m_widthFrom = 0;
    double m_reveal = 1;
    ClockedAnimation* m_widthAnimation;
    ClockedAnimation* m_revealAnimation;
    QGraphicsOpacityEffect* m_opacity = nullptr;
};

// The strip between a panel and the canvas; dragging it reports each horizontal movement.
class PanelResizeHandle : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 10;
    explicit PanelResizeHandle(QWidget* parent = nullptr);
    void setLineColor(const QColor& color);

Q_SIGNALS:
    void dragged(double dx);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor m_line;
    std::optional<double> m_lastX;
};
