/*
 * Builds the stage's top row from Qt widgets: an exit button, a translucent pill holding the time,
 * play, reset and budget display, a text-size button whose menu holds a slider, a zoom button and
 * two tonal icon buttons. Clicks are passed on as the class's request signals, and the slider
 * reports font scales through scaleForStep. The owner pushes state back in with setTimer and
 * setFontScale. setLook supplies the localizations and colours; until it runs, the play button has
 * no icon or tooltip.
 */
#include "widgets/stage/stage_toolbar.h"

#include "l10n/app_localizations.h"
#include "widgets/icons/icon_set.h"
#include "widgets/stage/stage_budget_display.h"
#include "widgets/theme/color_scheme.h"
#include "widgets/zoom_level_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QToolTip>
#include <QWidgetAction>
#include <algorithm>
#include <cmath>

namespace {

// The pill behind the time and its two buttons.
class TimerCapsule : public QWidget {
public:
    using QWidget::QWidget;
    // Filled in by setLook, which then schedules a repaint of the capsule.
    QColor fill, border;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(border, 1));
        p.setBrush(fill);
        // The half-pixel inset puts the 1 px pen on pixel centres, so the outline stays inside the
        // widget and sharp. A radius of half the height gives fully round ends; a 48 px tall
        // capsule has a 47 px box and a radius of 23.5.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    }
};

// The common shape for the round icon buttons is a 44 × 44 target with a 22 px icon. The 22 px
// border radius in setLook's style sheet turns it into a circle.
QToolButton* iconButton(QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(44, 44);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Alpha is written as a 0–255 integer taken from opacity, ignoring the colour's own alpha. Opacity
// 0.10 gives lround(25.5) = 26.
QString rgba(const QColor& color, double opacity = 1) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(int(std::lround(opacity * 255)));
}

} // namespace

// The order of calls matters. buildTextSizeMenu attaches its menu to m_textSize, so that button
// must exist first. layOut needs every widget, including the capsule. connectButtons needs the
// slider that buildTextSizeMenu creates.
StageToolbar::StageToolbar(QWidget* parent) : QWidget(parent) {
    m_exit = new QToolButton(this);
    m_exit->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_exit->setIconSize(QSize(20, 20));
    m_exit->setFixedHeight(44);
    m_exit->setCursor(Qt::PointingHandCursor);
    buildTimerCapsule();
    m_textSize = iconButton(this);
    // InstantPopup opens the menu on any press, with no separate arrow area. setLook's style sheet
    // hides the menu indicator.
    m_textSize->setPopupMode(QToolButton::InstantPopup);
    // The object name selects the QToolButton#tonal rules of the style sheet set in setLook.
    m_textSize->setObjectName(QStringLiteral("tonal"));
    m_zoom = new ZoomLevelButton(this);
    m_zoom->setFixedHeight(44);
    m_resetView = iconButton(this);
    m_resetView->setObjectName(QStringLiteral("tonal"));
    m_presenter = iconButton(this);
    m_presenter->setObjectName(QStringLiteral("tonal"));
    buildTextSizeMenu();
    layOut();
    connectButtons();
}

// The time, the play and reset buttons and the talk's budget in one pill.
void StageToolbar::buildTimerCapsule() {
    auto* capsule = new TimerCapsule(this);
    m_capsule = capsule;
    m_time = new QLabel(capsule);
    QFont timeFont = m_time->font();
    timeFont.setPixelSize(20);
    timeFont.setWeight(QFont::Black);
    m_time->setFont(timeFont);
    // Room for the widest digits, so the capsule never jitters as the seconds change.
    const QFontMetrics metrics(timeFont);
    int widestDigit = 0;
    for (char digit = '0'; digit <= '9'; ++digit)
        widestDigit = std::max(widestDigit, metrics.horizontalAdvance(QLatin1Char(digit)));
    // Four of the widest digit plus the colon and 2 px of slack. If the widest digit is 12 px and
    // the colon 5 px, the label is 4 × 12 + 5 + 2 = 55 px wide, whichever digits are shown.
    m_time->setFixedWidth(4 * widestDigit + metrics.horizontalAdvance(QLatin1Char(':')) + 2);
    m_time->setAlignment(Qt::AlignCenter);
    m_time->setText(QStringLiteral("00:00"));
    m_play = iconButton(capsule);
    m_resetTimer = iconButton(capsule);
    auto* capsuleLayout = new QHBoxLayout(capsule);
    // The wider left margin gives the time room from the pill's rounded end. With only 2 px above
    // and below, the 44 px buttons set the pill's height.
    capsuleLayout->setContentsMargins(18, 2, 6, 2);
    capsuleLayout->setSpacing(2);
    capsuleLayout->addWidget(m_time);
    capsuleLayout->addSpacing(6);
    capsuleLayout->addWidget(m_play);
    capsuleLayout->addWidget(m_resetTimer);
    m_budget = new StageBudgetDisplay(capsule);
    capsuleLayout->addWidget(m_budget);
}

// The text-size menu: one row, a small "A", the slider, a large "A".
void StageToolbar::buildTextSizeMenu() {
    // The menu holds a single widget action instead of ordinary items, so the whole slider row
    // appears when the button opens it.
    m_menu = new QMenu(m_textSize);
    auto* row = new QWidget(m_menu);
    row->setFixedWidth(330);
    m_smallA = new QLabel(QStringLiteral("A"), row);
    QFont small = m_smallA->font();
    small.setPixelSize(13);
    m_smallA->setFont(small);
    m_largeA = new QLabel(QStringLiteral("A"), row);
    QFont large = m_largeA->font();
    large.setPixelSize(22);
    m_largeA->setFont(large);
    m_slider = new QSlider(Qt::Horizontal, row);
    // The slider has 14 positions, 0 to 13. A page step of 1 makes a click on the groove move one
    // step, which is 0.05 of scale. The starting position is stepForScale(1.0) = 4.
    m_slider->setRange(0, kScaleSteps);
    m_slider->setPageStep(1);
    m_slider->setValue(stepForScale(1.0));
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(16, 8, 16, 8);
    rowLayout->setSpacing(12);
    rowLayout->addWidget(m_smallA);
    rowLayout->addWidget(m_slider, 1);
    rowLayout->addWidget(m_largeA);
    auto* rowAction = new QWidgetAction(m_menu);
    rowAction->setDefaultWidget(row);
    m_menu->addAction(rowAction);
    m_textSize->setMenu(m_menu);
}

void StageToolbar::layOut() {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_exit);
    // The stretch keeps exit at the left edge and packs everything else against the right.
    layout->addStretch(1);
    layout->addWidget(m_capsule);
    layout->addSpacing(10);
    layout->addWidget(m_textSize);
    layout->addSpacing(10);
    layout->addWidget(m_zoom);
    layout->addSpacing(10);
    layout->addWidget(m_resetView);
    layout->addSpacing(10);
    layout->addWidget(m_presenter);
}

void StageToolbar::connectButtons() {
    connect(m_exit, &QToolButton::clicked, this, &StageToolbar::exitRequested);
    connect(m_play, &QToolButton::clicked, this, &StageToolbar::toggleTimerRequested);
    connect(m_resetTimer, &QToolButton::clicked, this, &StageToolbar::resetTimerRequested);
    connect(m_resetView, &QToolButton::clicked, this, &StageToolbar::resetViewRequested);
    connect(m_presenter, &QToolButton::clicked, this, &StageToolbar::presenterViewRequested);
    // The percentage label follows the handle only while it is dragged. Keyboard and groove
    // changes still emit fontScaleChanged but show no label.
    connect(m_slider, &QSlider::valueChanged, this, [this](int step) {
        if (m_slider->isSliderDown())
            showScaleLabel();
        Q_EMIT fontScaleChanged(scaleForStep(step));
    });
    connect(m_slider, &QSlider::sliderPressed, this, &StageToolbar::showScaleLabel);
    // Released handle: the floating percentage disappears.
    connect(m_slider, &QSlider::sliderReleased, this, [] { QToolTip::hideText(); });
}

// Out-of-range steps are clamped first. Step 7 gives 0.8 + 0.65 × 7 / 13 = 1.15.
double StageToolbar::scaleForStep(int step) {
    step = std::clamp(step, 0, kScaleSteps);
    return kMinScale + (kMaxScale - kMinScale) * step / kScaleSteps;
}

// The inverse of scaleForStep, rounded to the nearest step and clamped to 0..13. Scale 1.12 gives
// 0.32 / 0.65 × 13 = 6.4, which becomes step 6, that is 1.10.
int StageToolbar::stepForScale(double scale) {
    const double step = (scale - kMinScale) / (kMaxScale - kMinScale) * kScaleSteps;
    return std::clamp(int(std::lround(step)), 0, kScaleSteps);
}

QString StageToolbar::scaleLabel(double scale) {
    // Scale 1.15 gives lround(115) = 115, written as "115 %".
    return QStringLiteral("%1 %").arg(std::lround(scale * 100));
}

void StageToolbar::showScaleLabel() {
    // The tooltip's horizontal position is estimated linearly from the value across the slider's
    // full width, and it sits 28 px above the slider's top.
    const QRect handle = m_slider->rect();
    const double fraction = double(m_slider->value()) / kScaleSteps;
    const QPoint at(int(handle.left() + fraction * handle.width()), handle.top() - 28);
    QToolTip::showText(m_slider->mapToGlobal(at), scaleLabel(scaleForStep(m_slider->value())), m_slider);
}

void StageToolbar::setFontScale(double scale) {
    // Blocking signals keeps a scale pushed in by the owner from echoing back as fontScaleChanged.
    const QSignalBlocker block(m_slider);
    m_slider->setValue(stepForScale(scale));
}

void StageToolbar::setTimer(const QString& text, bool running) {
    m_time->setText(text);
    // The accessible name needs localizations, so before setLook only the visible text changes.
    if (m_l10n)
        m_time->setAccessibleName(m_l10n->namedValue(m_l10n->stageTimer(), text));
    // The play button's icon and tooltip are rebuilt only when the running state changes, not for
    // each new time text.
    if (running != m_running) {
        m_running = running;
        updateTimerButton();
    }
}

void StageToolbar::updateTimerButton() {
    if (!m_l10n)
        return;
    // The icon shows what a press will do: pause while running, play while stopped.
    m_play->setIcon(glyphPixmapIcon(m_running ? Glyph::pause : Glyph::play, m_playColor));
    const QString tip = m_running ? m_l10n->stagePauseTimer() : m_l10n->stageStartTimer();
    m_play->setToolTip(tip);
    m_play->setAccessibleName(tip);
}

void StageToolbar::setLook(const AppLocalizations& l10n, const ColorScheme& scheme) {
    m_l10n = &l10n;
    m_playColor = scheme.onSurface;
    // m_capsule always holds the TimerCapsule created in buildTimerCapsule, so the static cast is
    // to its real type.
    auto* capsule = static_cast<TimerCapsule*>(m_capsule);
    capsule->fill = scheme.surface;
    // The pill's fill is the surface colour at 72 % opacity.
    capsule->fill.setAlphaF(0.72f);
    capsule->border = scheme.outlineVariant;
    // The sheet cascades to every child tool button and label. It gives 44 px buttons 22 px
    // corners and a 10 % hover layer, gives #tonal buttons the secondary container with no
    // padding, and removes the menu arrow.
    setStyleSheet(
        QStringLiteral("QToolButton { border: none; border-radius: 22px; color: %1; background: transparent;"
                       " font-size: 15px; font-weight: 600; padding: 0 14px; }"
                       "QToolButton:hover { background: %2; }"
                       "QToolButton#tonal { background: %3; padding: 0; }"
                       "QToolButton#tonal:hover { background: %4; }"
                       "QToolButton::menu-indicator { image: none; width: 0; }"
                       "QLabel { color: %1; }")
            .arg(rgba(scheme.onSurface), rgba(scheme.onSurface, 0.10), rgba(scheme.secondaryContainer),
                 rgba(ColorScheme::blend(scheme.secondaryContainer, scheme.onSecondaryContainer, 0.10))));
    // These override the sheet's 14 px horizontal padding, which would leave only 16 px of a 44 px
    // button for a 22 px icon.
    m_play->setStyleSheet(QStringLiteral("padding: 0;"));
    m_resetTimer->setStyleSheet(QStringLiteral("padding: 0;"));
    // Exit gets the same translucent surface as the pill, and the zoom button copies exit's sheet.
    m_exit->setStyleSheet(QStringLiteral("QToolButton { background: %1; }").arg(rgba(scheme.surface, 0.72)));
    m_zoom->setStyleSheet(m_exit->styleSheet());
    m_zoom->setLocalizations(l10n);
    // The menu gets its own sheet on the higher container surface, including the colour of the two
    // "A" labels.
    m_menu->setStyleSheet(
        QStringLiteral("QMenu { background: %1; border: 1px solid %2; border-radius: 12px; }"
                       "QLabel { color: %3; }")
            .arg(rgba(scheme.surfaceContainerHigh), rgba(scheme.outlineVariant), rgba(scheme.onSurface)));
    QPalette palette = m_slider->palette();
    palette.setColor(QPalette::Highlight, scheme.primary);
    palette.setColor(QPalette::Button, scheme.primary);
    m_slider->setPalette(palette);

    m_exit->setText(l10n.stageExit());
    m_exit->setAccessibleName(l10n.stageExit());
    m_exit->setIcon(glyphPixmapIcon(Glyph::exitFullScreen, scheme.onSurface));
    // The time label's accessible name is rebuilt from the current text in the new language.
    m_time->setAccessibleName(l10n.namedValue(l10n.stageTimer(), m_time->text()));
    m_resetTimer->setIcon(glyphPixmapIcon(Glyph::replay, scheme.onSurface));
    m_resetTimer->setToolTip(l10n.stageResetTimer());
    m_resetTimer->setAccessibleName(l10n.stageResetTimer());
    m_textSize->setIcon(glyphPixmapIcon(Glyph::textScale, scheme.onSecondaryContainer));
    m_textSize->setToolTip(l10n.stageTextSize());
    m_textSize->setAccessibleName(l10n.stageTextSize());
    m_slider->setAccessibleName(l10n.stageTextSize());
    m_resetView->setIcon(glyphPixmapIcon(Glyph::centerFocus, scheme.onSecondaryContainer));
    m_resetView->setToolTip(l10n.stageResetView());
    m_resetView->setAccessibleName(l10n.stageResetView());
    m_presenter->setIcon(glyphPixmapIcon(Glyph::presenter, scheme.onSecondaryContainer));
    m_presenter->setToolTip(l10n.stagePresenterView());
    m_presenter->setAccessibleName(l10n.stagePresenterView());
    // m_l10n is now set, so the play button receives its icon and tooltip. update() repaints the
    // pill with its new colours.
    updateTimerButton();
    capsule->update();
}
