#pragma once

#include "utils/canvas_geometry.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <Qt>
#include <optional>

// Kinds of pointer, as the canvas tells them apart.
enum class CanvasPointerKind { mouse, touch, stylus, invertedStylus, trackpad };

// Input events as plain values, so the gesture rules can be driven without a window.
struct CanvasPointerInput {
    enum class Type { press, move, release, doubleClick, cancel };
    Type type = Type::press;
    CanvasPointerKind kind = CanvasPointerKind::mouse;
    Qt::MouseButton button = Qt::LeftButton;
    QPointF position;       // viewport coordinates
    QPointF globalPosition; // screen coordinates
    qint64 timeMs = 0;
};

struct CanvasWheelInput {
    QPointF position;
    QPoint angleDelta;
    QPoint pixelDelta;
    Qt::KeyboardModifiers modifiers;
    Qt::ScrollPhase phase = Qt::NoScrollPhase;
};

// A pinch: `factor` multiplies the scale since the last update.
struct CanvasZoomInput {
    enum class Phase { begin, update, end };
    Phase phase = Phase::update;
    QPointF position;
    double factor = 1;
};

// What lies under a viewport point.
struct CanvasHit {
    enum class Part { empty, body, addChildButton, resizeHandle, notesBadge, foldMark };
    Part part = Part::empty;
    QString nodeId;
};

// What the gesture rules act on; the canvas implements it.
class CanvasInputTarget {
public:
    virtual ~CanvasInputTarget() = default;
    virtual CanvasHit hitAt(QPointF viewportPoint) const = 0;
    virtual bool nodeGesturesEnabled() const = 0; // neither read-only nor editing that node
    virtual bool isEditingNode(const QString& id) const = 0;
    virtual void pointerDown(CanvasPointerKind kind, QPointF viewportPoint) = 0;
    virtual void emptyCanvasTap() = 0;
    virtual void nodeTap(const QString& id) = 0;
    virtual void nodeDoubleTap(const QString& id) = 0;
    virtual void nodeSecondaryTap(const QString& id, QPointF globalPoint) = 0;
    virtual void canvasSecondaryTap(QPointF viewportPoint, QPointF globalPoint) = 0;
    virtual void notesTap(const QString& id) = 0;
    virtual void foldMarkTap(const QString& id) = 0;
    virtual void addChildPress(const QString& id) = 0;
    virtual void moveStart(const QString& id, QPointF globalPoint) = 0;
    virtual void moveUpdate(const QString& id, QPointF globalPoint) = 0;
    virtual void moveEnd(const QString& id) = 0;
    virtual void resizeBy(const QString& id, QPointF screenDelta) = 0;
    virtual void hoverNode(const std::optional<QString>& id) = 0;
    virtual CanvasViewMatrix view() const = 0;
    virtual void setView(const CanvasViewMatrix& view) = 0;
    virtual double minScale() const = 0;
    virtual double maxScale() const = 0;
    virtual void viewGestureStarted() = 0;
    virtual void viewGestureUpdated() = 0;
    virtual void viewGestureEnded() = 0;
};

// The pointer, wheel and pinch rules of the canvas: taps, double taps, secondary taps, node drags,
// resizing, the add-child button's press, panning with a glide, and zooming about a point.
class CanvasInputHandler {
public:
    explicit CanvasInputHandler(CanvasInputTarget& target) : m_target(target) {}

    void pointer(const CanvasPointerInput& input);
    void wheel(const CanvasWheelInput& input);
    void zoom(const CanvasZoomInput& input);
    void hover(QPointF viewportPoint);
    void leave();

    // Glide after a released pan: velocity in viewport units per second.
    QPointF glideVelocity() const { return m_glideVelocity; }
    // Advances a running glide by `elapsedMs`; false when it has stopped.
    bool stepGlide(double elapsedMs);
    void stopGlide() { m_glideVelocity = {}; }
    bool isPanning() const { return m_mode == Mode::pan; }
    // True while the suppressed-gesture mark of an add-child press is pending.
    bool suppressNextGesture() const { return m_suppressNextGesture; }
    bool consumeSuppressedNodeGesture();

    static constexpr double minGlideSpeed = 50; // below this a released pan stops at once

private:
    enum class Mode { idle, pendingNode, dragNode, resize, pan, addChild, notes, foldMark, secondary };

    void press(const CanvasPointerInput& input);
    void move(const CanvasPointerInput& input);
    void release(const CanvasPointerInput& input, bool cancelled);
    void endPan(bool withGlide);
    void recordVelocity(QPointF position, qint64 timeMs);

    CanvasInputTarget& m_target;
    Mode m_mode = Mode::idle;
    CanvasHit m_pressHit;
    QPointF m_pressPosition;
    QPointF m_lastPosition;
    QPointF m_lastGlobal;
    bool m_moved = false;
    bool m_addChildPointerActive = false;
    bool m_suppressNextGesture = false;
    struct Sample {
        QPointF position;
        qint64 timeMs;
    };
    QList<Sample> m_samples;
    QPointF m_glideVelocity;
};
