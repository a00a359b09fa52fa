/*
 * A floating panel at the bottom of the canvas with touch buttons for node commands, a divider and
 * an overflow menu button. setCommands and setTexts both rebuild the button row. placeWithin
 * computes the resting position. applyProgress moves the widget and sets its opacity from
 * m_opacity and m_slideOut. setRevealed drives those two values through two ClockedAnimations,
 * which advance when applyAnimationFrames calls frame() on each.
 */
#include "widgets/canvas_menus/touch_node_action_bar.h"

#include "l10n/app_localizations.h"
#include "widgets/canvas_menus/canvas_commands.h"
#include "widgets/canvas_menus/canvas_menus.h"
#include "widgets/icons/icon_set.h"
#include "widgets/motion/clocked_animation.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace {

// This one value fixes the button size, the scroll row's height and the panel height (44 + 14 =
// 58).
constexpr int buttonSize = 44;
constexpr int cornerRadius = 22;

} // namespace

TouchNodeActionBar::TouchNodeActionBar(const AppLocalizations& l10n, const ColorScheme& scheme,
                                       QWidget* parent)
    : QWidget(parent), m_l10n(&l10n), m_scheme(scheme) {
    // The widget is translucent so that the shadow margin around the panel shows the canvas behind
    // it.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QHBoxLayout(this);
    // Room for the shadow around the panel, then the panel's own margins.
    layout->setContentsMargins(shadowMargin + 8, shadowMargin + 7, shadowMargin + 4, shadowMargin + 7);
    layout->setSpacing(4);

    // The buttons sit in a scroll area with its scroll bars off, so a narrow bar keeps them on one
    // row instead of squeezing them.
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to the buttons, not to the row around them
    m_scroll->setFixedHeight(buttonSize);
    m_scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    m_row = new QWidget(m_scroll);
    m_rowLayout = new QHBoxLayout(m_row);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(2);
    m_scroll->setWidget(m_row);
    layout->addWidget(m_scroll, 1);

    auto* divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("touchBarDivider"));
    divider->setFixedSize(1, 28);
    layout->addWidget(divider);

    m_overflow = new QToolButton(this);
    m_overflow->setFixedSize(buttonSize, buttonSize);
    m_overflow->setIconSize(QSize(22, 22));
    m_overflow->setAutoRaise(true);
    connect(m_overflow, &QToolButton::clicked, this, [this] {
        QMenu* menu = buildOverflowMenu();
        if (!menu)
            return;
        // The menu is placed to open upward, raised by its own size-hint height above the overflow
        // button.
        popUpMenu(menu, m_overflow->mapToGlobal(QPoint(0, 0)) - QPoint(0, menu->sizeHint().height()));
    });
    layout->addWidget(m_overflow);

    auto* opacity = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(opacity);
    m_fade = new ClockedAnimation(140, QEasingCurve::OutQuad, this);
    connect(m_fade, &ClockedAnimation::progressed, this, [this](double progress) {
        // The fade runs from the value it held at start toward the current target, so a reversal
        // mid-fade continues without a jump.
        m_opacity = std::lerp(m_opacityFrom, m_revealed ? 1.0 : 0.0, progress);
        applyProgress();
    });
    m_slide = new ClockedAnimation(180, QEasingCurve::OutCubic, this);
    connect(m_slide, &ClockedAnimation::progressed, this, [this](double progress) {
        m_slideOut = std::lerp(m_slideFrom, m_revealed ? 0.0 : 1.0, progress);
        applyProgress();
    });
    // The widget hides when the 140 ms fade ends, while the 180 ms slide is still running. By then
    // it is fully transparent.
    connect(m_fade, &ClockedAnimation::finished, this, [this] {
        if (!m_revealed)
            hide();
    });

    // m_commands is still unset at this point, so the rebuild leaves the row empty.
    setTexts(l10n, scheme);
    hide();
    applyProgress();
}

void TouchNodeActionBar::setTexts(const AppLocalizations& l10n, const ColorScheme& scheme) {
    m_l10n = &l10n;
    m_scheme = scheme;
    const QString tip = l10n.menuMapActions();
    m_overflow->setIcon(glyphIcon(Glyph::moreHorizontal, scheme.onSurfaceVariant));
    m_overflow->setToolTip(tip);
    m_overflow->setAccessibleName(tip);
    QColor pressed = scheme.onSurface;
    // Hover and focus get a 10 % tint of onSurface.
    pressed.setAlphaF(0.10);
    setStyleSheet(
        QStringLiteral("QToolButton { border: none; border-radius: 22px; background: transparent; }"
                       "QToolButton:hover, QToolButton:focus { background: %1; }"
                       "QToolButton:focus { border: 2px solid %3; }"
                       "QFrame#touchBarDivider { background: %2; }")
            .arg(pressed.name(QColor::HexArgb), scheme.outlineVariant.name(), scheme.primary.name()));
    rebuild();
}

void TouchNodeActionBar::setCommands(CanvasCommands* commands) {
    m_commands = commands;
    rebuild();
}

void TouchNodeActionBar::rebuild() {
    // Deleting the buttons also drops their connections to the commands' changed signals, since
    // each button is the context of its connection.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    // The button widgets are already deleted; this removes the leftover layout items, the trailing
    // stretch among them.
    while (QLayoutItem* item = m_rowLayout->takeAt(0))
        delete item; // the trailing stretch
    if (!m_commands)
        return;
    const CanvasCommands& c = *m_commands;
    for (QAction* command : {c.edit, c.notes, c.link, c.image, c.addChild, c.addParent, c.startHierarchyLink,
                             c.startReferenceArrow}) {
        auto* button = new QToolButton(m_row);
        button->setFixedSize(buttonSize, buttonSize);
        button->setIconSize(QSize(22, 22));
        button->setAutoRaise(true);
        // The button takes the command's icon, tooltip and enabled state, and follows them.
        button->setDefaultAction(command);
        // The accessible name follows the command's tooltip. The connection re-reads it whenever
        // the action changes.
        auto speak = [button, command] { button->setAccessibleName(command->toolTip()); };
        speak();
        connect(command, &QAction::changed, button, speak);
        m_rowLayout->addWidget(button);
        m_buttons.append(button);
    }
    m_rowLayout->addStretch(1);
}

QMenu* TouchNodeActionBar::buildOverflowMenu() {
    if (!m_commands)
        return nullptr;
    return buildTouchOverflowMenu(*m_commands, m_scheme, this);
}

void TouchNodeActionBar::setClock(const MonotonicClock& clock) {
    m_fade->setClock(clock);
    m_slide->setClock(clock);
}

void TouchNodeActionBar::applyAnimationFrames() {
    m_fade->frame();
    m_slide->frame();
}

void TouchNodeActionBar::setRevealed(bool revealed, bool animate) {
    // The call returns early when the state is unchanged and the request is animated, or when no
    // fade is running. A non-animated call to the current state during a fade still goes through
    // and snaps to the end values.
    if (revealed == m_revealed && (animate || !m_fade->isRunning()))
        return;
    m_revealed = revealed;
    // A hidden or hiding bar lets taps through to the canvas.
    setAttribute(Qt::WA_TransparentForMouseEvents, !revealed);
    m_fade->stop();
    m_slide->stop();
    const double opacity = revealed ? 1.0 : 0.0;
    const double slide = revealed ? 0.0 : 1.0;
    // The widget must be visible for a fade-in to show. Hiding happens either in the snap path
    // below or when the fade finishes.
    if (revealed)
        show();
    if (!animate) {
        m_opacity = opacity;
        m_slideOut = slide;
        applyProgress();
        setVisible(revealed);
        return;
    }
    // Starting from the current values makes a reversal mid-animation continue from where the bar
    // is.
    m_opacityFrom = m_opacity;
    m_slideFrom = m_slideOut;
    m_fade->start();
    m_slide->start();
}

void TouchNodeActionBar::placeWithin(const QRect& area, const QMargins& insets) {
    const QRect usable = area.marginsRemoved(insets);
    // The width is capped at maxWidth and by edgeGap on each side, and never drops below zero.
    const int panelWidth = std::max(0, std::min(maxWidth, usable.width() - 2 * edgeGap));
    const int panelHeight = buttonSize + 14;
    const int width = panelWidth + 2 * shadowMargin;
    const int height = panelHeight + 2 * shadowMargin;
    // The panel's bottom sits edgeGap above the usable area. The widget's top is a further
    // shadowMargin above the panel's top.
    m_restingPos = QPoint(usable.left() + (usable.width() - width) / 2,
                          usable.bottom() + 1 - edgeGap - panelHeight - shadowMargin);
    resize(width, height);
    applyProgress();
}

void TouchNodeActionBar::applyProgress() {
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect()))
        effect->setOpacity(m_opacity);
    const int panelHeight = height() - 2 * shadowMargin;
    // When m_slideOut is 1, the bar moves 1.15 panel heights down: 58 × 1.15 = 66.7, rounded to
    // 67.
    move(m_restingPos + QPoint(0, int(std::lround(m_slideOut * 1.15 * panelHeight))));
}

void TouchNodeActionBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = QRectF(rect()).adjusted(shadowMargin, shadowMargin, -shadowMargin, -shadowMargin);
    // A soft shadow for the raised panel: a few widening, fading outlines.
    QColor shadow = m_scheme.shadow.isValid() ? m_scheme.shadow : QColor(Qt::black);
    // Rings every 2 units from shadowMargin inward, each shifted 3 down and clipped to the widget.
    // The layers of 0.035 alpha add up, so the shadow is darkest next to the panel.
    for (int i = shadowMargin; i > 0; i -= 2) {
        shadow.setAlphaF(0.035);
        painter.setPen(Qt::NoPen);
        painter.setBrush(shadow);
        painter.drawRoundedRect(panel.adjusted(-i, -i + 3, i, i + 3).intersected(QRectF(rect())),
                                cornerRadius + i, cornerRadius + i);
    }
    QColor fill = m_scheme.surfaceContainerHighest;
    // The panel fill is kept slightly translucent at 0.96 alpha.
    fill.setAlphaF(0.96);
    QPainterPath path;
    path.addRoundedRect(panel, cornerRadius, cornerRadius);
    painter.fillPath(path, fill);
}
