/*
 * Turns plain pointer, wheel and pinch values into calls on the target. A press records what lies
 * under the pointer and picks a mode, each move acts by that mode, and the release or cancel
 * finishes it and returns to idle. A pan keeps its recent positions so that releasing it can leave
 * a glide velocity, which stepGlide then spends by elapsed time until it returns false. An
 * add-child press sets a mark that swallows the next node gesture, and
 * consumeSuppressedNodeGesture clears it on whichever path meets it first. Wheel and pinch events
 * act at once, zooming about the pointer within the target's scale limits.
 */
#include "widgets/canvas/canvas_input_handler.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <cmath>

namespace {

constexpr double kWheelPixelsPerNotch = 50; // a wheel notch scrolls this far before scaling
// Only samples from this many recent milliseconds set the glide velocity, so a pause before the
// release lowers it.
constexpr qint64 kVelocityWindowMs = 100;
// Viewport units per second; stepGlide stops a glide once it is slower than this.
constexpr double kGlideStopSpeed = 5;

// Manhattan distance from the press that makes a move count as a drag; 10 when there are no style
// hints.
double dragThreshold() {
    return QGuiApplication::styleHints() ? QGuiApplication::styleHints()->startDragDistance() : 10;
}

} // namespace

// Returns true once per pending add-child mark and clears both flags; callers then skip their own
// node action.
bool CanvasInputHandler::consumeSuppressedNodeGesture() {
    if (!m_suppressNextGesture)
        return false;
    m_suppressNextGesture = false;
    m_addChildPointerActive = false;
    return true;
}

void CanvasInputHandler::pointer(const CanvasPointerInput& input) {
    switch (input.type) {
    case CanvasPointerInput::Type::press:
        press(input);
        break;
    case CanvasPointerInput::Type::doubleClick: {
        // A left double click on a node body opens the node instead of starting a gesture; any
        // other double click is treated as a press.
        const CanvasHit hit = m_target.hitAt(input.position);
        if (input.button == Qt::LeftButton && hit.part == CanvasHit::Part::body) {
            stopGlide();
            m_target.pointerDown(input.kind, input.position);
            if (m_target.nodeGesturesEnabled() && !m_target.isEditingNode(hit.nodeId))
                m_target.nodeDoubleTap(hit.nodeId);
            // Idle, so the moves and the release that follow do nothing.
            m_mode = Mode::idle;
            break;
        }
        press(input);
        break;
    }
    case CanvasPointerInput::Type::move:
        move(input);
        break;
    case CanvasPointerInput::Type::release:
        release(input, false);
        break;
    case CanvasPointerInput::Type::cancel:
        release(input, true);
        break;
    }
}

void CanvasInputHandler::press(const CanvasPointerInput& input) {
    stopGlide();
    if (m_mode != Mode::idle)
        release(input, true); // a second button while one is down ends the first gesture
    m_target.pointerDown(input.kind, input.position);
    m_pressHit = m_target.hitAt(input.position);
    m_pressPosition = m_lastPosition = input.position;
    m_lastGlobal = input.globalPosition;
    m_moved = false;
    // Drops the samples of an earlier pan so they cannot feed this gesture's glide.
    m_samples.clear();
    const bool onNode = m_pressHit.part != CanvasHit::Part::empty;
    const bool nodeGestures =
        onNode && m_target.nodeGesturesEnabled() && !m_target.isEditingNode(m_pressHit.nodeId);

    // The right button acts on press, and release ignores the secondary mode; a node's secondary
    // tap is skipped while gestures are off or the node is edited, and a pending add-child mark
    // swallows it.
    if (input.button == Qt::RightButton) {
        m_mode = Mode::secondary;
        if (!onNode)
            m_target.canvasSecondaryTap(input.position, input.globalPosition);
        else if (nodeGestures && !consumeSuppressedNodeGesture())
            m_target.nodeSecondaryTap(m_pressHit.nodeId, input.globalPosition);
        return;
    }
    // Other buttons stay idle, so their moves and release do nothing.
    if (input.button != Qt::LeftButton) {
        m_mode = Mode::idle;
        return;
    }
    switch (m_pressHit.part) {
    case CanvasHit::Part::addChildButton:
        m_mode = Mode::addChild;
        // addChildPress fires only while no add-child press is active; the release, or the node
        // gesture that consumes the mark, clears the flags again.
        if (!m_addChildPointerActive) {
            m_addChildPointerActive = true;
            m_suppressNextGesture = true;
            m_target.addChildPress(m_pressHit.nodeId);
        }
        return;
    case CanvasHit::Part::resizeHandle:
        m_mode = Mode::resize;
        return;
    case CanvasHit::Part::notesBadge:
        m_mode = Mode::notes;
        return;
    case CanvasHit::Part::foldMark:
        m_mode = Mode::foldMark;
        return;
    case CanvasHit::Part::body:
        // The body of the node being edited is left to the editor.
        m_mode = m_target.isEditingNode(m_pressHit.nodeId) ? Mode::idle : Mode::pendingNode;
        return;
    case CanvasHit::Part::empty:
        // Empty space starts the view gesture at once, even if it turns out to be a tap; the
        // release then ends it.
        m_mode = Mode::pan;
        m_target.viewGestureStarted();
        recordVelocity(input.position, input.timeMs);
        return;
    }
}

void CanvasInputHandler::move(const CanvasPointerInput& input) {
    const QPointF delta = input.position - m_lastPosition;
    // Measured from the press, not from the last move: with a threshold of 10, a point (6, 5) away
    // from the press already counts.
    const bool beyondThreshold = (input.position - m_pressPosition).manhattanLength() >= dragThreshold();
    switch (m_mode) {
    case Mode::pendingNode:
        if (!beyondThreshold)
            return;
        m_moved = true;
        // Gestures may have been turned off since the press; the drag is then dropped.
        if (!m_target.nodeGesturesEnabled() || m_target.isEditingNode(m_pressHit.nodeId)) {
            m_mode = Mode::idle;
            return;
        }
        m_mode = Mode::dragNode;
        // A pending add-child mark is consumed here, and moveStart is not sent.
        if (consumeSuppressedNodeGesture())
            return;
        // m_lastGlobal still holds the press point, because earlier moves below the threshold
        // returned early, so the travel made before the threshold is not lost.
        m_target.moveStart(m_pressHit.nodeId, m_lastGlobal);
        m_target.moveUpdate(m_pressHit.nodeId, input.globalPosition);
        break;
    case Mode::dragNode:
        if (!m_suppressNextGesture)
            m_target.moveUpdate(m_pressHit.nodeId, input.globalPosition);
        break;
    case Mode::resize:
        // A screen delta since the previous move; because m_lastGlobal advances on every move, the
        // deltas add up to the whole motion.
        m_target.resizeBy(m_pressHit.nodeId, input.globalPosition - m_lastGlobal);
        break;
    case Mode::pan:
        // Once it has moved, the pan follows every move, even back inside the threshold; its first
        // delta runs from the press point.
        if (!m_moved && !beyondThreshold)
            return;
        m_moved = true;
        {
            CanvasViewMatrix view = m_target.view();
            view.translation += delta;
            m_target.setView(view);
            m_target.viewGestureUpdated();
        }
        recordVelocity(input.position, input.timeMs);
        break;
    default:
        break;
    }
    // Only reached by moves that were acted on, so a pending node or a still pan keeps the press
    // point as the last position.
    m_lastPosition = input.position;
    m_lastGlobal = input.globalPosition;
}

void CanvasInputHandler::release(const CanvasPointerInput& input, bool cancelled) {
    const Mode mode = m_mode;
    // The mode is reset before acting, so the gesture ends on every branch.
    m_mode = Mode::idle;
    switch (mode) {
    case Mode::pendingNode:
        // A tap only when the press neither moved nor was cancelled, the node is not edited, and
        // no add-child mark is pending.
        if (!cancelled && !m_moved && !m_target.isEditingNode(m_pressHit.nodeId) &&
            !consumeSuppressedNodeGesture())
            m_target.nodeTap(m_pressHit.nodeId);
        break;
    case Mode::dragNode:
        // moveEnd is sent for a cancelled drag too.
        if (!consumeSuppressedNodeGesture())
            m_target.moveEnd(m_pressHit.nodeId);
        break;
    case Mode::addChild:
        // The press already did its work; this pointer's own node gesture is swallowed here.
        consumeSuppressedNodeGesture();
        m_addChildPointerActive = false;
        break;
    case Mode::notes: {
        // Acts like a button: the release must be over the badge of the same node.
        const CanvasHit hit = m_target.hitAt(input.position);
        if (!cancelled && hit.part == CanvasHit::Part::notesBadge && hit.nodeId == m_pressHit.nodeId)
            m_target.notesTap(hit.nodeId);
        break;
    }
    case Mode::foldMark: {
        // Like a button: acts on release over the same mark.
        const CanvasHit hit = m_target.hitAt(input.position);
        if (!cancelled && hit.part == CanvasHit::Part::foldMark && hit.nodeId == m_pressHit.nodeId)
            m_target.foldMarkTap(hit.nodeId);
        break;
    }
    case Mode::pan:
        // An uncancelled pan that never moved is an empty-canvas tap; a cancelled still pan ends
        // without a glide.
        if (!m_moved && !cancelled) {
            m_target.viewGestureEnded();
            m_target.emptyCanvasTap();
        } else {
            recordVelocity(input.position, input.timeMs);
            endPan(!cancelled);
        }
        break;
    default:
        break;
    }
}

void CanvasInputHandler::recordVelocity(QPointF position, qint64 timeMs) {
    m_samples.append({position, timeMs});
    // Drops samples older than the window but keeps at least two: with samples at 0, 50, 120 and
    // 180 ms, only 120 and 180 remain.
    while (m_samples.size() > 2 && timeMs - m_samples.first().timeMs > kVelocityWindowMs)
        m_samples.removeFirst();
}

void CanvasInputHandler::endPan(bool withGlide) {
    m_target.viewGestureEnded();
    m_glideVelocity = {};
    // The velocity is the average over the kept samples: 30 units in 60 ms gives 500 per second,
    // above minGlideSpeed, so a glide starts.
    if (!withGlide || m_samples.size() < 2)
        return;
    const Sample& first = m_samples.first();
    const Sample& last = m_samples.last();
    const double seconds = (last.timeMs - first.timeMs) / 1000.0;
    // Equal timestamps give no glide instead of dividing by zero.
    if (!(seconds > 0))
        return;
    const QPointF velocity = (last.position - first.position) / seconds;
    if (std::hypot(velocity.x(), velocity.y()) >= minGlideSpeed)
        m_glideVelocity = velocity;
}

bool CanvasInputHandler::stepGlide(double elapsedMs) {
    const double speed = std::hypot(m_glideVelocity.x(), m_glideVelocity.y());
    // Negated comparisons also stop the glide when the speed or the elapsed time is NaN.
    if (!(speed >= kGlideStopSpeed) || !(elapsedMs > 0)) {
        m_glideVelocity = {};
        return false;
    }
    // Friction: v(t) = v0 * friction^t, distance = v0 * (friction^t - 1) / ln(friction).
    const double t = elapsedMs / 1000.0;
    const double decay = std::pow(CanvasGeometry::panFriction, t);
    const QPointF travelled = m_glideVelocity * ((decay - 1) / std::log(CanvasGeometry::panFriction));
    // The velocity decays by the same factor the travel used, so one long step and several short
    // steps cover the same distance.
    m_glideVelocity *= decay;
    CanvasViewMatrix view = m_target.view();
    view.translation += travelled;
    m_target.setView(view);
    return true;
}

void CanvasInputHandler::wheel(const CanvasWheelInput& input) {
    stopGlide();
    CanvasViewMatrix view = m_target.view();
    // A pixel delta inside a scroll phase without Ctrl pans; every other wheel event zooms.
    const bool trackpadScroll = !input.pixelDelta.isNull() && input.phase != Qt::NoScrollPhase &&
                                !(input.modifiers & Qt::ControlModifier);
    // Each wheel event is a whole view gesture: started, updated and ended at once.
    m_target.viewGestureStarted();
    if (trackpadScroll) {
        view.translation += QPointF(input.pixelDelta);
    } else {
        // One notch of 120 angle units counts as kWheelPixelsPerNotch pixels; Ctrl with a pixel
        // delta zooms by those pixels instead. Scrolling up makes pixels negative, so with a
        // positive divisor the factor is above 1.
        const double pixels = input.pixelDelta.isNull() || !(input.modifiers & Qt::ControlModifier)
                                  ? -input.angleDelta.y() * kWheelPixelsPerNotch / 120.0
                                  : -double(input.pixelDelta.y());
        const double factor = std::exp(-pixels / CanvasGeometry::wheelScaleDivisor);
        view = CanvasGeometry::zoomedAbout(view, input.position, factor, m_target.minScale(),
                                           m_target.maxScale());
    }
    m_target.setView(view);
    m_target.viewGestureUpdated();
    m_target.viewGestureEnded();
}

void CanvasInputHandler::zoom(const CanvasZoomInput& input) {
    switch (input.phase) {
    case CanvasZoomInput::Phase::begin:
        stopGlide();
        m_target.viewGestureStarted();
        break;
    case CanvasZoomInput::Phase::update:
        // The factor is relative to the last update, so it is applied to the current view each
        // time.
        m_target.setView(CanvasGeometry::zoomedAbout(m_target.view(), input.position, input.factor,
                                                     m_target.minScale(), m_target.maxScale()));
        m_target.viewGestureUpdated();
        break;
    case CanvasZoomInput::Phase::end:
        m_target.viewGestureEnded();
        break;
    }
}

void CanvasInputHandler::hover(QPointF viewportPoint) {
    const CanvasHit hit = m_target.hitAt(viewportPoint);
    // Empty space reports no hovered node.
    m_target.hoverNode(hit.part == CanvasHit::Part::empty ? std::nullopt
                                                          : std::optional<QString>(hit.nodeId));
}

void CanvasInputHandler::leave() {
    // Leaving the viewport clears the hover.
    m_target.hoverNode(std::nullopt);
}
