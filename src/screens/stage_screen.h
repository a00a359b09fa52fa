#pragma once

#include "models/zarn_map.h"
#include "utils/monotonic_clock.h"
#include "utils/stage_navigator.h"
#include "utils/time_budget.h"
#include "widgets/page_stack.h"
#include "widgets/stage/presenter_window.h"
#include "widgets/theme/color_scheme.h"

#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

class AppWindowTitle;
class CanvasViewTransform;
class EmptyState;
class MindMapCanvas;

class StageGlide;
class QStackedWidget;
class StageNodePanel;
class StageTimer;
class StageToolbar;
class UiContext;
class ZarnNode;

// Presents the controller's selected map: the read-only canvas over the whole window, the toolbar
// with the timer and the text size, and the panel of the node the presenter clicked. Its selection,
// view, timer and text size are its own and end with it; it never changes the map.
class StageScreen : public QWidget, public BackNavigable {
    Q_OBJECT

public:
    // Hands an address to the desktop; false when it could not.
    using UrlOpener = std::function<bool(const QUrl&)>;

    explicit StageScreen(UiContext& context, QWidget* parent = nullptr);
    ~StageScreen() override;

    void setUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }
    // One monotonic clock for the timer, the time per branch, the glide and the canvas's own glides.
    void setClock(MonotonicClock clock);
    // Whether showing the stage makes its window full screen (on by default).
    void setFullScreenOnOpen(bool on) { m_fullScreenOnOpen = on; }

    StageToolbar* toolbar() const { return m_toolbar; }
    StageNodePanel* nodePanel() const { return m_panel; }
    StageTimer* timer() const { return m_timer; }
    MindMapCanvas* canvas() const { return m_canvas; }
    EmptyState* notFound() const { return m_notFound; }
    CanvasViewTransform* viewTransform() const { return m_view; }
    const std::optional<QString>& selectedNodeId() const { return m_selectedNodeId; }
    double fontScale() const { return m_fontScale; }
    int resetViewCount() const { return m_resetViewCount; }
    bool isShowingMap() const;
    QString windowTitleText() const;
    const ColorScheme& colorScheme() const { return m_scheme; }
    const StageNavigator& navigator() const { return m_nav; }
    StageGlide* glide() const { return m_glide; }
    QWidget* blankOverlay() const { return m_blank; }
    PresenterWindow* presenterWindow() const { return m_presenter; }
    // The current branch's and the talk's time left, as the timer shows them.
    TimeBudget::Status budgetStatus() const;

    // Walking the talk (the clicker keys call these).
    void goNext();
    void goPrevious();
    void goHome();
    void goToRouteIndex(int index);
    void toggleBlank();
    // The presenter window, on another screen when there is one; `true` shows it on this one too.
    void openPresenterView();
    // Ends the run-through: its branch times become a rehearsal record (when long enough).
    void recordRehearsal();
    void discardLastRehearsal();

    void handleNodeSelected(const QString& nodeId);
    void openNodeLink(const QString& text);
    void setFontScale(double scale);
    void resetView();
    void toggleFullScreen();
    // Leaves the stage: the timer stops and the page goes off the stack.
    void exitStage();
    // Back to the editor (Alt+Left, the Back mouse button), as Exit does.
    void navigateBack() override { exitStage(); }

Q_SIGNALS:
    // The stage has been left (and has already taken itself off the page stack).
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void applyLook();
    void updateCanvas(bool selectionOnly = false);
    void updatePanel();
    void clearSelection();
    void setFullScreen(bool on);
    std::optional<ZarnNode> selectedNode() const;
    bool handleStageKey(QKeyEvent* event);
    void leaveFullScreenOrStage();
    void updateRoute(const ZarnMap& map);
    void walked(bool glide);
    void glideToCurrent();
    void updateTalkViews();
    void updatePresenter();
    void updatePresenterRoute();
    void placeOnAudienceScreen();
    // The presenter window is open: the audience sees the map only.
    bool presenterShown() const;
    void presenterVisibilityChanged();

    UiContext& m_context;
    UrlOpener m_openUrl;
    ColorScheme m_scheme;
    std::optional<bool> m_followsAppTheme;

    AppWindowTitle* m_titled = nullptr;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_stage = nullptr;
    EmptyState* m_notFound = nullptr;
    MindMapCanvas* m_canvas = nullptr;
    StageToolbar* m_toolbar = nullptr;
    StageNodePanel* m_panel = nullptr;
    StageTimer* m_timer = nullptr;
    CanvasViewTransform* m_view = nullptr;
    StageGlide* m_glide = nullptr;
    QWidget* m_blank = nullptr;
    QPointer<PresenterWindow> m_presenter;

    StageNavigator m_nav;
    std::optional<ZarnMap> m_routeMap;
    QList<std::optional<qint64>> m_ownBudgets;
    QList<std::optional<qint64>> m_branchBudgets;
    int m_rootIndex = -1; // the map's root on the route: its budget is the talk's
    std::optional<qint64> m_talkBudget;
    QSet<QString> m_openedCollapsed; // collapsed nodes the canvas shows open

    std::optional<QString> m_selectedNodeId;
    // Whether the selected node's panel is wanted: always for a clicked node; for one reached by
    // the keys, only when it has something more to show than the map does.
    bool m_panelWanted = false;
    double m_fontScale = 1;
    int m_resetViewCount = 0;
    bool m_fullScreenOnOpen = true;
    bool m_openedOnce = false;
    bool m_enteredFullScreen = false;
    bool m_closed = false;
};
