/*
 * Puts a screenshot of the window over it and animates the screenshot's opacity from 1 to 0 on the
 * given clock; the cover then deletes itself.
 */
#include "widgets/theme/theme_fade.h"

#include "widgets/motion/clocked_animation.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QWidget>

QWidget* fadeOutCurrentLook(QWidget* window, const MonotonicClock& clock, int durationMs) {
    // A hidden or zero-sized window has nothing to grab.
    if (!window || !window->isVisible() || window->width() <= 0 || window->height() <= 0)
        return nullptr;
    auto* cover = new QLabel(window);
    // Clicks go through to the live window while it fades.
    cover->setAttribute(Qt::WA_TransparentForMouseEvents);
    cover->setPixmap(window->grab());
    cover->setGeometry(window->rect());
    cover->show();
    cover->raise();
    auto* opacity = new QGraphicsOpacityEffect(cover);
    opacity->setOpacity(1.0);
    cover->setGraphicsEffect(opacity);
    // The animation and the opacity effect are children of the cover, so deleting the cover when
    // the fade finishes removes them too.
    auto* animation = new ClockedAnimation(durationMs, QEasingCurve::InOutQuad, cover);
    animation->setClock(clock);
    QObject::connect(animation, &ClockedAnimation::progressed, opacity,
                     [opacity](double value) { opacity->setOpacity(1 - value); });
    QObject::connect(animation, &ClockedAnimation::finished, cover, &QObject::deleteLater);
    animation->start();
    return cover;
}
