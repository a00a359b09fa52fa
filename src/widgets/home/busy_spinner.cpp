/*
 * Draws a 270-degree arc and turns it with a timer that runs only between show and hide, so a
 * hidden spinner schedules no repaints.
 */
#include "widgets/home/busy_spinner.h"

#include <QPainter>
#include <QTimer>

BusySpinner::BusySpinner(QWidget* parent)
    : QWidget(parent), m_timer(new QTimer(this)), m_color(Qt::darkGray) {
    setFixedSize(40, 40);
    m_timer->setInterval(16);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // Six degrees every 16 ms is one full turn in 60 ticks, about a second; the modulo keeps
        // the angle within 0–359.
        m_angle = (m_angle + 6) % 360;
        update();
    });
}

void BusySpinner::setColor(const QColor& color) {
    m_color = color;
    update();
}

void BusySpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_color, 4);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.drawArc(QRectF(rect()).adjusted(4, 4, -4, -4), -m_angle * 16, 270 * 16);
}

void BusySpinner::showEvent(QShowEvent*) {
    m_timer->start();
}

void BusySpinner::hideEvent(QHideEvent*) {
    m_timer->stop();
}
