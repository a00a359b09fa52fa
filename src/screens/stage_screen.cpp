/*
 * Presents the controller's selected map read-only, with a timer, a text size, node panels and an
 * optional presenter window. A stacked widget switches between the stage and a not-found state.
 * The stage's canvas, toolbar, panel and black overlay are placed by hand on each stage resize.
 * Controller changes go to refresh, which reapplies the look when the follow-app-theme setting
 * changed and otherwise updates the title, route, canvas and panel. Clicks select nodes and move
 * the navigator. An application-wide event filter sends key presses from the stage or the
 * presenter window to handleStageKey. exitStage runs at most once, guarded by m_closed.
 */
#include "screens/stage_screen.h"

#include "l10n/app_localizations.h"
#include "state/zarn_map_controller.h"
#include "widgets/app_window_title.h"
#include "widgets/canvas/canvas_view_transform.h"
#include "widgets/canvas/mind_map_canvas.h"
#include "widgets/empty_state.h"
#include "widgets/icons/icon_set.h"
#include "widgets/page_stack.h"
#include "widgets/stage/presenter_window.h"
#include "widgets/stage/stage_glide.h"
#include "widgets/stage/stage_link.h"
#include "widgets/stage/stage_node_panel.h"
#include "widgets/stage/stage_timer.h"
#include "widgets/stage/stage_toolbar.h"
#include "widgets/theme/app_theme.h"
#include "widgets/ui_context.h"
#include "widgets/zoom_level_button.h"

#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// The toolbar's inset from the stage's left, top and right edges.
constexpr int kToolbarEdge = 12;
// The background used when the stage does not follow the application theme.
const QColor kForcedBackground(0x0F, 0x14, 0x18);
} // namespace

// Links go to the desktop by default; setUrlOpener can replace this.
StageScreen::StageScreen(UiContext& context, QWidget* parent)
    : QWidget(parent), m_context(context),
      m_openUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {
    // Lets the setFocus in showEvent take keyboard focus, so keyPressEvent receives the keys no
    // control uses.
    setFocusPolicy(Qt::StrongFocus);
    m_view = new CanvasViewTransform(this);
    m_timer = new StageTimer(this);

    // The stage has no layout. eventFilter sizes its children on every stage resize.
    m_stage = new QWidget;
    m_stage->setAutoFillBackground(true);
    m_canvas = new MindMapCanvas(m_stage);
    m_toolbar = new StageToolbar(m_stage);
    m_panel = new StageNodePanel(m_stage);
    m_panel->hide();
    m_glide = new StageGlide(this);
    // Black over everything, toolbar included, until the presenter brings the talk back.
    m_blank = new QWidget(m_stage);
    m_blank->setAutoFillBackground(true);
    QPalette black = m_blank->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_blank->setPalette(black);
    m_blank->hide();
    // Stage resizes reposition the children; canvas presses stop a glide.
    m_stage->installEventFilter(this);
    m_canvas->installEventFilter(this);
    // Clicker keys reach the stage whichever of its controls (or the presenter window) has focus.
    qApp->installEventFilter(this);

    m_notFound = new EmptyState;
    m_notFound->setAutoFillBackground(true);

    m_pages = new QStackedWidget;
    m_pages->addWidget(m_stage);
    m_pages->addWidget(m_notFound);
    m_titled = new AppWindowTitle(QString(), m_pages, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_titled);
    // Keys the controls do not use (Escape, F11) come to the screen.
    m_titled->setFocusProxy(nullptr);

    // Only the selection is the stage's: the canvas offers no editing without listeners.
    connect(m_canvas, &MindMapCanvas::onNodeSelected, this, &StageScreen::handleNodeSelected);
    // A tap on empty canvas drops the selection.
    connect(m_canvas, &MindMapCanvas::onCanvasTap, this, &StageScreen::clearSelection);

    connect(m_toolbar, &StageToolbar::exitRequested, this, &StageScreen::exitStage);
    connect(m_toolbar, &StageToolbar::toggleTimerRequested, m_timer, &StageTimer::toggle);
    // recordRehearsal runs before the reset, while the timer still holds the run.
    connect(m_toolbar, &StageToolbar::resetTimerRequested, this, [this] {
        recordRehearsal();
        m_timer->reset();
    });
    connect(m_toolbar, &StageToolbar::presenterViewRequested, this, &StageScreen::openPresenterView);
    connect(m_toolbar, &StageToolbar::fontScaleChanged, this, &StageScreen::setFontScale);
    connect(m_toolbar, &StageToolbar::resetViewRequested, this, &StageScreen::resetView);
    m_toolbar->zoomButton()->attach(m_canvas);
    // Zooming by hand stops any running glide.
    connect(m_toolbar->zoomButton(), &QToolButton::clicked, m_glide, &StageGlide::stop);
    // Each timer tick or state change updates the navigator's running flag, the toolbar text and
    // the talk views.
    connect(m_timer, &StageTimer::changed, this, [this] {
        m_nav.setRunning(m_timer->isRunning());
        m_toolbar->setTimer(m_timer->text(), m_timer->isRunning());
        updateTalkViews();
    });
    connect(m_panel, &StageNodePanel::closeRequested, this, &StageScreen::clearSelection);
    connect(m_panel, &StageNodePanel::openLinkRequested, this, &StageScreen::openNodeLink);

    connect(&m_context.controller(), &ZarnMapController::changed, this, &StageScreen::refresh);
    connect(&m_context, &UiContext::languageChanged, this, &StageScreen::applyLook);
    connect(&m_context, &UiContext::schemeChanged, this, &StageScreen::applyLook);
    // applyLook ends with refresh, so this also fills the canvas the first time.
    applyLook();
}

// m_presenter is a QPointer, so if the window is already gone this deletes null, which does
// nothing.
StageScreen::~StageScreen() {
    delete m_presenter.data();
    // The canvas goes before the view it was handed.
    delete m_titled;
}

bool StageScreen::isShowingMap() const {
    return m_pages->currentWidget() == m_stage;
}

QString StageScreen::windowTitleText() const {
    return m_titled->title();
}

// Records whether the stage follows the app theme, so refresh can spot a change. The scheme is
// either the app's or one built from the stage seed, and the background is surfaceContainerLowest
// or kForcedBackground to match.
void StageScreen::applyLook() {
    const bool followsApp = m_context.controller().useSystemThemeInStage();
    m_followsAppTheme = followsApp;
    m_scheme = followsApp ? m_context.scheme() : ColorScheme::fromSeed(ColorScheme::stageSeed(), true);
    const AppLocalizations& l10n = m_context.l10n();

    const QPalette palette = AppTheme::screenPalette(
        this->palette(), m_scheme, followsApp ? m_scheme.surfaceContainerLowest : kForcedBackground);
    setPalette(palette);
    m_stage->setPalette(palette);
    m_notFound->setPalette(palette);

    m_canvas->setColorScheme(m_scheme);
    m_canvas->setLocalizations(&l10n);
    m_toolbar->setLook(l10n, m_scheme);
    m_panel->setLook(l10n, m_scheme);
    m_notFound->setScheme(m_scheme);
    m_notFound->setContent(glyphPixmapIcon(Glyph::error, m_scheme.primary), l10n.editorMapNotFound(),
                           l10n.stageMapNotFoundHint());
    m_toolbar->setTimer(m_timer->text(), m_timer->isRunning());
    if (m_presenter) {
        m_presenter->setLook(l10n, m_scheme);
        updatePresenterRoute();
    }
    refresh();
    updateTalkViews();
}

void StageScreen::refresh() {
    ZarnMapController& controller = m_context.controller();
    // After the follow-theme setting flips, applyLook stores the new value and calls refresh
    // again. That second pass matches, so this never loops.
    if (m_followsAppTheme != controller.useSystemThemeInStage()) {
        applyLook();
        return;
    }
    const AppLocalizations& l10n = m_context.l10n();
    const std::optional<ZarnMap> map = controller.selectedMap();
    // With no selected map the not-found page shows and the panel hides. The selected node id is
    // kept.
    if (!map) {
        m_titled->setTitle(l10n.stageNotFoundWindowTitle());
        m_pages->setCurrentWidget(m_notFound);
        m_panel->hide();
        return;
    }
    m_titled->setTitle(l10n.stageWindowTitle(map->title()));
    m_pages->setCurrentWidget(m_stage);
    updateRoute(*map);
    updateCanvas();
    updatePanel();
}

// The canvas is given a copy of the map in which collapsed branches the navigator is inside are
// shown open. visibleNodes is worked out from that copy.
void StageScreen::updateCanvas(bool selectionOnly) {
    const ZarnMapController& controller = m_context.controller();
    const std::optional<ZarnMap> map = controller.selectedMap();
    if (!map)
        return;
    // Collapsed branches open while the talk is inside them.
    QSet<QString> opened;
    for (const QString& id : m_nav.openedBranchIds()) {
        const ZarnNode* node = map->findNode(id);
        if (node && node->isCollapsed())
            opened.insert(id);
    }
    // Compared before m_openedCollapsed is overwritten. The light selection-only update is used
    // only when the set of opened branches is unchanged.
    const bool sameOpened = opened == m_openedCollapsed;
    m_openedCollapsed = opened;
    ZarnMap shown = *map;
    if (!opened.isEmpty()) {
        QList<ZarnNode> nodes = map->nodes();
        for (ZarnNode& node : nodes) {
            if (node.isCollapsed() && opened.contains(node.id())) {
                ZarnNodeFields fields = node.fields();
                fields.isCollapsed = false;
                node = ZarnNode(fields);
            }
        }
        shown = map->copyWith({.nodes = nodes});
    }
    CanvasInputs inputs;
    inputs.map = shown;
    inputs.visibleNodes = ZarnMapController::visibleNodes(shown);
    inputs.visibleEdges = ZarnMapController::visibleEdges(*map);
    inputs.selectedNodeId = m_selectedNodeId;
    // The stage always draws read-only and without a grid, whatever the editor settings.
    inputs.readOnly = true;
    inputs.stageMode = true;
    inputs.stageFontScale = m_fontScale;
    inputs.rightAngleEdges = controller.rightAngleEdges();
    inputs.showCanvasGrid = false;
    inputs.useSystemThemeInStage = controller.useSystemThemeInStage();
    // resetView only increments this count and redraws; the changed value is what reaches the
    // canvas.
    inputs.resetViewSignal = m_resetViewCount;
    inputs.transformationController = m_view;
    // Walking the route changes only the selection while no collapsed branch opens or closes.
    if (selectionOnly && sameOpened && m_canvas->inputs().map.id() == shown.id()) {
        // Describes a change to the selection only, with the previous selection taken from the
        // canvas's current inputs.
        ControllerChange change;
        change.everything = false;
        change.selectionOnly = true;
        change.mapId = shown.id();
        change.previousSelectedNodeId = m_canvas->inputs().selectedNodeId;
        change.selectedNodeId = m_selectedNodeId;
        m_canvas->setInputs(inputs, &change);
        return;
    }
    m_canvas->setInputs(inputs);
}

// Empty when there is no id, no selected map, or no node with that id.
std::optional<ZarnNode> StageScreen::selectedNode() const {
    if (!m_selectedNodeId)
        return std::nullopt;
    const std::optional<ZarnMap> map = m_context.controller().selectedMap();
    if (!map)
        return std::nullopt;
    return map->nodeById(*m_selectedNodeId);
}

void StageScreen::updatePanel() {
    const std::optional<ZarnNode> node = selectedNode();
    // The panel hides when there is no node, the not-found page shows, no panel is wanted, or the
    // presenter window is open.
    if (!node || !isShowingMap() || !m_panelWanted || presenterShown()) {
        m_panel->hide();
        return;
    }
    m_panel->setNode(*node, m_fontScale);
    m_panel->placeIn(m_stage->size());
    m_panel->show();
    m_panel->raise();
}

// An id not in the map is dropped and nothing else changes. A valid click always wants the panel
// and moves the talk to that node. The link opens automatically only if the setting is on and the
// trimmed link is not empty.
void StageScreen::handleNodeSelected(const QString& nodeId) {
    m_selectedNodeId = nodeId;
    const std::optional<ZarnNode> node = selectedNode();
    if (!node) {
        m_selectedNodeId.reset();
        return;
    }
    m_panelWanted = true;
    m_nav.goToNode(nodeId);
    updateCanvas(true);
    updatePanel();
    updateTalkViews();
    const QString link = node->link().value_or(QString()).trimmed();
    if (m_context.controller().autoOpenNodeLinks() && !link.isEmpty())
        openNodeLink(link);
}

// m_panelWanted is left as it is; updatePanel hides the panel because there is no selected node.
void StageScreen::clearSelection() {
    if (!m_selectedNodeId)
        return;
    // The talk keeps its place: the next key goes on from the node the panel showed.
    m_selectedNodeId.reset();
    updateCanvas(true);
    updatePanel();
    updateTalkViews();
}

// Text that normalizeStageLink rejects, an opener returning false, or an opener throwing all count
// as failure. The message is shown only while the stage is visible and not yet closed.
void StageScreen::openNodeLink(const QString& text) {
    bool opened = false;
    if (const std::optional<QUrl> url = normalizeStageLink(text)) {
        try {
            opened = m_openUrl && m_openUrl(*url);
        } catch (...) {
            opened = false;
        }
    }
    if (!opened && isVisible() && !m_closed)
        m_context.showMessage(m_context.l10n().stageLinkOpenFailed());
}

// The scale is kept within the toolbar's range. An unchanged value redraws nothing.
void StageScreen::setFontScale(double scale) {
    scale = std::clamp(scale, StageToolbar::kMinScale, StageToolbar::kMaxScale);
    if (scale == m_fontScale)
        return;
    m_fontScale = scale;
    m_toolbar->setFontScale(scale);
    updateCanvas();
    updatePanel();
}

void StageScreen::resetView() {
    ++m_resetViewCount;
    updateCanvas();
}

// Acts on the top-level window and changes only its full-screen flag, keeping its other state
// flags.
void StageScreen::setFullScreen(bool on) {
    QWidget* top = window();
    const Qt::WindowStates state = top->windowState();
    if (on == state.testFlag(Qt::WindowFullScreen))
        return;
    top->setWindowState(on ? state | Qt::WindowFullScreen : state & ~Qt::WindowFullScreen);
}

void StageScreen::toggleFullScreen() {
    const bool on = !window()->isFullScreen();
    setFullScreen(on);
    // Leaving full screen by hand means closing the stage must not bring it back.
    if (!on)
        m_enteredFullScreen = false;
}

// The order matters here. The run is recorded before the timer reset clears it, and full screen is
// left only if the stage itself entered it.
void StageScreen::exitStage() {
    if (m_closed)
        return;
    m_closed = true;
    recordRehearsal();
    m_glide->stop();
    m_timer->reset();
    if (m_presenter)
        m_presenter->close();
    if (m_enteredFullScreen)
        setFullScreen(false);
    m_enteredFullScreen = false;
    if (PageStack* pages = m_context.pages(); pages && pages->top() == this)
        pages->pop();
    Q_EMIT closed();
}

// The first show only: with full screen on open and more than one screen, the stage moves to the
// audience screen. The presenter window then opens on the next event-loop turn, unless the stage
// was closed first.
void StageScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_openedOnce) {
        m_openedOnce = true;
        // With a second screen the audience gets the stage and the speaker the presenter window.
        const bool twoScreens = m_fullScreenOnOpen && QGuiApplication::screens().size() > 1;
        if (twoScreens)
            placeOnAudienceScreen();
        if (twoScreens)
            QTimer::singleShot(0, this, [this] {
                if (!m_closed)
                    openPresenterView();
            });
        // If the window was already full screen, m_enteredFullScreen stays false, so exitStage
        // leaves it that way.
        if (m_fullScreenOnOpen && !window()->isFullScreen()) {
            setFullScreen(true);
            m_enteredFullScreen = window()->isFullScreen();
        }
    }
    setFocus();
}

// Only an unmodified F11 toggles full screen; the other keys go to handleStageKey.
void StageScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F11 && event->modifiers() == Qt::NoModifier) {
        toggleFullScreen();
        return;
    }
    if (handleStageKey(event))
        return;
    QWidget::keyPressEvent(event);
}

void StageScreen::leaveFullScreenOrStage() {
    // Full screen goes first; a second Escape leaves the stage.
    if (window()->isFullScreen()) {
        setFullScreen(false);
        m_enteredFullScreen = false;
    } else {
        exitStage();
    }
}

// Key presses on widgets inside this screen or the presenter window go to handleStageKey and are
// consumed when handled. The screen itself is left out because keyPressEvent already handles its
// own keys, so no key is handled twice.
bool StageScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && !m_closed && isVisible()) {
        auto* widget = qobject_cast<QWidget*>(watched);
        const bool ours = widget && widget != this &&
                          (isAncestorOf(widget) ||
                           (m_presenter && (widget == m_presenter || m_presenter->isAncestorOf(widget))));
        if (ours && handleStageKey(static_cast<QKeyEvent*>(event)))
            return true;
    }
    // A drag of the view takes over from a glide.
    if (watched == m_canvas && event->type() == QEvent::MouseButtonPress)
        m_glide->stop();
    // The canvas and overlay fill the stage. The toolbar keeps its preferred height, inset 12 on
    // each side, with its width floored at 0. For example, an 800-wide stage gives a toolbar at
    // (12, 12) that is 776 wide. A visible panel is placed again.
    if (watched == m_stage && event->type() == QEvent::Resize) {
        const QSize size = m_stage->size();
        m_canvas->setGeometry(m_stage->rect());
        const int height = m_toolbar->sizeHint().height();
        m_toolbar->setGeometry(kToolbarEdge, kToolbarEdge, std::max(0, size.width() - 2 * kToolbarEdge),
                               height);
        if (m_panel->isVisible())
            m_panel->placeIn(size);
        m_blank->setGeometry(m_stage->rect());
    }
    return QWidget::eventFilter(watched, event);
}
