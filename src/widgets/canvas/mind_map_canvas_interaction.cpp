// Pointer input, taps, dragging, resizing, link mode and the inline-editing cycle of the canvas.
#include "widgets/canvas/mind_map_canvas.h"

#include "l10n/app_localizations.h"
#include "widgets/canvas/canvas_frame_cache.h"
#include "widgets/canvas/canvas_inline_editor.h"
#include "widgets/canvas/canvas_view_transform.h"

#include <QApplication>
#include <QGestureEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <cmath>

namespace {

// Counts touch, stylus and the stylus's eraser end as touch-like; an empty optional (no pointer
// seen yet), mouse and trackpad do not, so only touch-like pointers bring up the touch action bar.
bool isTouchLike(std::optional<CanvasPointerKind> kind) {
    return kind && (*kind == CanvasPointerKind::touch || *kind == CanvasPointerKind::stylus ||
                    *kind == CanvasPointerKind::invertedStylus);
}

// Maps the device behind the event to a pointer kind. A missing device and any unlisted type fall
// back to mouse, and a stylus or airbrush whose pointer is the eraser end becomes invertedStylus.
CanvasPointerKind kindOf(const QPointerEvent* event) {
    const QPointingDevice* device = event->pointingDevice();
    if (!device)
        return CanvasPointerKind::mouse;
    switch (device->type()) {
    case QInputDevice::DeviceType::TouchScreen:
        return CanvasPointerKind::touch;
    case QInputDevice::DeviceType::Stylus:
    case QInputDevice::DeviceType::Airbrush:
        return device->pointerType() == QPointingDevice::PointerType::Eraser
                   ? CanvasPointerKind::invertedStylus
                   : CanvasPointerKind::stylus;
    case QInputDevice::DeviceType::TouchPad:
        return CanvasPointerKind::trackpad;
    default:
        return CanvasPointerKind::mouse;
    }
}

// Compares ranges pairwise by position, so the same ranges in another order count as different.
// Only start, end, font size, bold, italic and underline are compared.
bool stylesDiffer(const QList<ZarnTextStyleRange>& a, const QList<ZarnTextStyleRange>& b) {
    if (a.size() != b.size())
        return true;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].start() != b[i].start() || a[i].end() != b[i].end() || a[i].fontSize() != b[i].fontSize() ||
            a[i].bold() != b[i].bold() || a[i].italic() != b[i].italic() ||
            a[i].underline() != b[i].underline())
            return true;
    }
    return false;
}

} // namespace

// --- Events ---------------------------------------------------------------------------------------

CanvasPointerInput MindMapCanvas::pointerInput(QMouseEvent* event, CanvasPointerInput::Type type) const {
    // Packs the event into the input handler's record, in widget coordinates and global
    // coordinates, with the timestamp widened to qint64.
    return {type,
            kindOf(event),
            event->button(),
            event->position(),
            event->globalPosition(),
            qint64(event->timestamp())};
}

void MindMapCanvas::mousePressEvent(QMouseEvent* event) {
    // Takes focus so keys reach the canvas, and stops any kinetic glide so a press halts a
    // coasting pan before the handler sees it.
    setFocus(Qt::MouseFocusReason);
    m_glideTimer->stop();
    m_input.pointer(pointerInput(event, CanvasPointerInput::Type::press));
    event->accept();
}

void MindMapCanvas::mouseMoveEvent(QMouseEvent* event) {
    // With no button held the motion is only hover, and the cursor shows the diagonal resize shape
    // over a resize handle. Otherwise it is a step of a drag or pan.
    if (event->buttons() == Qt::NoButton) {
        m_input.hover(event->position());
        const bool onHandle = hitAt(event->position()).part == CanvasHit::Part::resizeHandle;
        setCursor(onHandle ? Qt::SizeFDiagCursor : Qt::ArrowCursor);
    } else
        m_input.pointer(pointerInput(event, CanvasPointerInput::Type::move));
    event->accept();
}

void MindMapCanvas::mouseReleaseEvent(QMouseEvent* event) {
    m_input.pointer(pointerInput(event, CanvasPointerInput::Type::release));
    // A release with a non-null fling velocity starts the kinetic pan. The frame time is stamped
    // now so the first step measures its elapsed time from the release.
    if (!m_input.glideVelocity().isNull()) {
        m_glideFrameAt = m_clock();
        m_glideTimer->start();
    }
    // Hover was not tracked during the drag, so it is refreshed at the release point.
    m_input.hover(event->position());
    event->accept();
}

void MindMapCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    m_input.pointer(pointerInput(event, CanvasPointerInput::Type::doubleClick));
    event->accept();
}

void MindMapCanvas::wheelEvent(QWheelEvent* event) {
    // A wheel turn also stops a coasting glide before it scrolls or zooms.
    m_glideTimer->stop();
    m_input.wheel(
        {event->position(), event->angleDelta(), event->pixelDelta(), event->modifiers(), event->phase()});
    event->accept();
}

void MindMapCanvas::leaveEvent(QEvent* event) {
    m_input.leave();
    QWidget::leaveEvent(event);
}

bool MindMapCanvas::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::Hide:
        m_frame->release(); // a hidden canvas keeps no picture
        break;
    case QEvent::NativeGesture: {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        const QPointF at = gesture->position();
        // Trackpad pinches arrive as native gestures. Begin and end carry a factor of 1, and an
        // update turns the incremental value into a factor: 0.05 becomes 1.05.
        switch (gesture->gestureType()) {
        case Qt::BeginNativeGesture:
            m_input.zoom({CanvasZoomInput::Phase::begin, at, 1});
            return true;
        case Qt::ZoomNativeGesture:
            m_input.zoom({CanvasZoomInput::Phase::update, at, 1 + gesture->value()});
            return true;
        case Qt::EndNativeGesture:
            m_input.zoom({CanvasZoomInput::Phase::end, at, 1});
            return true;
        default:
            // Other native gesture types fall through to QWidget::event.
            break;
        }
        break;
    }
    case QEvent::Gesture: {
        auto* gestures = static_cast<QGestureEvent*>(event);
        // The pinch centre is global, so it is mapped into widget coordinates. Any state other
        // than started or updated (finished or cancelled) ends the zoom.
        if (auto* pinch = static_cast<QPinchGesture*>(gestures->gesture(Qt::PinchGesture))) {
            const QPointF at = mapFromGlobal(pinch->centerPoint());
            if (pinch->state() == Qt::GestureStarted)
                m_input.zoom({CanvasZoomInput::Phase::begin, at, 1});
            else if (pinch->state() == Qt::GestureUpdated)
                m_input.zoom({CanvasZoomInput::Phase::update, at, pinch->scaleFactor()});
            else
                m_input.zoom({CanvasZoomInput::Phase::end, at, 1});
            gestures->accept(pinch);
            return true;
        }
        break;
    }
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        const CanvasHit hit = hitAt(help->pos());
        QString tip;
        // The parts are checked in hit order. A plain body hit gives a tip only when the point
        // lies on the link mark, and an empty tip hides whatever tip is showing. Returning true
        // keeps QWidget from showing its own tooltip.
        if (hit.part == CanvasHit::Part::addChildButton)
            tip = m_l10n ? m_l10n->addChild() : QStringLiteral("Add child");
        else if (hit.part == CanvasHit::Part::resizeHandle)
            tip = m_l10n ? m_l10n->canvasResizeNode() : QStringLiteral("Resize node");
        else if (hit.part == CanvasHit::Part::notesBadge)
            tip = m_l10n ? m_l10n->canvasNotes() : QStringLiteral("Notes");
        else if (hit.part == CanvasHit::Part::foldMark)
            tip = foldMarkName(hit.nodeId);
        else if (hit.part == CanvasHit::Part::body)
            tip = linkMarkTip(hit.nodeId, help->pos());
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        return true;
    }
    default:
        break;
    }
    return QWidget::event(event);
}

// --- Hit testing and taps -------------------------------------------------------------------------

QString MindMapCanvas::linkMarkTip(const QString& nodeId, QPointF viewportPoint) const {
    const CanvasNodeItem* item = m_scene.item(nodeId);
    // The viewport point is taken back into scene coordinates by the inverted view matrix before
    // it is tested against the mark. A node without a link value gives an empty address in the
    // tip.
    if (!item || !item->showsLinkMark() ||
        !item->linkMarkRect().contains(viewMatrix().inverted(viewportPoint)))
        return {};
    const QString link = item->node().link().value_or(QString()).trimmed();
    return m_l10n ? m_l10n->canvasLinkMarkTip(link) : QStringLiteral("Link: %1").arg(link);
}

CanvasHit MindMapCanvas::hitAt(QPointF viewportPoint) const {
    const QPointF p = viewMatrix().inverted(viewportPoint);
    const QList<CanvasNodeItem*>& items = m_scene.items();
    // Walks the items from last to first, so a later item wins where items overlap. The add-child
    // button, resize handle and fold mark are tested before the body rectangle, so they hit even
    // where they stick out of the body.
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        const CanvasNodeItem& item = *items[i];
        if (item.showsAddChildButton()) {
            const QRectF button = item.addChildButtonRect();
            const QPointF d = p - button.center();
            // The add-child button is round: a hit needs the squared distance from its centre to
            // be at most (width/2)². With a width of 20 the radius is 10, so an offset of (6, 8)
            // hits, since 36 + 64 = 100.
            if (d.x() * d.x() + d.y() * d.y() <= button.width() * button.width() / 4)
                return {CanvasHit::Part::addChildButton, item.id()};
        }
        if (item.showsResizeHandle() && item.resizeHandleRect().contains(p))
            return {CanvasHit::Part::resizeHandle, item.id()};
        if (item.showsFoldMark() && item.foldMarkRect().contains(p))
            return {CanvasHit::Part::foldMark, item.id()};
        if (!item.viewRect().contains(p))
            continue;
        // While the node is being edited the notes badge gives no hit, so the tap counts as a body
        // hit.
        if (!item.flags().editing && item.hasNotes() && item.notesBadgeRect().contains(p))
            return {CanvasHit::Part::notesBadge, item.id()};
        return {CanvasHit::Part::body, item.id()};
    }
    return {};
}

void MindMapCanvas::pointerDown(CanvasPointerKind kind, QPointF viewportPoint) {
    // The kind is kept for later taps, which use it to decide on the touch action bar.
    m_lastPointerKind = kind;
    const bool editable = !m_inputs.readOnly && !m_inputs.stageMode;
    // In an editable map a touch-like press on a node selects it at once and shows the action bar,
    // without waiting for the tap to complete.
    if (isTouchLike(kind) && editable) {
        const std::optional<QString> node =
            CanvasGeometry::nodeAt(m_scene.nodes(), m_scene.sizes(), m_scene.displayPositionsOrNull(),
                                   scenePositionFromViewport(viewportPoint));
        if (node) {
            Q_EMIT onNodeSelected(*node);
            setTouchActionsVisible(true);
            return;
        }
    }
    // Any other press shows the bar only for a touch-like pointer with a selection in an editable
    // map, so a mouse press hides it.
    setTouchActionsVisible(isTouchLike(kind) && m_inputs.selectedNodeId.has_value() && editable);
}

void MindMapCanvas::emptyCanvasTap() {
    // The draft is committed before the host hears of the tap, and link mode ends.
    commitEditing();
    cancelPendingLink();
    hideTouchNodeActions();
    Q_EMIT onCanvasTap();
}

void MindMapCanvas::handleNodeTap(const QString& nodeId) {
    // Link mode completes only on a node other than the source; tapping the source again just
    // selects it and leaves the mode on. Mode and source are copied first because cancelling
    // resets them, and the cancel comes before the completion so listeners see link mode over
    // before any link operation is sent.
    if (m_pendingLinkMode && m_pendingLinkSourceId && *m_pendingLinkSourceId != nodeId) {
        const PendingLinkMode mode = *m_pendingLinkMode;
        const QString source = *m_pendingLinkSourceId;
        cancelPendingLink();
        completePendingLink(mode, source, nodeId);
    }
    Q_EMIT onNodeSelected(nodeId);
    if (isTouchLike(m_lastPointerKind))
        setTouchActionsVisible(true);
}

void MindMapCanvas::nodeSecondaryTap(const QString& id, QPointF globalPoint) {
    hideTouchNodeActions();
    // The global point is rounded to whole pixels for the menu.
    Q_EMIT nodeSecondaryTapped(id, globalPoint.toPoint());
}

void MindMapCanvas::canvasSecondaryTap(QPointF viewportPoint, QPointF globalPoint) {
    const QPointF scenePoint = scenePositionFromViewport(viewportPoint);
    // The canvas menu opens only where the geometry reports no node under the scene point.
    if (CanvasGeometry::isEmptyCanvasPosition(m_scene.nodes(), m_scene.sizes(), scenePoint))
        Q_EMIT canvasSecondaryTapped(scenePoint, globalPoint.toPoint());
}

void MindMapCanvas::foldMarkTap(const QString& id) {
    // Commits the draft first so it is saved before the branch folds. The fold itself needs a
    // listener and a map that is not read-only.
    commitEditing();
    if (hosts(&MindMapCanvas::toggleCollapsed) && !m_inputs.readOnly)
        Q_EMIT toggleCollapsed(id);
}

void MindMapCanvas::addChildPress(const QString& id) {
    Q_EMIT onAddChild(id);
}

void MindMapCanvas::hoverNode(const std::optional<QString>& id) {
    // Only the item that lost hover and the item that gained it get their flags refreshed.
    if (m_hoveredNodeId == id)
        return;
    const std::optional<QString> previous = m_hoveredNodeId;
    m_hoveredNodeId = id;
    if (previous)
        refreshItemFlags(*previous);
    if (id)
        refreshItemFlags(*id);
}

// --- Link mode ------------------------------------------------------------------------------------

void MindMapCanvas::startPendingLink(PendingLinkMode mode, const QString& sourceId) {
    // Link mode is refused in read-only and stage mode. Starting it again replaces the mode and
    // source.
    if (m_inputs.readOnly || m_inputs.stageMode)
        return;
    m_pendingLinkMode = mode;
    m_pendingLinkSourceId = sourceId;
    Q_EMIT pendingLinkChanged();
}

void MindMapCanvas::cancelPendingLink() {
    // Emits only when something was pending, so repeated cancels stay silent.
    if (!m_pendingLinkMode && !m_pendingLinkSourceId)
        return;
    m_pendingLinkMode.reset();
    m_pendingLinkSourceId.reset();
    Q_EMIT pendingLinkChanged();
}

void MindMapCanvas::completePendingLink(PendingLinkMode mode, const QString& sourceId,
                                        const QString& targetId) {
    // In hierarchy mode the tapped target becomes the child of the source, hence the argument
    // order (targetId, sourceId).
    if (mode == PendingLinkMode::hierarchy) {
        if (hosts(&MindMapCanvas::linkNodeToParent) && canLinkNodeToParent(targetId, sourceId))
            Q_EMIT linkNodeToParent(targetId, sourceId);
        return;
    }
    // A reference arrow needs a listener, two distinct nodes present in the map, and no existing
    // reference edge in the same direction. The reverse direction is still allowed.
    if (!hosts(&MindMapCanvas::addReferenceEdge) || sourceId == targetId ||
        !m_inputs.map.findNode(sourceId) || !m_inputs.map.findNode(targetId))
        return;
    for (const ZarnEdge& edge : m_inputs.map.edges()) {
        if (edge.isReference() && edge.fromNodeId() == sourceId && edge.toNodeId() == targetId)
            return;
    }
    Q_EMIT addReferenceEdge(sourceId, targetId);
}

bool MindMapCanvas::canLinkNodeToParent(const QString& childId, const QString& parentId) const {
    return CanvasGeometry::canLinkNodeToParent(m_inputs.map, childId, parentId);
}

// --- Dragging and resizing ------------------------------------------------------------------------

std::optional<QString> MindMapCanvas::activeDragNodeId() const {
    return m_activeDrag ? std::optional<QString>(m_activeDrag->nodeId) : std::nullopt;
}

void MindMapCanvas::moveStart(const QString& id, QPointF globalPoint) {
    // Does nothing unless the host moves nodes, and the global point is converted into scene
    // coordinates.
    if (!hosts(&MindMapCanvas::moveNode))
        return;
    startMovingNode(id, scenePositionFromGlobal(globalPoint.toPoint()));
}

void MindMapCanvas::startMovingNode(const QString& id, QPointF p) {
    // The grab offset is the pointer minus the node's stored position, so the node keeps its place
    // under the pointer. A node at (100, 50) grabbed at (130, 60) has offset (30, 10); with the
    // pointer at (200, 90) it moves to (170, 80). For an unknown id the offset is zero.
    commitEditing();
    Q_EMIT onNodeSelected(id);
    Q_EMIT beginNodeMove(id);
    const ZarnNode* node = m_inputs.map.findNode(id);
    const QPointF position = node ? QPointF(node->positionX(), node->positionY()) : p;
    m_activeDrag = ActiveDrag{id, p - position};
    // The branch is collected once per drag so the drop-target search skips the node and its
    // descendants.
    m_draggedBranch = CanvasGeometry::subtreeIds(m_inputs.map, id);
    updateDropTargetPreview(id, p);
}

void MindMapCanvas::moveUpdate(const QString& id, QPointF globalPoint) {
    if (!hosts(&MindMapCanvas::moveNode))
        return;
    const QPointF p = scenePositionFromGlobal(globalPoint.toPoint());
    // A move for a node with no drag under way (or a different node being dragged) starts the drag
    // lazily, so the offset always exists below.
    if (!m_activeDrag || m_activeDrag->nodeId != id)
        startMovingNode(id, p);
    const QPointF position = p - m_activeDrag->grabOffset;
    updateDropTargetPreview(id, p);
    Q_EMIT moveNode(id, position.x(), position.y());
}

void MindMapCanvas::moveEnd(const QString& id) {
    // The target is read before setDropTarget clears it. endNodeMove goes out before the link so
    // the host finishes the move first, and the link is checked again against the current map.
    const std::optional<QString> target = m_dropTargetNodeId;
    if (m_activeDrag && m_activeDrag->nodeId == id) {
        m_activeDrag.reset();
        m_draggedBranch.clear();
    }
    setDropTarget(std::nullopt);
    Q_EMIT endNodeMove(id);
    if (target && canLinkNodeToParent(id, *target) && hosts(&MindMapCanvas::linkNodeToParent))
        Q_EMIT linkNodeToParent(id, *target);
}

void MindMapCanvas::updateDropTargetPreview(const QString& id, QPointF p) {
    // No drop target in read-only or stage mode, without a link listener, or for the root, which
    // cannot take a parent.
    if (m_inputs.readOnly || m_inputs.stageMode || !hosts(&MindMapCanvas::linkNodeToParent) ||
        id == m_inputs.map.rootNodeId()) {
        setDropTarget(std::nullopt);
        return;
    }
    // Uses the branch saved at drag start, or computes it when the preview runs without one. A
    // candidate the link rules reject is dropped.
    std::optional<QString> candidate = CanvasGeometry::catchingNodeAt(
        m_scene.nodes(), m_scene.sizes(), m_scene.displayPositionsOrNull(), p,
        m_draggedBranch.isEmpty() ? CanvasGeometry::subtreeIds(m_inputs.map, id) : m_draggedBranch);
    if (candidate && !canLinkNodeToParent(id, *candidate))
        candidate.reset();
    setDropTarget(candidate);
}

void MindMapCanvas::setDropTarget(const std::optional<QString>& id) {
    // Same pattern as hover: only the old target and the new target are refreshed, and an
    // unchanged value does nothing.
    if (m_dropTargetNodeId == id)
        return;
    const std::optional<QString> previous = m_dropTargetNodeId;
    m_dropTargetNodeId = id;
    if (previous)
        refreshItemFlags(*previous);
    if (id)
        refreshItemFlags(*id);
}

void MindMapCanvas::resizeBy(const QString& id, QPointF screenDelta) {
    if (!hosts(&MindMapCanvas::resizeNode))
        return;
    // Starts from the measured size, and the screen delta is converted using the current view
    // scale so the node follows the pointer at any zoom.
    const QSizeF current = CanvasGeometry::sizeOf(m_scene.sizes(), id);
    const QSizeF size = CanvasGeometry::resizedSize(current, screenDelta, viewMatrix().scale);
    Q_EMIT resizeNode(id, size.width(), size.height());
}

// --- Inline editing -------------------------------------------------------------------------------

void MindMapCanvas::beginEditingNode(const QString& nodeId) {
    // Editing needs an editable map and a listener for updateNodeText. Beginning on the node
    // already being edited does nothing.
    if (m_inputs.readOnly || m_inputs.stageMode || !hosts(&MindMapCanvas::updateNodeText) ||
        m_editingNodeId == nodeId)
        return;
    const ZarnNode* found = m_inputs.map.findNode(nodeId);
    if (!found)
        return;
    // Any other node's draft is committed before this edit starts.
    commitEditing();
    Q_EMIT onNodeSelected(nodeId);
    // The selection signal may have rebuilt the map: look the node up again.
    found = m_inputs.map.findNode(nodeId);
    if (!found)
        return;
    // The node is copied, since later signals may rebuild the map under the pointer.
    const ZarnNode node = *found;
    m_editingNodeId = nodeId;
    m_editingDraftText = node.text();
    m_editingDraftStyles = node.textStyles();

    // Without a factory, or when it returns null, the editing state is still set and the draft is
    // still tracked, just with no editor widget.
    CanvasInlineEditor* editor = m_editorFactory ? m_editorFactory(this) : nullptr;
    if (editor) {
        m_editor = editor;
        // The lambdas capture this node's id, so updateEditingDraft drops drafts from an editor
        // whose node is no longer the one being edited.
        connect(editor, &CanvasInlineEditor::draftTextChanged, this,
                [this, nodeId](const QString& text) { updateEditingDraft(nodeId, text); });
        connect(editor, &CanvasInlineEditor::draftStylesChanged, this,
                [this, nodeId](const QList<ZarnTextStyleRange>& styles) {
                    updateEditingDraftStyles(nodeId, styles);
                });
        connect(editor, &CanvasInlineEditor::commitRequested, this, &MindMapCanvas::commitEditing);
        connect(editor, &CanvasInlineEditor::cancelRequested, this, &MindMapCanvas::cancelEditing);
        editor->begin(node, safeCurrentScale());
    }
    // The flags are refreshed before placing the editor so the item shows its editing state under
    // it.
    refreshItemFlags(nodeId);
    placeEditor();
    if (m_editor) {
        m_editor->show();
        m_editor->setFocus(Qt::OtherFocusReason);
    }
    Q_EMIT editingNodeChanged(m_editingNodeId);

    // Keep the node above an on-screen keyboard, once it has had time to appear.
    const auto keepAboveKeyboard = [this, nodeId] {
        if (m_editingNodeId == nodeId && keyboardInset() > 0)
            centerNodeInViewport(nodeId);
    };
    // The check runs after one turn of the event loop and again after the keyboard delay. Each run
    // re-checks that the same node is still being edited.
    QTimer::singleShot(0, this, keepAboveKeyboard);
    QTimer::singleShot(CanvasGeometry::keyboardRecentreDelayMs, this, keepAboveKeyboard);
}

void MindMapCanvas::updateEditingDraft(const QString& nodeId, const QString& text) {
    if (m_editingNodeId != nodeId)
        return;
    m_editingDraftText = text;
    // The node grows and shrinks as the user types: only it and its edges are measured and drawn.
    const CanvasScene::UpdateResult result = m_scene.updateDraft({nodeId, text});
    // When the scene origin moves, the translation shifts by that amount times the scale, so
    // content stays put on screen: a shift of (10, 0) at scale 2 adds 20 pixels.
    if (!result.originShift.isNull()) {
        CanvasViewMatrix view = viewMatrix();
        view.translation += result.originShift * CanvasGeometry::safeScale(view);
        viewTransform()->setMatrix(view);
    } else if (result.everything) {
        rebuildScene(); // not measured in place (enlarged stage text)
        return;
    }
    if (result.everything)
        repaintAll();
    else
        repaintSceneArea(result.dirty);
    // The editor follows the body only when the draft changed the node's geometry.
    if (result.geometryChanged)
        placeEditor();
}

void MindMapCanvas::updateEditingDraftStyles(const QString& nodeId, const QList<ZarnTextStyleRange>& styles) {
    if (m_editingNodeId != nodeId)
        return;
    m_editingDraftStyles = styles;
}

void MindMapCanvas::endEditing() {
    // The state is cleared before the editor goes away. Disconnecting first keeps the editor's
    // later signals from reaching the canvas, and deleteLater allows this to run from inside the
    // editor's own commit or cancel signal.
    const std::optional<QString> id = m_editingNodeId;
    m_editingNodeId.reset();
    m_editingDraftText.reset();
    m_editingDraftStyles.clear();
    if (m_editor) {
        CanvasInlineEditor* editor = m_editor;
        m_editor = nullptr;
        editor->disconnect(this);
        const bool hadFocus = editor->isAncestorOf(QApplication::focusWidget()) || editor->hasFocus();
        editor->hide();
        editor->deleteLater();
        // Focus comes back to the canvas only when the editor or one of its children held it.
        if (hadFocus)
            setFocus(Qt::OtherFocusReason);
    }
    if (id) {
        refreshItemFlags(*id);
        Q_EMIT editingNodeChanged(std::nullopt);
    }
}

void MindMapCanvas::commitEditing() {
    if (!m_editingNodeId)
        return;
    // The draft is copied before endEditing clears it.
    const QString id = *m_editingNodeId;
    const QString text = m_editingDraftText.value_or(QString());
    const QList<ZarnTextStyleRange> styles = m_editingDraftStyles;
    endEditing();
    if (const ZarnNode* node = m_inputs.map.findNode(id)) {
        // A draft that differs from the stored text only by surrounding whitespace, with equal
        // styles, emits nothing. The styled operation is used when the host listens to it, and a
        // node deleted meanwhile gets no update.
        if (text.trimmed() != node->text() || stylesDiffer(styles, node->textStyles())) {
            if (hosts(&MindMapCanvas::updateNodeRichText))
                Q_EMIT updateNodeRichText(id, text, styles);
            else
                Q_EMIT updateNodeText(id, text);
        }
    }
    // The scene is rebuilt even when nothing changed, since the node was measured with the draft.
    rebuildScene(); // measure the stored text again, without the draft
    notifyEditingEnded();
}

void MindMapCanvas::cancelEditing() {
    if (!m_editingNodeId)
        return;
    endEditing();
    rebuildScene();
    notifyEditingEnded();
}

void MindMapCanvas::notifyEditingEnded() {
    // Deferred one event-loop turn, and only sent while the canvas is visible.
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            Q_EMIT onEditingEnded();
    });
}

void MindMapCanvas::placeEditor() {
    if (!m_editor || !m_editingNodeId)
        return;
    const CanvasNodeItem* item = m_scene.item(*m_editingNodeId);
    // The edited node may have no item, for example after a rebuild; the editor is then hidden.
    if (!item) {
        m_editor->hide();
        return;
    }
    const double scale = safeCurrentScale();
    // The body stays in place; an editor toolbar takes room above it.
    const QRectF body = viewMatrix().toTransform().mapRect(item->bodyRect());
    // The editor covers the body in viewport coordinates, extended upward by the toolbar height
    // times the scale: a toolbar of 30 at scale 2 adds 60 pixels above.
    m_editor->setGeometry(body.adjusted(0, -m_editor->toolbarHeight() * scale, 0, 0).toAlignedRect());
    m_editor->setZoom(scale);
}
