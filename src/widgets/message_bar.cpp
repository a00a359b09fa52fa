#include "widgets/message_bar.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kMargin = 16;
constexpr int kMaxWidth = 640;

} // namespace

MessageBar::MessageBar(QWidget* parent) : QWidget(parent), m_label(new QLabel(this)) {
    setAttribute(Qt::WA_StyledBackground, false);
    setAccessibleName(QString());
    m_label->setWordWrap(true);
    m_label->setTextFormat(Qt::PlainText);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(m_label);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &MessageBar::dismiss);
    parent->installEventFilter(this);
    setScheme(ColorScheme::fromSeed(ColorScheme::appSeed(), false));
    hide();
}

int MessageBar::durationMs(const QString& text) {
    // About a reading speed of 15 characters a second on top of a short glance.
    return std::clamp(3000 + int(text.size()) * 60, 4000, 10000);
}

void MessageBar::showMessage(const QString& text) {
    if (text.isEmpty())
        return;
    m_label->setText(text);
    setAccessibleName(text);
    place();
    show();
    raise();
    m_timer.start(durationMs(text));
    QAccessibleEvent event(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

void MessageBar::dismiss() {
    m_timer.stop();
    hide();
}

QString MessageBar::text() const {
    return isVisible() ? m_label->text() : QString();
}

void MessageBar::setScheme(const ColorScheme& scheme) {
    m_scheme = scheme;
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, scheme.onInverseSurface);
    m_label->setPalette(palette);
    update();
}

bool MessageBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return QWidget::eventFilter(watched, event);
}

void MessageBar::mousePressEvent(QMouseEvent*) {
    dismiss();
}

void MessageBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(path, m_scheme.inverseSurface);
}

void MessageBar::place() {
    QWidget* host = parentWidget();
    const int width = std::min(kMaxWidth, host->width() - 2 * kMargin);
    m_label->setMinimumWidth(0);
    const int height =
        layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
    setGeometry((host->width() - width) / 2, host->height() - height - kMargin, width, height);
}
