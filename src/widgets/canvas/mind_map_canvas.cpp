/*
 * Draws and drives the interactive map view. It takes controller inputs, keeps a CanvasScene in
 * step and paints through a cached frame under a pan and zoom transform, which may be its own or
 * handed in. setInputs chooses between a flag-only refresh and a full rebuildScene. A rebuild
 * repaints only the dirty area, starts placement animation for moved nodes and repositions the
 * editor. Placement, follow, decoration and kinetic-pan steps run from timers or
 * applyAnimationFrames on one settable clock. Every view change passes through the transform's
 * changed signal, which updates the frame cache and repairs non-finite views after the current
 * event.
 */
#include "widgets/canvas/mind_map_canvas.h"

#include "l10n/app_localizations.h"
#include "utils/map_navigation.h"
#include "widgets/canvas/canvas_accessible.h"
#include "widgets/canvas/canvas_frame_cache.h"
#include "widgets/canvas/canvas_inline_editor.h"
#include "widgets/canvas/canvas_plain_text_editor.h"
#include "widgets/canvas/canvas_view_transform.h"
#include "widgets/canvas_menus/canvas_menu_actions.h"
#include "widgets/canvas_menus/touch_node_action_bar.h"
#include "widgets/motion/clocked_animation.h"

#include <QEasingCurve>
#include <QGuiApplication>
#include <QInputMethod>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>
#include <cmath>

namespace {

// Below this many screen pixels of node height, text and decorations are not legible: boxes only.
constexpr double kDetailMinHeight = 14;
constexpr int kGlideIntervalMs = 16;
// The selected node is kept this far inside the view, and glides there in this time.
constexpr double kFollowMargin = 48;
constexpr int kFollowMs = 220;

} // namespace

MindMapCanvas::MindMapCanvas(QWidget* parent)
    : QWidget(parent), m_scheme(ColorScheme::fromSeed(ColorScheme::appSeed(), false)),
      m_localTransform(new CanvasViewTransform(this)),
      m_placement(new ClockedAnimation(CanvasGeometry::placementAnimationMs, QEasingCurve::OutCubic, this)),
      m_follow(new ClockedAnimation(kFollowMs, QEasingCurve::OutCubic, this)), m_glideTimer(new QTimer(this)),
      m_decorationTimer(new QTimer(this)), m_frame(std::make_unique<CanvasFrameCache>()),
      m_sharpenTimer(new QTimer(this)) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Every paint fills its area itself, either with the cached image in Source mode or with the
    // background colour first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Touch pinches arrive as gestures; single touches still come through as mouse events.
    setAttribute(Qt::WA_AcceptTouchEvents);
    grabGesture(Qt::PinchGesture);
    // The default editor, which setInlineEditorFactory may replace.
    m_editorFactory = [](QWidget* parent) { return new CanvasPlainTextEditor(parent); };
    // Starts on the canvas's own transform, and setInputs may switch to an outside one.
    useTransform(m_localTransform);

    connect(m_placement, &ClockedAnimation::progressed, this, &MindMapCanvas::stepPlacement);
    // When placement ends, the glide table is emptied and the edges return to the nodes' places.
    connect(m_placement, &ClockedAnimation::finished, this, [this] {
        m_placementFrom.clear();
        repaintSceneArea(m_scene.setGlidingPositions({}));
    });
    connect(m_follow, &ClockedAnimation::progressed, this, [this](double t) {
        CanvasViewMatrix view = viewMatrix();
        // Blends the translation from start to target by the eased t, keeping the current scale.
        view.translation = m_followFrom + (m_followTo - m_followFrom) * t;
        setView(view);
    });

    m_decorationTimer->setInterval(kGlideIntervalMs);
    connect(m_decorationTimer, &QTimer::timeout, this, &MindMapCanvas::stepDecorations);

    m_sharpenTimer->setSingleShot(true);
    // Fires a little after the cache's motion gap, so a frame drawn roughly during motion is
    // redrawn sharp once the view rests.
    m_sharpenTimer->setInterval(int(CanvasFrameCache::motionGapMs) + 20);
    connect(m_sharpenTimer, &QTimer::timeout, this, [this] {
        if (m_frame->approximate())
            repaintAll();
    });

    m_glideTimer->setInterval(kGlideIntervalMs);
    connect(m_glideTimer, &QTimer::timeout, this, &MindMapCanvas::stepKineticPan);

    // Leaving the active state saves any inline edit and drops a pending link.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive) {
            commitEditing();
            cancelPendingLink();
        }
    });
    CanvasAccessible::install(); // the handles and nodes are described to assistive technology
    updateAccessibleTexts();
    m_menus = new CanvasMenuActions(this);
}

MindMapCanvas::~MindMapCanvas() {
    // An outside transform outlives us; stop listening to it.
    disconnect(m_transformConnection);
}

void MindMapCanvas::setColorScheme(const ColorScheme& scheme) {
    m_scheme = scheme;
    repaintAll();
    Q_EMIT contentChanged();
}

void MindMapCanvas::setLocalizations(const AppLocalizations* l10n) {
    m_l10n = l10n;
    updateAccessibleTexts();
    Q_EMIT contentChanged();
}

void MindMapCanvas::setInlineEditorFactory(std::function<CanvasInlineEditor*(QWidget*)> factory) {
    m_editorFactory = std::move(factory);
}

// --- Inputs ---------------------------------------------------------------------------------------

void MindMapCanvas::setInputs(const CanvasInputs& inputs, const ControllerChange* change) {
    // The old selection is kept so both the old and new items get their flags refreshed, and so a
    // selection change can be detected below.
    const std::optional<QString> previousSelection = m_inputs.selectedNodeId;
    const bool firstInputs = !m_hadInputs;
    const bool lookChanged = inputs.showCanvasGrid != m_inputs.showCanvasGrid ||
                             inputs.stageMode != m_inputs.stageMode ||
                             inputs.useSystemThemeInStage != m_inputs.useSystemThemeInStage;
    m_inputs = inputs;
    ++m_inputsGeneration;
    m_hadInputs = true;
    // A null controller falls back to the canvas's own transform.
    useTransform(inputs.transformationController ? inputs.transformationController.data() : m_localTransform);

    // The node being edited vanished (undo, another panel): end without saving.
    if (m_editingNodeId && !m_inputs.map.findNode(*m_editingNodeId))
        endEditing();

    // The ground, grid and edge colours follow these: the kept picture is drawn again.
    if (lookChanged)
        repaintAll();
    // A flag-only refresh needs a change marked selectionOnly and not everything. The first inputs
    // always rebuild.
    const bool selectionOnly = change && !change->everything && change->selectionOnly && !firstInputs;
    if (selectionOnly) {
        // Only the previously and newly selected items can have different selection flags.
        for (const std::optional<QString>& id : {previousSelection, m_inputs.selectedNodeId}) {
            if (id)
                refreshItemFlags(*id);
        }
    } else {
        rebuildScene();
    }

    // Touch selection shows the node actions.
    if (m_inputs.selectedNodeId && m_inputs.selectedNodeId != previousSelection && m_lastPointerKind &&
        *m_lastPointerKind != CanvasPointerKind::mouse && *m_lastPointerKind != CanvasPointerKind::trackpad &&
        !m_touchActionsVisible && !m_inputs.readOnly && !m_inputs.stageMode)
        setTouchActionsVisible(true);

    if (firstInputs) {
        // A request pending before the canvas existed is not carried out.
        m_lastMapId = m_inputs.map.id();
        m_lastResetViewSignal = m_inputs.resetViewSignal;
        m_lastEditRequestSignal = m_inputs.editRequestSignal;
        // The zero timer runs the fit after the current event is done.
        QTimer::singleShot(0, this, [this] { resetView(); });
    } else {
        // A different map or a bumped reset signal fits the view again, once per change.
        if (m_inputs.map.id() != m_lastMapId || m_inputs.resetViewSignal != m_lastResetViewSignal) {
            m_lastMapId = m_inputs.map.id();
            m_lastResetViewSignal = m_inputs.resetViewSignal;
            QTimer::singleShot(0, this, [this] { resetView(); });
        }
        if (m_inputs.editRequestSignal != m_lastEditRequestSignal) {
            m_lastEditRequestSignal = m_inputs.editRequestSignal;
            if (const std::optional<QString> id = m_inputs.editRequestNodeId) {
                // The id is copied into the lambda. When it fires, the canvas must be visible and
                // the node still in the map.
                QTimer::singleShot(0, this, [this, id = *id] {
                    if (isVisible() && m_inputs.map.findNode(id))
                        beginEditingNode(id);
                });
            }
        }
    }
    if (previousSelection != m_inputs.selectedNodeId || !selectionOnly)
        updateAccessibleTexts();
    // The view follows a selection made from the keyboard or a panel; under the pointer (a press,
    // a drag) the node is where the user is looking already.
    if (!firstInputs && m_inputs.selectedNodeId && m_inputs.selectedNodeId != previousSelection &&
        !m_inputs.readOnly && !m_inputs.stageMode && QGuiApplication::mouseButtons() == Qt::NoButton &&
        !m_activeDrag)
        followNode(*m_inputs.selectedNodeId);
    Q_EMIT contentChanged();
}

void MindMapCanvas::rebuildScene() {
    // Passes the live draft so the edited node keeps its typed size through the rebuild.
    std::optional<CanvasScene::Draft> draft;
    if (m_editingNodeId && m_editingDraftText)
        draft = CanvasScene::Draft{*m_editingNodeId, *m_editingDraftText};
    const CanvasScene::UpdateResult result = m_scene.update(m_inputs, draft);
    if (!result.originShift.isNull()) {
        // Keep the content where it was on screen when the scene grows.
        CanvasViewMatrix view = viewMatrix();
        // Example: a shift of (-40,0) at scale 2 moves content +40 in scene-view coordinates, so
        // the translation changes by (-80,0) to hold it still on screen.
        view.translation += result.originShift * CanvasGeometry::safeScale(view);
        viewTransform()->setMatrix(view);
    }
    // The node index is built once and shared by every item's flag computation.
    const CanvasGeometry::NodeIndex index = CanvasGeometry::indexNodes(m_inputs.map);
    for (CanvasNodeItem* item : m_scene.items())
        applyItemFlags(*item, index);
    // A hovered node that vanished loses its hover.
    if (m_hoveredNodeId && !m_scene.item(*m_hoveredNodeId))
        m_hoveredNodeId.reset();
    // Only what changed is drawn again: the old and new places of changed nodes and their edges.
    if (result.everything)
        repaintAll();
    else
        repaintSceneArea(result.dirty);
    // Moved items glide from their old drawn place toward their new targets.
    animatePlacement(result.changedIds);
    placeEditor();
}

void MindMapCanvas::repaintAll() {
    m_frame->invalidateAll();
    update();
}

void MindMapCanvas::repaintSceneArea(const QRectF& area) {
    if (area.isEmpty())
        return;
    m_frame->invalidateScene(area);
    // Maps the scene-view area to widget pixels through the view and widens it by 2 pixels on each
    // side.
    update(viewMatrix().toTransform().mapRect(area).toAlignedRect().adjusted(-2, -2, 2, 2));
}

void MindMapCanvas::applyItemFlags(CanvasNodeItem& item, const CanvasGeometry::NodeIndex& index) {
    CanvasNodeItem::Flags flags;
    const bool selected = m_inputs.selectedNodeId == item.id();
    // In stage mode the selection shows as a highlight instead of the selected look.
    flags.selected = selected && !m_inputs.stageMode;
    flags.highlighted = m_dropTargetNodeId == item.id() || (m_inputs.stageMode && selected);
    flags.editing = m_editingNodeId == item.id();
    flags.hovered = m_hoveredNodeId == item.id();
    flags.readOnly = m_inputs.readOnly;
    flags.stageMode = m_inputs.stageMode;
    flags.stageScaled = m_inputs.stageMode && m_inputs.stageFontScale > 1;
    flags.canAddChild = hosts(&MindMapCanvas::onAddChild);
    flags.hiddenCount = m_inputs.hiddenCounts.value(item.id());
    flags.addChildOnLeft = CanvasGeometry::addChildButtonShouldBeOnLeft(index, m_inputs.map.rootNodeId(),
                                                                        item.node(), m_scene.sizes());
    // Unchanged flags need no repaint and no decoration animation.
    if (flags == item.flags())
        return;
    // Repaints before and after setting, so both the old and the new paint bounds are covered if
    // the flags change them.
    repaintItem(item.id());
    setItemFlags(item, flags);
    repaintItem(item.id());
}

void MindMapCanvas::refreshItemFlags(const QString& id) {
    CanvasNodeItem* item = m_scene.item(id);
    if (!item)
        return;
    repaintItem(id);
    // Starts from the current flags and changes only selection, highlight, editing and hover. The
    // rest keep their values from the last rebuild.
    CanvasNodeItem::Flags flags = item->flags();
    const bool selected = m_inputs.selectedNodeId == id;
    flags.selected = selected && !m_inputs.stageMode;
    flags.highlighted = m_dropTargetNodeId == id || (m_inputs.stageMode && selected);
    flags.editing = m_editingNodeId == id;
    flags.hovered = m_hoveredNodeId == id;
    setItemFlags(*item, flags);
    repaintItem(id);
}

void MindMapCanvas::setItemFlags(CanvasNodeItem& item, const CanvasNodeItem::Flags& flags) {
    // false from setFlags means nothing changed, so no animation starts.
    if (!item.setFlags(flags))
        return;
    if (!isVisible()) {
        item.setDecorationProgress(1); // nothing to watch: no animation
        return;
    }
    // Records the start time, from which stepDecorations eases each item's progress.
    m_decorating.insert(item.id(), m_clock());
    if (!m_decorationTimer->isActive())
        m_decorationTimer->start();
}

void MindMapCanvas::stepKineticPan() {
    const qint64 now = m_clock();
    // The time since the last step in clock units. The timer stops once stepGlide reports the
    // glide is over.
    const double elapsed = double(now - m_glideFrameAt);
    m_glideFrameAt = now;
    if (!m_input.stepGlide(elapsed))
        m_glideTimer->stop();
}

void MindMapCanvas::stepDecorations() {
    const qint64 now = m_clock();
    const QEasingCurve curve(QEasingCurve::OutCubic);
    for (auto it = m_decorating.begin(); it != m_decorating.end();) {
        CanvasNodeItem* item = m_scene.item(it.key());
        // Example: half the animation time gives t = 0.5, which OutCubic maps to 0.875.
        const double t = std::min(1.0, double(now - it.value()) / CanvasGeometry::decorationAnimationMs);
        if (item) {
            item->setDecorationProgress(t >= 1 ? 1 : curve.valueForProgress(t));
            repaintItem(it.key());
        }
        // An entry ends when its item is gone or its progress has reached 1.
        if (!item || t >= 1)
            it = m_decorating.erase(it);
        else
            ++it;
    }
    if (m_decorating.isEmpty())
        m_decorationTimer->stop();
}

void MindMapCanvas::repaintItem(const QString& id) {
    if (const CanvasNodeItem* item = m_scene.item(id)) {
        m_frame->invalidateScene(item->paintBounds());
        update(
            viewMatrix().toTransform().mapRect(item->paintBounds()).toAlignedRect().adjusted(-2, -2, 2, 2));
    }
}

void MindMapCanvas::animatePlacement(const QSet<QString>& changedIds) {
    // Items that already moved keep animating from where they are drawn now.
    QHash<QString, QPointF> from;
    // Only entries still away from their target carry over, and they restart from where they are
    // drawn.
    for (auto it = m_placementFrom.cbegin(); it != m_placementFrom.cend(); ++it) {
        if (const CanvasNodeItem* item = m_scene.item(it.key());
            item && item->position() != item->targetPosition())
            from.insert(it.key(), item->position());
    }
    for (const QString& id : changedIds) {
        CanvasNodeItem* item = m_scene.item(id);
        if (!item || item->position() == item->targetPosition())
            continue;
        // A hidden canvas has nothing to watch, so the item jumps to its target.
        if (m_draggedBranch.contains(id) || !isVisible()) {
            item->setPosition(item->targetPosition()); // the dragged branch follows the pointer at once
            from.remove(id);
            continue;
        }
        from.insert(id, item->position());
    }
    // Restarting gives every moving item a fresh, full-length animation from its current place.
    m_placement->stop();
    m_placementFrom = from;
    // Nothing moves, so the edges go back to the nodes' places.
    if (m_placementFrom.isEmpty()) {
        repaintSceneArea(m_scene.setGlidingPositions({}));
        return;
    }
    stepPlacement(0); // the edges start from where the nodes are drawn
    m_placement->start();
}

void MindMapCanvas::stepPlacement(double t) {
    QRectF dirty;
    QHash<QString, QPointF> gliding;
    gliding.reserve(m_placementFrom.size());
    for (auto it = m_placementFrom.cbegin(); it != m_placementFrom.cend(); ++it) {
        CanvasNodeItem* item = m_scene.item(it.key());
        if (!item)
            continue;
        dirty |= item->paintBounds();
        // Moves linearly in the eased t from the recorded start to the target. Example: a start of
        // (0,0), a target of (100,40) and t = 0.5 give (50,20).
        item->setPosition(it.value() + (item->targetPosition() - it.value()) * t);
        dirty |= item->paintBounds();
        // Items at their target leave the gliding table, so their edges use the real place.
        if (item->position() != item->targetPosition())
            gliding.insert(it.key(), item->position());
    }
    dirty |= m_scene.setGlidingPositions(gliding);
    repaintSceneArea(dirty);
    placeEditor();
}

// --- View -----------------------------------------------------------------------------------------

CanvasViewTransform* MindMapCanvas::viewTransform() const {
    // Falls back to the canvas's own transform when none is set.
    return m_transform ? m_transform.data() : m_localTransform;
}

CanvasViewMatrix MindMapCanvas::viewMatrix() const {
    return viewTransform()->matrix();
}

void MindMapCanvas::useTransform(CanvasViewTransform* transform) {
    // The same transform keeps its existing connection.
    if (m_transform == transform)
        return;
    disconnect(m_transformConnection);
    m_transform = transform;
    m_transformConnection =
        connect(transform, &CanvasViewTransform::changed, this, &MindMapCanvas::onViewTransformChanged);
    // Applies the new transform's view at once.
    onViewTransformChanged();
}

void MindMapCanvas::onViewTransformChanged() {
    if (!viewMatrix().isFinite()) {
        // Never draw with a broken view; put it right once the current event is done.
        QTimer::singleShot(0, this, [this] {
            // Checked again when the timer fires, since the matrix may have been set right in
            // between.
            if (!viewMatrix().isFinite())
                resetView();
        });
    }
    placeEditor();
    // The cache learns that the view moved, and paintEvent decides whether to reuse or redraw.
    m_frame->viewMoved();
    // Restarting the active timer postpones sharpening while motion goes on.
    if (m_sharpenTimer->isActive())
        m_sharpenTimer->start(); // still moving: sharpen once it rests
    update();
    Q_EMIT viewChanged();
}

void MindMapCanvas::setView(const CanvasViewMatrix& view) {
    viewTransform()->setMatrix(view);
}

double MindMapCanvas::minScale() const {
    return m_inputs.stageMode ? CanvasGeometry::stageMinScale : CanvasGeometry::editorMinScale;
}

double MindMapCanvas::maxScale() const {
    return m_inputs.stageMode ? CanvasGeometry::stageMaxScale : CanvasGeometry::editorMaxScale;
}

QPointF MindMapCanvas::scenePositionFromViewport(QPointF viewportPoint) const {
    // The inverse view gives a scene-view point, and adding the origin gives absolute scene
    // coordinates.
    return viewMatrix().inverted(viewportPoint) + m_scene.origin();
}

QPointF MindMapCanvas::scenePositionFromGlobal(QPoint global) const {
    return scenePositionFromViewport(QPointF(mapFromGlobal(global)));
}

QPointF MindMapCanvas::viewportPositionOfScene(QPointF scenePoint) const {
    return viewMatrix().map(scenePoint - m_scene.origin());
}

QRectF MindMapCanvas::nodeRectInViewport(const QString& id) const {
    const CanvasNodeItem* item = m_scene.item(id);
    return item ? viewMatrix().toTransform().mapRect(item->bodyRect()) : QRectF();
}

QPointF MindMapCanvas::adjustedDelta(QPointF delta) const {
    const double scale = viewMatrix().scale;
    // Screen deltas are divided by the scale, using 1 for a zero or non-finite scale. Example: 40
    // px at scale 2 becomes 20 scene units.
    return delta / (scale == 0 || !std::isfinite(scale) ? 1.0 : scale);
}

void MindMapCanvas::resetView() {
    m_follow->stop();
    m_input.stopGlide();
    m_glideTimer->stop();
    // With no size yet, the default view is set and m_viewResetOnce stays false, so a later resize
    // or show fits again.
    if (width() <= 0 || height() <= 0) {
        setView({});
        return;
    }
    m_viewResetOnce = true;
    // The fitted view is remembered so a resize can fit again while the view still equals it.
    m_fittedView = CanvasGeometry::resetView(size(), m_scene.contentBounds(true));
    setView(*m_fittedView);
}

double MindMapCanvas::keyboardInset() const {
    if (m_keyboardInsetOverride)
        return *m_keyboardInsetOverride;
    const QInputMethod* im = QGuiApplication::inputMethod();
    // An explicit override wins. Otherwise the height of the visible on-screen keyboard is used,
    // or 0.
    return im && im->isVisible() ? im->keyboardRectangle().height() : 0;
}

void MindMapCanvas::centerNodeInViewport(const QString& id) {
    const CanvasNodeItem* item = m_scene.item(id);
    if (!item || width() <= 0 || height() <= 0)
        return;
    // Uses the target rather than the drawn position, so a gliding node is centred where it will
    // rest.
    const QPointF centre = item->targetPosition() + QPointF(item->size().width(), item->size().height()) / 2;
    setView(CanvasGeometry::centredOn(size(), centre, safeCurrentScale(), keyboardInset()));
}

bool MindMapCanvas::contentIntersectsViewport() const {
    // An empty map counts as visible, so no reset follows a zoom on it.
    if (m_scene.items().isEmpty())
        return true;
    return CanvasGeometry::contentIntersectsViewport(viewMatrix(), size(), m_scene.contentBounds(false));
}

void MindMapCanvas::viewGestureStarted() {
    m_follow->stop(); // the user's own pan or zoom wins
    m_interactionStartScale = safeCurrentScale();
    m_zoomedDuringInteraction = false;
}

void MindMapCanvas::viewGestureUpdated() {
    if (!viewMatrix().isFinite()) {
        resetView();
        return;
    }
    if (m_interactionStartScale && !m_zoomedDuringInteraction &&
        std::abs(safeCurrentScale() - *m_interactionStartScale) > CanvasGeometry::zoomThreshold)
        m_zoomedDuringInteraction = true;
}

void MindMapCanvas::viewGestureEnded() {
    const bool zoomed = m_zoomedDuringInteraction;
    m_interactionStartScale.reset();
    m_zoomedDuringInteraction = false;
    // A non-finite view is always reset. Otherwise a reset happens only after a zoom that left the
    // content out of view.
    if (!viewMatrix().isFinite())
        resetView();
    else if (zoomed && !contentIntersectsViewport())
        resetView();
}

// --- Painting -------------------------------------------------------------------------------------

QColor MindMapCanvas::edgeColor() const {
    const auto valid = [](const QColor& c, const QColor& fallback) { return c.isValid() ? c : fallback; };
    if (m_inputs.stageMode) {
        // Stage edges are white unless the system theme is used with a light scheme.
        if (!m_inputs.useSystemThemeInStage || m_scheme.dark)
            return Qt::white;
        return valid(m_scheme.onSurfaceVariant, m_scheme.onSurface);
    }
    return valid(m_scheme.outlineVariant, m_scheme.onBackground);
}

QColor MindMapCanvas::backgroundColor() const {
    // A stage without the system theme uses a fixed dark ground.
    if (m_inputs.stageMode && !m_inputs.useSystemThemeInStage)
        return QColor(0x0F, 0x14, 0x18);
    return m_scheme.surfaceContainerLowest.isValid() ? m_scheme.surfaceContainerLowest : m_scheme.surface;
}

void MindMapCanvas::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const CanvasViewMatrix view = viewMatrix();
    // The comparison !(scale > 0) also catches NaN.
    if (!view.isFinite() || !(view.scale > 0)) {
        painter.fillRect(event->rect(), backgroundColor());
        return;
    }
    // Drawn through the kept picture at the target's pixel density, so a pan moves pixels instead of
    // drawing every node again.
    const QTransform device = painter.deviceTransform();
    const qreal ratio = device.m11();
    // The cache is used only when the device transform is a uniform scale. Any other transform
    // draws the content directly.
    const bool scaleOnly = device.type() <= QTransform::TxScale && device.m11() == device.m22() && ratio > 0;
    const auto draw = [this](QPainter& p, const QRect& area, const CanvasViewMatrix& v) {
        paintContent(p, area, v);
    };
    // When prepare fails, the content is drawn straight into the event area.
    if (!scaleOnly || !m_frame->prepare(size(), ratio, view, m_scene.origin(), draw)) {
        paintContent(painter, event->rect(), view);
        return;
    }
    const QRect target = event->rect();
    // Source mode copies the cached pixels instead of blending them over what is beneath.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // The source is in device pixels. Example: the event rect (10,10,100,50) at ratio 2 reads
    // (20,20,200,100).
    painter.drawImage(QRectF(target), m_frame->image(),
                      QRectF(QPointF(target.topLeft()) * ratio, QSizeF(target.size()) * ratio));
    // A frame drawn approximately schedules a sharp redraw.
    if (m_frame->approximate() && !m_sharpenTimer->isActive())
        m_sharpenTimer->start();
}

void MindMapCanvas::paintContent(QPainter& painter, const QRect& area, const CanvasViewMatrix& view) {
    painter.fillRect(area, backgroundColor());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(view.toTransform());
    // The exposed area in scene-view coordinates limits which grid lines, edges and nodes are
    // drawn.
    const QRectF exposed = view.toTransform().inverted().mapRect(QRectF(area));
    // The scene box starts at (0,0), because scene-view coordinates are relative to the origin.
    const QRectF box(QPointF(0, 0), m_scene.sceneRect().size());

    if (m_inputs.showCanvasGrid && !m_inputs.stageMode) {
        const QColor grid =
            m_scheme.outlineVariant.isValid() ? m_scheme.outlineVariant : m_scheme.onBackground;
        CanvasEdgeLayer::paintGrid(painter, box.size(), exposed.intersected(box), m_scene.origin(), grid);
    }
    m_scene.edges().paint(painter, exposed, edgeColor(), view.scale);

    const NodeTextStyle& style = m_scene.textStyle();
    // Example: at scale 0.5 the threshold is 28 scene units, so a node 24 units high is drawn as a
    // box only.
    const double detailHeight = kDetailMinHeight / view.scale;
    for (const CanvasNodeItem* item : m_scene.items()) {
        if (!item->paintBounds().intersects(exposed))
            continue;
        item->paint(painter, m_scheme, style, item->size().height() >= detailHeight);
        ++m_nodePaintCount;
    }
    painter.restore();
}

void MindMapCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The first real size: fit the map if no fit happened yet.
    if (!m_viewResetOnce && width() > 0 && height() > 0 && m_hadInputs)
        resetView();
    else if (m_fittedView && viewMatrix() == *m_fittedView && width() > 0 && height() > 0)
        resetView();
    // The editor follows the node's new place in the viewport after the resize and any refit.
    placeEditor();
}

void MindMapCanvas::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_viewResetOnce)
        QTimer::singleShot(0, this, [this] {
            // Checked again when the timer fires, since a resize in between may already have
            // fitted the map.
            if (!m_viewResetOnce)
                resetView();
        });
}

void MindMapCanvas::setTouchActionsVisible(bool visible) {
    if (m_touchActionsVisible == visible)
        return;
    m_touchActionsVisible = visible;
    Q_EMIT touchActionsVisibleChanged(visible);
}

void MindMapCanvas::zoomAboutSelection(double factor) {
    // The comparison !(factor > 0) also rejects NaN and zero.
    if (!(factor > 0) || width() <= 0 || height() <= 0)
        return;
    // The point held still while zooming is the viewport centre, or the centre of the selected
    // node's target box when it has an item.
    QPointF about(width() / 2.0, height() / 2.0);
    if (m_inputs.selectedNodeId) {
        if (const CanvasNodeItem* item = m_scene.item(*m_inputs.selectedNodeId))
            about = viewMatrix().map(QRectF(item->targetPosition(), item->size()).center());
    }
    m_follow->stop();
    setView(CanvasGeometry::zoomedAbout(viewMatrix(), about, factor, minScale(), maxScale()));
}

void MindMapCanvas::zoomToActualSize() {
    if (width() <= 0 || height() <= 0)
        return;
    const CanvasNodeItem* item = m_inputs.selectedNodeId ? m_scene.item(*m_inputs.selectedNodeId) : nullptr;
    if (!item)
        item = m_scene.item(m_inputs.map.rootNodeId());
    m_follow->stop();
    m_input.stopGlide();
    m_glideTimer->stop();
    if (!item) {
        // With no node at all, zooms about the centre to scale 1. Example: at scale 0.5 the factor
        // is 2, and the limits of 1 pin the result.
        setView(CanvasGeometry::zoomedAbout(viewMatrix(), QPointF(width(), height()) / 2,
                                            1 / safeCurrentScale(), 1, 1));
        return;
    }
    const QPointF centre = item->targetPosition() + QPointF(item->size().width(), item->size().height()) / 2;
    setView(CanvasGeometry::centredOn(size(), centre, 1, keyboardInset()));
}

void MindMapCanvas::setClock(MonotonicClock clock) {
    m_clock = clock;
    m_menus->touchBar()->setClock(clock);
    m_placement->setClock(clock);
    // Copied to the other users first, then moved into the last one.
    m_follow->setClock(std::move(clock));
}

bool MindMapCanvas::frameIsSharp() const {
    return !m_frame->approximate();
}

// Advances each running animation by one step on demand instead of waiting for its timer.
void MindMapCanvas::applyAnimationFrames() {
    m_placement->frame();
    m_follow->frame();
    m_menus->touchBar()->applyAnimationFrames();
    if (m_glideTimer->isActive())
        stepKineticPan();
    if (m_decorationTimer->isActive())
        stepDecorations();
}

void MindMapCanvas::stopFollowing() {
    m_follow->stop();
}

void MindMapCanvas::followNode(const QString& id) {
    const CanvasNodeItem* item = m_scene.item(id);
    // Does nothing before the first fit, so following cannot disturb the initial view.
    if (!item || width() <= 0 || height() <= 0 || !m_viewResetOnce)
        return;
    const QRectF target = viewMatrix().toTransform().mapRect(QRectF(item->targetPosition(), item->size()));
    // No shift is returned when the box already lies within the margin.
    const std::optional<QPointF> shift = map_navigation::followShift(target, size(), kFollowMargin);
    if (!shift)
        return;
    m_input.stopGlide();
    m_glideTimer->stop();
    m_follow->stop();
    m_followFrom = viewMatrix().translation;
    // The follow animation moves the translation from here to the shifted value over kFollowMs.
    m_followTo = m_followFrom + *shift;
    m_follow->start();
}

QString MindMapCanvas::foldMarkName(const QString& id) const {
    const int hidden = m_inputs.hiddenCounts.value(id);
    if (hidden <= 0)
        return {};
    if (m_l10n)
        return m_l10n->canvasFoldMarkName(hidden);
    // Without localizations, an English fallback picks the singular or plural form.
    return hidden == 1 ? QStringLiteral("1 hidden node, unfold")
                       : QStringLiteral("%1 hidden nodes, unfold").arg(hidden);
}

void MindMapCanvas::updateAccessibleTexts() {
    setAccessibleName(m_l10n ? m_l10n->canvasAccessibleName() : QStringLiteral("Map canvas"));
    QString description;
    const ZarnNode* selected =
        m_inputs.selectedNodeId ? m_inputs.map.findNode(*m_inputs.selectedNodeId) : nullptr;
    if (selected) {
        // Whitespace runs are collapsed to single spaces and the text is capped at 200 characters.
        const QString text = selected->text().simplified().left(200);
        description = m_l10n ? m_l10n->canvasSelectedNodeDescription(text)
                             : QStringLiteral("Selected node: %1").arg(text);
        // A folded selection says so: its mark is the way back to the branch.
        if (const QString fold = foldMarkName(*m_inputs.selectedNodeId); !fold.isEmpty())
            description += QStringLiteral(" (") + fold + u')';
    } else {
        description = m_l10n ? m_l10n->canvasNoSelectionDescription() : QStringLiteral("No node selected");
    }
    setAccessibleDescription(description);
    CanvasAccessible::selectionChanged(this);
}
