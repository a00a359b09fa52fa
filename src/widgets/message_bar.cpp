/*
 * Builds the floating message bar: a wrapping plain-text label and an optional action button in a
 * horizontal layout, painted as a rounded inverse-surface card over the bottom of the parent.
 * showMessage fills the label and button, places the bar, raises it and starts a ClockedTimeout
 * whose timeout signal calls dismiss. A click on the bar or on the action also dismisses it. The
 * bar watches its parent for resizes so it stays centred at the bottom, and the callback in m_run
 * lives only from showMessage until dismiss.
 */
#include "widgets/message_bar.h"

#include "widgets/motion/clocked_timeout.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <utility>

namespace {

// Gap kept to the parent's sides and bottom edge; kMaxWidth caps the bar on wide windows.
constexpr int kMargin = 16;
constexpr int kMaxWidth = 640;

} // namespace

MessageBar::MessageBar(QWidget* parent)
    : QWidget(parent), m_label(new QLabel(this)), m_action(new QPushButton(this)),
      m_timeout(new ClockedTimeout(this)) {
    setAttribute(Qt::WA_StyledBackground, false);
    setAccessibleName(QString());
    m_label->setWordWrap(true);
    m_label->setTextFormat(Qt::PlainText);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(m_label, 1);
    layout->addWidget(m_action, 0, Qt::AlignVCenter);
    m_action->setObjectName(QStringLiteral("messageAction"));
    m_action->setCursor(Qt::PointingHandCursor);
    m_action->hide();
    // The callback is taken out before dismiss clears m_run and is run only after the bar is
    // hidden, so it fires once, and a message it shows itself is not hidden straight away.
    connect(m_action, &QPushButton::clicked, this, [this] {
        const std::function<void()> run = std::exchange(m_run, {});
        dismiss();
        if (run)
            run();
    });
    connect(m_timeout, &ClockedTimeout::timeout, this, &MessageBar::dismiss);
    // Resizes of the parent arrive through eventFilter, which re-places a visible bar.
    parent->installEventFilter(this);
    setScheme(ColorScheme::fromSeed(ColorScheme::appSeed(), false));
    hide();
}

// Example: 10 characters give 3600, raised to 4000; 50 give 6000; 150 give 12000, capped at 10000.
int MessageBar::durationMs(const QString& text) {
    // About a reading speed of 15 characters a second on top of a short glance.
    return std::clamp(3000 + int(text.size()) * 60, 4000, 10000);
}

void MessageBar::showMessage(const QString& text, const MessageAction& action) {
    // An empty text is ignored and leaves any current message as it is.
    if (text.isEmpty())
        return;
    m_label->setText(text);
    setAccessibleName(text);
    m_run = action.run;
    m_action->setText(action.label);
    m_action->setAccessibleName(action.label);
    // The button shows only with both a label and a callback; otherwise the message has no action
    // and gets no extra time.
    m_action->setVisible(!action.label.isEmpty() && action.run);
    place();
    show();
    raise();
    // An offered action gets a little more time to be reached.
    m_timeout->start(durationMs(text) + (m_action->isHidden() ? 0 : 2000));
    // Announces the text to assistive technology as an alert.
    QAccessibleEvent event(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

void MessageBar::setClock(MonotonicClock clock) {
    m_timeout->setClock(std::move(clock));
}

void MessageBar::checkTimeout() {
    m_timeout->check();
}

void MessageBar::dismiss() {
    m_timeout->stop();
    m_run = {};
    hide();
}

QString MessageBar::text() const {
    // A dismissed or timed-out message reads as empty.
    return isVisible() ? m_label->text() : QString();
}

void MessageBar::setScheme(const ColorScheme& scheme) {
    m_scheme = scheme;
    // The label takes the on-inverse colour through its palette; in the style sheet below, the
    // focus rule trades 2 px of padding for a 2 px border (6 to 4, 10 to 8), so focus leaves the
    // button's size unchanged.
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, scheme.onInverseSurface);
    m_label->setPalette(palette);
    // A text button in the inverse primary, readable on the inverse surface in both themes.
    m_action->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                           " padding: 6px 10px; font-weight: 600; border-radius: 4px; }"
                                           "QPushButton:focus { border: 2px solid %2; padding: 4px 8px; }")
                                .arg(scheme.inversePrimary.name(), scheme.onInverseSurface.name()));
    update();
}

bool MessageBar::eventFilter(QObject* watched, QEvent* event) {
    // Only the parent's resizes matter, and the event is passed on, never consumed.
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
    // Example: a 1000 px wide parent gives a 640 px bar at x 180; a 400 px one gives 368 px at x
    // 16. The height follows the layout's height for that width, so wrapped text grows the bar
    // upward from 16 px above the bottom.
    const int width = std::min(kMaxWidth, host->width() - 2 * kMargin);
    m_label->setMinimumWidth(0);
    const int height =
        layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
    setGeometry((host->width() - width) / 2, host->height() - height - kMargin, width, height);
}
