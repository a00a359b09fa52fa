#pragma once

#include "utils/monotonic_clock.h"
#include "widgets/theme/color_scheme.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class AppLocalizations;
class CanvasCommands;
class ClockedAnimation;
class QMenu;
class QHBoxLayout;
class QScrollArea;
class QToolButton;

// The node commands for touch screens: a panel at the bottom of the canvas with a scrollable row of
// icon buttons and an overflow menu. It fades and slides out of the way when hidden and takes no
// input then.
class TouchNodeActionBar final : public QWidget {
    Q_OBJECT

public:
    TouchNodeActionBar(const AppLocalizations& l10n, const ColorScheme& scheme, QWidget* parent);

    // The commands the buttons show and trigger (aimed at the selected node by their owner).
    void setCommands(CanvasCommands* commands);
    void setTexts(const AppLocalizations& l10n, const ColorScheme& scheme);

    // Animated unless `animate` is false.
    void setRevealed(bool revealed, bool animate = true);
    bool isRevealed() const { return m_revealed; }
    // The clock the fade and the slide are timed from.
    void setClock(const MonotonicClock& clock);
    // Applies the running fade's and slide's frames for the clock's current time (tests call it).
    void applyAnimationFrames();

    // Centres the bar at the bottom of `area` (the canvas's rectangle in the parent), at most 720
    // wide and 10 clear of the sides and the bottom, keeping out of `insets`.
    void placeWithin(const QRect& area, const QMargins& insets = {});

    const QList<QToolButton*>& buttons() const { return m_buttons; }
    QToolButton* overflowButton() const { return m_overflow; }
    // The overflow menu as it would open now (for the button and for tests).
    QMenu* buildOverflowMenu();

    static constexpr int maxWidth = 720;
    static constexpr int edgeGap = 10;
    static constexpr int shadowMargin = 10;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void applyProgress();

    const AppLocalizations* m_l10n;
    ColorScheme m_scheme;
    QPointer<CanvasCommands> m_commands;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_row = nullptr;
    QHBoxLayout* m_rowLayout = nullptr;
    QToolButton* m_overflow = nullptr;
    QList<QToolButton*> m_buttons;
    ClockedAnimation* m_fade = nullptr;
    ClockedAnimation* m_slide = nullptr;
    bool m_revealed = false;
    double m_opacity = 0;
    double m_slideOut = 1; // 0 in place, 1 moved down by 1.15 of its height
    // Where the running fade and slide started.
    double m_opacityFrom = 0;
    double m_slideFrom = 1;
    QPoint m_restingPos;
};
