#include "widgets/theme/theme_fade.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QWidget>

void fadeOutCurrentLook(QWidget* window, int durationMs) {
    if (!window || !window->isVisible() || window->width() <= 0 || window->height() <= 0)
        return;
    auto* cover = new QLabel(window);
    cover->setAttribute(Qt::WA_TransparentForMouseEvents);
    cover->setPixmap(window->grab());
    cover->setGeometry(window->rect());
    cover->show();
    cover->raise();
    auto* opacity = new QGraphicsOpacityEffect(cover);
    opacity->setOpacity(1.0);
    cover->setGraphicsEffect(opacity);
    auto* animation = new QPropertyAnimation(opacity, "opacity", cover);
    animation->setDuration(durationMs);
    animation->setStartValue(1.0);
    animation->setEndValue(0.0);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    QObject::connect(animation, &QPropertyAnimation::finished, cover, &QObject::deleteLater);
    animation->start();
}
