/*
 * Runs find and replace over the open map from a bar placed at the canvas's top right. A query
 * change or a match-case toggle rebuilds the match list from the search index. Next, previous and
 * replace move the current index and go to that node. Controller changes refresh the list, except
 * for the change caused by revealing a match. Going to a match reveals the node through the
 * controller, then glides the canvas view so the node sits clear of the bar at a readable scale.
 * An event filter on the canvas keeps the bar placed when the canvas resizes.
 */
#include "screens/editor_find.h"

#include "l10n/app_localizations.h"
#include "state/zarn_map_controller.h"
#include "utils/canvas_geometry.h"
#include "widgets/canvas/canvas_node_item.h"
#include "widgets/canvas/canvas_view_transform.h"
#include "widgets/canvas/mind_map_canvas.h"
#include "widgets/find/find_bar.h"
#include "widgets/motion/clocked_animation.h"
#include "widgets/ui_context.h"

#include <QEasingCurve>
#include <QEvent>

namespace {

// The bar sits 12 in from the top and right edges and is at most 460 wide.
constexpr int kBarMargin = 12;
constexpr int kBarMaxWidth = 460;
// Length of the view glide in milliseconds.
constexpr int kGlideMs = 280;
// A match closer than this to the edge of the view (or under the bar) is brought to the middle.
constexpr double kViewMargin = 24;
// A match found while the view is far zoomed out is brought up to a scale where its text reads.
constexpr double kLegibleScale = 0.6;

} // namespace

EditorFind::EditorFind(UiContext& context, MindMapCanvas& canvas, std::function<void()> returnFocus,
                       QObject* parent)
    : QObject(parent), m_context(context), m_canvas(canvas), m_returnFocus(std::move(returnFocus)) {
    // The bar is a child of the canvas so that it floats over it, and it stays hidden until
    // opened.
    m_bar = new FindBar(&canvas);
    m_bar->hide();
    m_glide = new ClockedAnimation(kGlideMs, QEasingCurve::OutCubic, this);
    canvas.installEventFilter(this);

    // Typing jumps to the first match. Toggling match case keeps the current match as long as it
    // still matches.
    connect(m_bar, &FindBar::queryChanged, this, [this] { search(true); });
    connect(m_bar, &FindBar::nextRequested, this, &EditorFind::next);
    connect(m_bar, &FindBar::previousRequested, this, &EditorFind::previous);
    connect(m_bar, &FindBar::closeRequested, this, &EditorFind::close);
    connect(m_bar, &FindBar::replaceRequested, this, &EditorFind::replaceCurrent);
    connect(m_bar, &FindBar::replaceAllRequested, this, &EditorFind::replaceAll);
    connect(m_bar, &FindBar::matchCaseChanged, this, [this] { search(false); });
    connect(&m_context.controller(), &ZarnMapController::changed, this, &EditorFind::onControllerChanged);
    connect(&m_context, &UiContext::languageChanged, this, &EditorFind::applyLook);
    connect(&m_context, &UiContext::schemeChanged, this, &EditorFind::applyLook);
    applyLook();
}

void EditorFind::applyLook() {
    m_bar->setLook(m_context.l10n(), m_context.scheme());
    placeBar();
}

bool EditorFind::isOpen() const {
    return m_bar->isVisible();
}

void EditorFind::open() {
    // Opening with no map does nothing. A later open while the bar is showing only refocuses the
    // field and keeps the current matches.
    if (!m_context.controller().selectedMap())
        return;
    if (!isOpen()) {
        m_bar->show();
        m_bar->raise();
        placeBar();
        search(false);
        Q_EMIT openChanged(true);
    }
    m_bar->focusField();
}

void EditorFind::openReplace() {
    if (!m_context.controller().selectedMap())
        return;
    // The replace row is shown before opening. The bar is placed again afterwards because that row
    // changes its height, even when the bar was already open.
    m_bar->setReplaceVisible(true);
    open();
    placeBar();
}

text_replace::Options EditorFind::replaceOptions() const {
    return {
        .matchCase = m_bar->matchCase(), .texts = m_bar->replaceInTexts(), .notes = m_bar->replaceInNotes()};
}

void EditorFind::replaceCurrent() {
    // Without a valid current match, this behaves like next.
    if (m_current < 0 || m_current >= m_matches.size()) {
        step(1);
        return;
    }
    const int replacedAt = m_current;
    const QString nodeId = m_matches[replacedAt];
    // The commit refreshes the matches (the node may have left them).
    m_context.controller().replaceInNode(nodeId, m_bar->query(), m_bar->replacement(), replaceOptions());
    // The controller's changed signal runs search before replaceInNode returns, so m_matches
    // already holds the refreshed list here.
    if (m_matches.isEmpty()) {
        m_current = -1;
        m_bar->setCount(-1, 0);
        return;
    }
    const int count = int(m_matches.size());
    // A node that still matches at the same index is stepped past: current 2 of 5 becomes 3. A
    // node that dropped out lets the next match slide into its index, so the index is kept. The
    // modulo wraps the end; if the last of five drops out, index 4 of the remaining 4 becomes 0.
    const bool stillMatches = m_matches.value(replacedAt) == nodeId;
    m_current = ((stillMatches ? replacedAt + 1 : replacedAt) % count + count) % count;
    goToMatch(m_matches[m_current]);
    m_bar->setCount(m_current, count);
}

int EditorFind::replaceAll() {
    // The matches refresh through the controller's change signal. Only the count is reported here.
    const int count =
        m_context.controller().replaceAll(m_bar->query(), m_bar->replacement(), replaceOptions());
    m_context.showMessage(m_context.l10n().writingReplacedCount(count));
    return count;
}

void EditorFind::close() {
    // Hiding the replace row means the next open shows the find row alone. Stopping the glide
    // leaves the view where it is.
    if (!m_bar->isHidden()) {
        m_bar->setReplaceVisible(false);
        m_bar->hide();
        m_glide->stop();
        Q_EMIT openChanged(false);
    }
    // Focus goes back to the editor even when the bar was already hidden.
    if (m_returnFocus)
        m_returnFocus();
}

void EditorFind::next() {
    step(1);
}

void EditorFind::previous() {
    step(-1);
}

void EditorFind::search(bool moveToFirst) {
    const std::optional<ZarnMap> map = m_context.controller().selectedMap();
    // The current match is remembered by node id, not by index. A rebuilt list keeps it wherever
    // that node still matches; otherwise the index becomes -1.
    const QString current = m_current >= 0 && m_current < m_matches.size() ? m_matches[m_current] : QString();
    m_matches.clear();
    if (map) {
        // The index is updated with the current map before each query.
        m_index.update(*map);
        m_matches = m_index.matches(m_bar->query());
        // The index ignores case; with "Match case" only exact-case matches stay.
        if (m_bar->matchCase()) {
            const text_replace::Options exact{.matchCase = true};
            // A node stays when its texts contain the query in exact case, or when its link does.
            // Ids the map no longer holds are dropped.
            m_matches.removeIf([&](const QString& id) {
                const ZarnNode* node = map->findNode(id);
                return !node || (!text_replace::nodeContains(*node, m_bar->query(), exact) &&
                                 !(node->link() &&
                                   !text_replace::findAll(*node->link(), m_bar->query(), true).isEmpty()));
            });
        }
    }
    // Only moveToFirst glides the view. A refresh leaves the view alone.
    if (moveToFirst) {
        m_current = m_matches.isEmpty() ? -1 : 0;
        if (m_current >= 0)
            goToMatch(m_matches[m_current]);
    } else {
        m_current = current.isEmpty() ? -1 : int(m_matches.indexOf(current));
    }
    m_bar->setCount(m_current, int(m_matches.size()));
}

void EditorFind::onControllerChanged() {
    // m_selecting skips the change caused by goToMatch's own reveal, so the list is not rebuilt in
    // the middle of a step. Losing the map closes the bar, and changes that only move the
    // selection keep the list.
    if (m_selecting || !isOpen())
        return;
    if (!m_context.controller().selectedMap()) {
        close();
        return;
    }
    if (!m_context.controller().lastChange().selectionOnly)
        search(false);
}

void EditorFind::step(int delta) {
    // Opening the bar runs a search, so a step on a closed bar can still find matches.
    if (!isOpen())
        open();
    if (m_matches.isEmpty())
        return;
    const int count = int(m_matches.size());
    // A match the user picked by hand is where the walk goes on from.
    if (const std::optional<QString>& selected = m_context.controller().selectedNodeId()) {
        if (m_current < 0 || m_matches[m_current] != *selected) {
            const int picked = int(m_matches.indexOf(*selected));
            if (picked >= 0)
                m_current = picked;
        }
    }
    // With no current match, forward starts at the first match and backward at the last. Otherwise
    // the sum wraps both ways; stepping back from 0 among 3 gives 2.
    if (m_current < 0)
        m_current = delta > 0 ? 0 : count - 1;
    else
        m_current = ((m_current + delta) % count + count) % count;
    goToMatch(m_matches[m_current]);
    m_bar->setCount(m_current, count);
}

void EditorFind::goToMatch(const QString& nodeId) {
    // The flag covers only the reveal, whose change onControllerChanged must ignore.
    m_selecting = true;
    // A match inside a folded branch opens the folds above it.
    m_context.controller().revealNode(nodeId);
    m_selecting = false;
    glideTo(nodeId);
}

void EditorFind::glideTo(const QString& nodeId) {
    const CanvasNodeItem* item = m_canvas.scene().item(nodeId);
    CanvasViewTransform* transform = m_canvas.viewTransform();
    // Nothing moves when the node has no item, there is no view transform, or the canvas has no
    // size.
    if (!item || !transform || m_canvas.width() <= 0 || m_canvas.height() <= 0)
        return;
    // This glide keeps the match clear of the bar; the canvas's own follow would fight it.
    m_canvas.stopFollowing();
    const QRectF node(item->targetPosition(), item->size());
    const CanvasViewMatrix view = m_canvas.viewMatrix();
    const QRectF onScreen = view.toTransform().mapRect(node);
    // The clear area begins below the bar while it is open and is inset by kViewMargin on every
    // side.
    const double top = isOpen() ? m_bar->geometry().bottom() : 0;
    const QRectF clear =
        QRectF(m_canvas.rect()).adjusted(kViewMargin, top + kViewMargin, -kViewMargin, -kViewMargin);
    const double current = CanvasGeometry::safeScale(view);
    // The scale is raised to kLegibleScale and never lowered: 0.4 glides to 0.6, while 1.5 stays
    // 1.5. A node that is already clear at an unchanged scale gets no glide.
    const double scale = std::max(current, kLegibleScale);
    if (clear.contains(onScreen) && scale == current)
        return;
    // The target view centres the node in the canvas at that scale. Connections from earlier
    // glides are dropped, so a single handler drives the view. The start view, target and viewport
    // are captured by value, so each frame interpolates between fixed ends.
    const CanvasViewMatrix target = CanvasGeometry::centredOn(m_canvas.size(), node.center(), scale);
    m_glide->stop();
    m_glide->disconnect(this);
    const QSizeF viewport = m_canvas.size();
    connect(m_glide, &ClockedAnimation::progressed, this, [this, view, target, viewport](double t) {
        // The transform is fetched on every frame, since the canvas may have none.
        if (CanvasViewTransform* glided = m_canvas.viewTransform())
            glided->setMatrix(CanvasGeometry::viewBetween(view, target, viewport, t));
    });
    m_glide->setClock(m_canvas.clock()); // the canvas's clock times every glide of its view
    m_glide->start();
}

void EditorFind::applyAnimationFrames() {
    m_glide->frame();
}

void EditorFind::placeBar() {
    // Right-aligned at the margin. A canvas 1000 wide gives a bar 460 wide at x 528, and one 300
    // wide gives 276 at x 12. Below 24 the width is 0.
    const int available = m_canvas.width() - 2 * kBarMargin;
    const int width = std::max(0, std::min(kBarMaxWidth, available));
    const int height = m_bar->sizeHint().height();
    m_bar->setGeometry(m_canvas.width() - kBarMargin - width, kBarMargin, width, height);
}

bool EditorFind::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_canvas && event->type() == QEvent::Resize)
        placeBar();
    // The event is never consumed, so the canvas still handles its own resize.
    return QObject::eventFilter(watched, event);
}
