/*
 * Builds canvas inputs from a controller, connects canvas and controller both ways, and sends
 * synthetic mouse and wheel events for the canvas tests. connectCanvas is the entry point. It
 * connects the canvas's operations first, then pushes one snapshot, then pushes a new snapshot
 * with the controller's last change on every changed signal. The mouse helpers share one static
 * clock, so each event in the process is stamped 20 ms after the one before.
 */
#pragma once

// Wires a canvas to a controller the way the editor screen does, for the canvas tests.
#include "state/zarn_map_controller.h"
#include "widgets/canvas/mind_map_canvas.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

// With no selected map, the map, visible nodes and visible edges keep the defaults of a fresh
// CanvasInputs. The selection, right-angle edges and grid flag are copied either way. Fields not
// set here, such as stage mode or the request signals, stay at their defaults.
inline CanvasInputs canvasInputsFrom(const ZarnMapController& controller) {
    CanvasInputs inputs;
    if (const std::optional<ZarnMap> map = controller.selectedMap()) {
        inputs.map = *map;
        inputs.visibleNodes = ZarnMapController::visibleNodes(*map);
        inputs.visibleEdges = ZarnMapController::visibleEdges(*map);
    }
    inputs.selectedNodeId = controller.selectedNodeId();
    inputs.rightAngleEdges = controller.rightAngleEdges();
    inputs.showCanvasGrid = controller.showCanvasGrid();
    return inputs;
}

// The canvas's host operations the canvas tests use, each to its controller operation. The
// controller is the receiver, so disconnect(&canvas, nullptr, &controller, nullptr) undoes it.
inline void connectOperations(MindMapCanvas& canvas, ZarnMapController& c) {
    using V = MindMapCanvas;
    using C = ZarnMapController;
    // Lambdas turn the canvas's id signals into one-argument calls. A tap on empty canvas clears
    // the selection by passing nullopt.
    QObject::connect(&canvas, &V::onNodeSelected, &c, [&c](const QString& id) { c.selectNode(id); });
    QObject::connect(&canvas, &V::onCanvasTap, &c, [&c] { c.selectNode(std::nullopt); });
    // These connect member to member, so each signal's arguments must fit the controller method's
    // parameters.
    QObject::connect(&canvas, &V::beginNodeMove, &c, &C::beginNodeMove);
    QObject::connect(&canvas, &V::moveNode, &c, &C::moveNode);
    QObject::connect(&canvas, &V::endNodeMove, &c, &C::endNodeMove);
    QObject::connect(&canvas, &V::resizeNode, &c, &C::resizeNode);
    QObject::connect(&canvas, &V::updateNodeText, &c, &C::updateNodeText);
    QObject::connect(&canvas, &V::updateNodeRichText, &c, &C::updateNodeRichText);
    QObject::connect(&canvas, &V::linkNodeToParent, &c, &C::linkNodeToParent);
    QObject::connect(&canvas, &V::addReferenceEdge, &c, &C::addReferenceEdge);
    QObject::connect(&canvas, &V::onAddChild, &c, [&c](const QString& id) { c.addChild(id); });
}

// Keeps the canvas in step with the controller, passing on what changed.
inline void connectCanvas(MindMapCanvas& canvas, ZarnMapController& controller) {
    connectOperations(canvas, controller);
    // Pushes a snapshot at once so the canvas shows the map before any change is signalled. This
    // first call passes no change description.
    canvas.setInputs(canvasInputsFrom(controller));
    // Captures both objects by reference. The canvas as context object ends the connection when
    // the canvas is destroyed.
    QObject::connect(&controller, &ZarnMapController::changed, &canvas, [&canvas, &controller] {
        canvas.setInputs(canvasInputsFrom(controller), &controller.lastChange());
    });
}

// Mouse events with explicit button state.
inline void sendMouse(QWidget* w, QEvent::Type type, QPointF pos, Qt::MouseButton button = Qt::LeftButton,
                      Qt::MouseButtons buttons = Qt::LeftButton) {
    // Static and shared by every call, so timestamps run 1020, 1040, 1060 and so on across all
    // widgets and tests in the process.
    static qint64 clock = 1000;
    clock += 20;
    // The global position is mapped from the widget's, so both positions agree. Modifiers are
    // always none.
    QMouseEvent event(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    event.setTimestamp(quint64(clock));
    QApplication::sendEvent(w, &event);
}
inline void press(QWidget* w, QPointF pos, Qt::MouseButton button = Qt::LeftButton) {
    // A press also reports the pressed button as the one held.
    sendMouse(w, QEvent::MouseButtonPress, pos, button, button);
}
inline void moveTo(QWidget* w, QPointF pos, Qt::MouseButtons buttons = Qt::LeftButton) {
    // A move changes no button and only reports those held; passing Qt::NoButton makes it a hover.
    sendMouse(w, QEvent::MouseMove, pos, Qt::NoButton, buttons);
}
inline void release(QWidget* w, QPointF pos, Qt::MouseButton button = Qt::LeftButton) {
    // A release reports its button and no buttons still held.
    sendMouse(w, QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
}
inline void click(QWidget* w, QPointF pos) {
    press(w, pos);
    release(w, pos);
}
inline void doubleClick(QWidget* w, QPointF pos) {
    // Sends press, release, double-click, release, which is Qt's order for a real double click, so
    // the canvas sees a full click first.
    click(w, pos);
    sendMouse(w, QEvent::MouseButtonDblClick, pos);
    release(w, pos);
}
// A drag in `steps` moves.
inline void drag(QWidget* w, QPointF from, QPointF to, int steps = 5) {
    press(w, from);
    // Each move lands at i/steps of the way and the last one lands exactly on `to`. For example,
    // from (50, 50) to (150, 100) in 5 steps visits (70, 60), (90, 70) and on to (150, 100). With
    // steps 0 the loop is skipped and the release alone lands at `to`.
    for (int i = 1; i <= steps; ++i)
        moveTo(w, from + (to - from) * (double(i) / steps));
    release(w, to);
}
inline void wheel(QWidget* w, QPointF pos, int angleY) {
    // Sends a vertical angle delta only; 120 is one notch of a common wheel and negative values
    // turn the other way. There is no pixel delta, no buttons and no inversion.
    QWheelEvent event(pos, w->mapToGlobal(pos), QPoint(), QPoint(0, angleY), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
}
