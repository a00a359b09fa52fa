// The talk on stage: walking the route with the clicker keys, the glide, the blanked screen, time
// budgets, rehearsal records and the presenter window.
#include "screens/stage_screen.h"

#include "l10n/app_localizations.h"
#include "services/store/rehearsal_store.h"
#include "state/zarn_map_controller.h"
#include "utils/stage_view.h"
#include "widgets/canvas/canvas_node_item.h"
#include "widgets/canvas/mind_map_canvas.h"
#include "widgets/stage/presenter_window.h"
#include "widgets/stage/stage_budget_display.h"
#include "widgets/stage/stage_glide.h"
#include "widgets/stage/stage_node_panel.h"
#include "widgets/stage/stage_timer.h"
#include "widgets/stage/stage_toolbar.h"
#include "widgets/ui_context.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QUuid>
#include <QWindow>

namespace {
// Shorter run-throughs are false starts, not rehearsals.
constexpr qint64 kMinRehearsalMs = 5000;

// A node reached by the keys opens its panel only when the panel shows more than the map does.
bool hasPanelContent(const ZarnNode& node) {
    // Notes and links count only when they hold more than whitespace; a missing value counts as
    // empty.
    return !node.notes().value_or(QString()).trimmed().isEmpty() ||
           !node.link().value_or(QString()).trimmed().isEmpty() || node.hasImage();
}

// Returns the first listed screen other than `than`, or null when there is no other screen.
QScreen* otherScreen(const QScreen* than) {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != than)
            return screen;
    }
    return nullptr;
}
} // namespace

// All four parts share one clock. The last one receives it by move because the copy is no longer
// needed.
void StageScreen::setClock(MonotonicClock clock) {
    m_timer->setClock(clock);
    m_nav.setClock(clock);
    m_canvas->setClock(clock);
    m_glide->setClock(std::move(clock));
}

// Only keys that map to no action return false and reach normal handling; every mapped key is
// consumed.
bool StageScreen::handleStageKey(QKeyEvent* event) {
    switch (StageNavigator::keyAction(event->key(), event->modifiers())) {
    case StageKeyAction::none:
        return false;
    case StageKeyAction::next:
        goNext();
        break;
    case StageKeyAction::previous:
        goPrevious();
        break;
    case StageKeyAction::home:
        goHome();
        break;
    case StageKeyAction::blank:
        toggleBlank();
        break;
    case StageKeyAction::escape:
        leaveFullScreenOrStage();
        break;
    }
    return true;
}

// The step happens only while the map is showing, and it is followed up only when the navigator
// actually moved. goPrevious, goHome and goToRouteIndex follow the same pattern.
void StageScreen::goNext() {
    if (isShowingMap() && m_nav.next())
        walked(true);
}

void StageScreen::goPrevious() {
    if (isShowingMap() && m_nav.previous())
        walked(true);
}

void StageScreen::goHome() {
    if (isShowingMap() && m_nav.home())
        walked(true);
}

void StageScreen::goToRouteIndex(int index) {
    if (isShowingMap() && m_nav.goTo(index))
        walked(true);
}

// The selection follows the navigator. The panel is wanted only for a node with notes, a link or
// an image.
void StageScreen::walked(bool glide) {
    m_selectedNodeId = m_nav.currentNodeId();
    const std::optional<ZarnNode> node = selectedNode();
    m_panelWanted = node && hasPanelContent(*node);
    updateCanvas(true);
    // The panel must be updated before the glide, because glideToCurrent reads the panel's
    // visibility and geometry to centre the node.
    updatePanel();
    if (glide)
        glideToCurrent();
    updateTalkViews();
}

void StageScreen::glideToCurrent() {
    if (!m_selectedNodeId)
        return;
    // Nothing happens when the selected node has no item on the canvas or the canvas has no size
    // yet.
    const CanvasNodeItem* item = m_canvas->scene().item(*m_selectedNodeId);
    // Never while the presenter drags the view: the drag wins.
    if (!item || QGuiApplication::mouseButtons() != Qt::NoButton || m_canvas->size().isEmpty())
        return;
    // The item's target position is used, so the glide aims at where the node is going.
    const QRectF node(item->targetPosition(), item->size());
    // Centred in the part of the stage the node panel leaves free.
    QSizeF free = m_canvas->size();
    // A panel whose left edge lies past a third of the width trims the width; otherwise one whose
    // top lies past a third of the height trims the height. For example, with a 1200-wide canvas
    // and the panel at x 800, which is past 400, the node is centred in the left 800 pixels.
    if (m_panel->isVisible()) {
        const QRect panel = m_panel->geometry();
        if (panel.left() > free.width() / 3)
            free.setWidth(panel.left());
        else if (panel.top() > free.height() / 3)
            free.setHeight(panel.top());
    }
    m_glide->start(m_view, StageView::targetView(free, node), m_canvas->size());
}

void StageScreen::toggleBlank() {
    m_nav.toggleBlank();
    // The blank cover is resized to the stage on every toggle and then raised, so it covers the
    // stage at its current size.
    m_blank->setGeometry(m_stage->rect());
    m_blank->setVisible(m_nav.isBlank());
    m_blank->raise();
    updatePresenter();
}

// Does nothing when the map is the same as the one the route was built from, which keeps the
// position and timing.
void StageScreen::updateRoute(const ZarnMap& map) {
    if (m_routeMap && m_routeMap->isSameAs(map))
        return;
    const bool first = !m_routeMap;
    m_routeMap = map;
    m_nav.setRoute(TalkRoute::of(map));
    // The order matters: branch budgets are built from own budgets, and the talk budget from
    // branch budgets.
    m_ownBudgets = TimeBudget::ownBudgets(m_nav.route(), map);
    m_branchBudgets = TimeBudget::branchBudgets(m_nav.route(), m_ownBudgets);
    m_talkBudget = TimeBudget::talkBudget(m_nav.route(), m_branchBudgets);
    m_rootIndex = m_nav.route().indexOf(map.rootNodeId());
    // Only the first route starts the talk at index 0, without a glide.
    if (first && m_nav.goTo(0)) {
        // The talk starts on its first node, so the first key goes on to the second.
        walked(false);
    } else {
        // On later maps the selection is kept if its node still exists; otherwise it falls back to
        // the navigator's current node.
        m_selectedNodeId = m_selectedNodeId && m_routeMap->findNode(*m_selectedNodeId)
                               ? m_selectedNodeId
                               : m_nav.currentNodeId();
    }
    updatePresenterRoute();
    updateTalkViews();
}

TimeBudget::Status StageScreen::budgetStatus() const {
    TimeBudget::Status status;
    const int branch = TimeBudget::budgetedBranch(m_nav.route(), m_ownBudgets, m_branchBudgets,
                                                  m_nav.currentIndex(), m_rootIndex);
    // A negative branch index means no budgeted branch, and branchLeft stays unset.
    if (branch >= 0)
        status.branchLeft = *m_branchBudgets[branch] - m_nav.branchMs(branch) / 1000;
    if (m_talkBudget)
        status.talkLeft = *m_talkBudget - m_timer->elapsedSeconds();
    return status;
}

void StageScreen::updateTalkViews() {
    // With the presenter window open, the budgets are the speaker's, not the audience's.
    m_toolbar->budgetDisplay()->setStatus(m_context.l10n(), m_scheme,
                                          presenterShown() ? TimeBudget::Status{} : budgetStatus());
    updatePresenter();
}

bool StageScreen::presenterShown() const {
    return m_presenter && m_presenter->isVisible();
}

void StageScreen::presenterVisibilityChanged() {
    // After the screen has closed, late notices from the presenter window are ignored.
    if (m_closed)
        return;
    updatePanel();
    updateTalkViews();
}

void StageScreen::updatePresenter() {
    if (!m_presenter)
        return;
    const AppLocalizations& l10n = m_context.l10n();
    PresenterWindow::State state;
    state.mapTitle = m_routeMap ? m_routeMap->title() : QString();
    const std::optional<QString> currentId = m_nav.currentNodeId();
    const ZarnNode* node = currentId && m_routeMap ? m_routeMap->findNode(*currentId) : nullptr;
    // The talk counts as started only when the navigator's current node exists in the route map.
    if (node) {
        state.started = true;
        state.currentText = node->text();
        state.currentNotes = node->notes().value_or(QString()).trimmed();
    }
    if (const std::optional<QString> next = m_nav.nextNodeId(); next && m_routeMap) {
        if (const ZarnNode* nextNode = m_routeMap->findNode(*next))
            state.nextText = nextNode->text();
    }
    state.elapsed = m_timer->text();
    state.budget = budgetStatus();
    state.currentIndex = m_nav.currentIndex();
    state.blank = m_nav.isBlank();
    RehearsalStore* store = m_context.rehearsals();
    const QList<RehearsalRun> runs =
        store && m_routeMap ? store->runs(m_routeMap->id()) : QList<RehearsalRun>();
    // The empty node id asks for whole-talk times rather than one branch.
    const RehearsalLastBest talk = rehearsalLastBest(runs, QString(), m_talkBudget);
    state.rehearsals =
        talk.last ? l10n.stageTalkRehearsals(l10n.stageLastBest(TimeBudget::formatDuration(*talk.last),
                                                                TimeBudget::formatDuration(*talk.best)))
                  : l10n.stageNoRehearsal();
    // Discarding is offered whenever any run is recorded for this map.
    state.canDiscard = !runs.isEmpty();
    m_presenter->setState(state);
}

// Builds one row per route entry, holding the outline number, node text, depth and a detail line.
void StageScreen::updatePresenterRoute() {
    if (!m_presenter || !m_routeMap)
        return;
    const AppLocalizations& l10n = m_context.l10n();
    RehearsalStore* store = m_context.rehearsals();
    const QList<RehearsalRun> runs = store ? store->runs(m_routeMap->id()) : QList<RehearsalRun>();
    const TalkRoute& route = m_nav.route();
    QList<StageRouteList::Row> rows;
    rows.reserve(route.size());
    for (int i = 0; i < route.size(); ++i) {
        const TalkRoute::Entry& entry = route.at(i);
        const ZarnNode* node = m_routeMap->findNode(entry.nodeId);
        StageRouteList::Row row{route.outlineNumber(i), node ? node->text() : QString(), entry.depth, {}};
        // Only indexes covered by the branch-budget list can have a budget.
        const std::optional<qint64> budget = i < m_branchBudgets.size() ? m_branchBudgets[i] : std::nullopt;
        if (!runs.isEmpty()) {
            const RehearsalLastBest times = rehearsalLastBest(runs, entry.nodeId, budget);
            if (times.last)
                row.detail = l10n.stageLastBest(TimeBudget::formatDuration(*times.last),
                                                TimeBudget::formatDuration(*times.best));
        }
        // The budget leads the detail, and any last and best times follow after a separating dot.
        if (budget)
            row.detail = TimeBudget::format(*budget, l10n) +
                         (row.detail.isEmpty() ? QString() : QStringLiteral(" · ") + row.detail);
        rows.append(row);
    }
    m_presenter->setRoute(rows);
    updatePresenter();
}

void StageScreen::openPresenterView() {
    // The window is created only when there is none. Set up this way, it is deleted when it
    // closes.
    if (!m_presenter) {
        m_presenter = new PresenterWindow;
        m_presenter->setAttribute(Qt::WA_DeleteOnClose);
        m_presenter->setLook(m_context.l10n(), m_scheme);
        connect(m_presenter, &PresenterWindow::rowRequested, this, &StageScreen::goToRouteIndex);
        connect(m_presenter, &PresenterWindow::discardRequested, this, &StageScreen::discardLastRehearsal);
        // Queued: the window is still shown while it reports its closing.
        connect(m_presenter, &PresenterWindow::closed, this, &StageScreen::presenterVisibilityChanged,
                Qt::QueuedConnection);
        if (RehearsalStore* store = m_context.rehearsals())
            connect(store, &RehearsalStore::changed, m_presenter, [this] { updatePresenterRoute(); });
        // On the other screen when there is one: the audience sees the stage, the speaker this.
        const QScreen* stageScreen = window()->screen();
        QScreen* screen = otherScreen(stageScreen);
        // With a single screen, the presenter window opens on the stage's own screen.
        if (!screen)
            screen = const_cast<QScreen*>(stageScreen);
        // A fixed 1280 × 800 area is the fallback when no screen is known. There the size stays
        // 1180 × 760, and the window's top-left lands at (640, 400) minus (590, 380), which is
        // (50, 20).
        QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
        const QSize size = QSize(1180, 760).boundedTo(area.size());
        m_presenter->resize(size);
        m_presenter->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
        updatePresenterRoute();
    }
    m_presenter->show();
    m_presenter->raise();
    // Showing the window refreshes the panel and the budgets, which move to the speaker's window.
    presenterVisibilityChanged();
}

void StageScreen::placeOnAudienceScreen() {
    QWidget* top = window();
    // With only one screen the window stays where it is.
    QScreen* audience = otherScreen(top->screen());
    if (!audience)
        return;
    // The native window is moved to the audience screen before the widget moves to that screen's
    // top-left corner.
    if (QWindow* handle = top->windowHandle())
        handle->setScreen(audience);
    top->move(audience->geometry().topLeft());
}

void StageScreen::recordRehearsal() {
    RehearsalStore* store = m_context.rehearsals();
    const qint64 spent = m_nav.totalMs();
    // Runs shorter than five seconds, or with no store or route map, are not recorded.
    if (store && m_routeMap && spent >= kMinRehearsalMs) {
        RehearsalRun run;
        run.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        run.recordedAt = QDateTime::currentDateTime();
        // Total seconds are truncated, so 65 900 ms is stored as 65.
        run.totalSeconds = spent / 1000;
        run.branchSeconds = m_nav.branchSeconds();
        store->record(m_routeMap->id(), run);
        if (isVisible() && !m_closed)
            m_context.showMessage(m_context.l10n().stageRehearsalRecorded());
    }
    // Timing is reset whether or not the run was recorded, so the next run starts from zero.
    m_nav.resetTiming();
}

void StageScreen::discardLastRehearsal() {
    RehearsalStore* store = m_context.rehearsals();
    // With no runs to discard, nothing happens and no message is shown.
    if (!store || !m_routeMap || store->runs(m_routeMap->id()).isEmpty())
        return;
    store->discardLast(m_routeMap->id());
    m_context.showMessage(m_context.l10n().stageRehearsalDiscarded());
}
