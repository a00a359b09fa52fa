/*
 * Declares the stage toolbar. Its buttons map one to one onto request signals, setTimer and
 * setFontScale let the owner push state back in, and static helpers convert between the text-size
 * slider's integer steps and font scales. setLook must run before the play button shows an icon or
 * tooltip.
 */
#pragma once

#include <QWidget>

class AppLocalizations;
class QLabel;
class QMenu;
class QSlider;
class QToolButton;
class StageBudgetDisplay;
class ZoomLevelButton;
struct ColorScheme;

// The row over the top of the stage: Exit, the timer capsule, the text-size menu and reset view.
// It only reports what was pressed; the screen owns the state it shows.
class StageToolbar : public QWidget {
    Q_OBJECT

public:
    // The slider's 0..kScaleSteps positions spread evenly over this range. Each step adds (1.45 −
    // 0.8) / 13 = 0.05, so step 4 is 1.0.
    static constexpr double kMinScale = 0.8;
    static constexpr double kMaxScale = 1.45;
    static constexpr int kScaleSteps = 13;

    explicit StageToolbar(QWidget* parent = nullptr);

    void setLook(const AppLocalizations& l10n, const ColorScheme& scheme);
    void setTimer(const QString& text, bool running);
    void setFontScale(double scale);

    static double scaleForStep(int step);
    static int stepForScale(double scale);
    // "115 %".
    static QString scaleLabel(double scale);

    QToolButton* exitButton() const { return m_exit; }
    QLabel* timeLabel() const { return m_time; }
    QToolButton* timerButton() const { return m_play; }
    QToolButton* resetTimerButton() const { return m_resetTimer; }
    QToolButton* textSizeButton() const { return m_textSize; }
    QToolButton* resetViewButton() const { return m_resetView; }
    ZoomLevelButton* zoomButton() const { return m_zoom; }
    QToolButton* presenterButton() const { return m_presenter; }
    StageBudgetDisplay* budgetDisplay() const { return m_budget; }
    QMenu* textSizeMenu() const { return m_menu; }
    QSlider* scaleSlider() const { return m_slider; }

Q_SIGNALS:
    void exitRequested();
    void toggleTimerRequested();
    void resetTimerRequested();
    void fontScaleChanged(double scale);
    void resetViewRequested();
    void presenterViewRequested();

private:
    void buildTimerCapsule();
    void buildTextSizeMenu();
    void layOut();
    void connectButtons();
    void updateTimerButton();
    void showScaleLabel();

    // Null until setLook runs. Until then setTimer sets no accessible name and updateTimerButton
    // does nothing.
    const AppLocalizations* m_l10n = nullptr;
    QWidget* m_capsule;
    QToolButton* m_exit;
    QLabel* m_time;
    QToolButton* m_play;
    QToolButton* m_resetTimer;
    QToolButton* m_textSize;
    QToolButton* m_resetView;
    ZoomLevelButton* m_zoom;
    QToolButton* m_presenter;
    StageBudgetDisplay* m_budget;
    QMenu* m_menu;
    QSlider* m_slider;
    QLabel* m_smallA;
    QLabel* m_largeA;
    // The running state last passed to setTimer, so the play icon is redrawn only when it flips.
    bool m_running = false;
    QColor m_playColor;
};
