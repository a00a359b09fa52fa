#pragma once

#include "state/controller_change.h"
#include "utils/canvas_geometry.h"
#include "utils/monotonic_clock.h"
#include "widgets/canvas/canvas_inline_editor.h"
#include "widgets/canvas/canvas_input_handler.h"
#include "widgets/canvas/canvas_inputs.h"
#include "widgets/canvas/canvas_scene.h"
#include "widgets/theme/color_scheme.h"

#include <QHash>
#include <QMetaMethod>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class AppLocalizations;
class CanvasFrameCache;
class CanvasMenuActions;
class CanvasViewTransform;
class ClockedAnimation;
class QTimer;

// Link mode: the next tapped node becomes a child of the source, or gets an arrow from it.
enum class PendingLinkMode { hierarchy, reference };

// The interactive view of one map: an unbounded scene that pans and zooms, with the grid, the
// edges and one item per visible node. Every change goes out through one of the host operation
// signals; the new map comes back through setInputs.
class MindMapCanvas : public QWidget, private CanvasInputTarget {
    Q_OBJECT

public:
    explicit MindMapCanvas(QWidget* parent = nullptr);
    ~MindMapCanvas() override;

    // A new set of inputs. `change`, when given, tells what the host's model changed, so a
    // selection change repaints two nodes instead of the whole map.
    void setInputs(const CanvasInputs& inputs, const ControllerChange* change = nullptr);
    const CanvasInputs& inputs() const { return m_inputs; }
    // Grows with every new set of inputs (what assistive technology was told may be stale).
    quint64 inputsGeneration() const { return m_inputsGeneration; }
    // True when the host listens to one of the operation signals below; a gesture or menu entry
    // whose operation nobody listens to is ignored or shown disabled.
    template <typename Signal> bool hosts(Signal signal) const {
        return isSignalConnected(QMetaMethod::fromSignal(signal));
    }
    void setColorScheme(const ColorScheme& scheme);
    const ColorScheme& colorScheme() const { return m_scheme; }
    // Texts for the accessible name and tooltips; the canvas works without them (English).
    void setLocalizations(const AppLocalizations* l10n);
    const AppLocalizations* localizations() const { return m_l10n; }
    // Menus, node dialogs, the touch action bar and the arrow label handles.
    CanvasMenuActions* menus() const { return m_menus; }
    // Builds the in-place editor opened over a node (the plain one by default).
    void setInlineEditorFactory(std::function<CanvasInlineEditor*(QWidget* parent)> factory);

    // --- View ---------------------------------------------------------------------------------
    CanvasViewTransform* viewTransform() const;
    CanvasViewMatrix viewMatrix() const;
    QRectF sceneRect() const { return m_scene.sceneRect(); }
    QPointF sceneOrigin() const { return m_scene.origin(); }
    QPointF scenePositionFromGlobal(QPoint global) const;
    QPointF scenePositionFromViewport(QPointF viewportPoint) const;
    QPointF viewportPositionOfScene(QPointF scenePoint) const;
    // The node's body as drawn, in viewport coordinates (empty for an unknown id).
    QRectF nodeRectInViewport(const QString& id) const;
    const CanvasScene& scene() const { return m_scene; }
    CanvasScene& scene() { return m_scene; }
    void resetView();
    void centerNodeInViewport(const QString& id);
    // Zooms by `factor` about the selected node's centre (the viewport's centre without one).
    void zoomAboutSelection(double factor);
    // 100 % with the selected node (or the root) in the middle: a readable view in one step.
    void zoomToActualSize();
    // Glides the node into view when it is off screen or near the edge; nothing when well inside.
    void followNode(const QString& id);
    void stopFollowing();
    // One monotonic clock for the placement and follow glides, border changes and the kinetic pan.
    void setClock(MonotonicClock clock);
    const MonotonicClock& clock() const { return m_clock; }
    // Applies every running animation's frame for the clock's current time (the timers call them;
    // tests may too).
    void applyAnimationFrames();
    // The name (and tooltip) of a node's fold mark: how many nodes it hides; empty without one.
    QString foldMarkName(const QString& id) const;
    // The tooltip of a node's link mark when the point lies on it ("Link: <address>"); else empty.
    QString linkMarkTip(const QString& nodeId, QPointF viewportPoint) const;
    double safeCurrentScale() const { return CanvasGeometry::safeScale(viewMatrix()); }
    QPointF adjustedDelta(QPointF delta) const;
    double minScale() const override;
    double maxScale() const override;

    // --- Editing and interaction state, used by the menus, link mode and the editor ------------
    const std::optional<QString>& editingNodeId() const { return m_editingNodeId; }
    const std::optional<QString>& editingDraftText() const { return m_editingDraftText; }
    const QList<ZarnTextStyleRange>& editingDraftStyles() const { return m_editingDraftStyles; }
    CanvasInlineEditor* inlineEditor() const { return m_editor; }
    void beginEditingNode(const QString& nodeId);
    void commitEditing();
    void cancelEditing();
    void updateEditingDraft(const QString& nodeId, const QString& text);
    void updateEditingDraftStyles(const QString& nodeId, const QList<ZarnTextStyleRange>& styles);

    void handleNodeTap(const QString& nodeId);
    std::optional<PendingLinkMode> pendingLinkMode() const { return m_pendingLinkMode; }
    const std::optional<QString>& pendingLinkSourceId() const { return m_pendingLinkSourceId; }
    void startPendingLink(PendingLinkMode mode, const QString& sourceId);
    void cancelPendingLink();
    bool canLinkNodeToParent(const QString& childId, const QString& parentId) const;

    bool touchActionsVisible() const { return m_touchActionsVisible; }
    void hideTouchNodeActions() { setTouchActionsVisible(false); }
    std::optional<CanvasPointerKind> lastPointerKind() const { return m_lastPointerKind; }

    std::optional<QString> activeDragNodeId() const;
    const std::optional<QString>& dropTargetNodeId() const { return m_dropTargetNodeId; }
    const std::optional<QString>& hoveredNodeId() const { return m_hoveredNodeId; }
    // Test hook: the bottom inset of an on-screen keyboard (none on desktops).
    void setKeyboardInsetForTesting(double inset) { m_keyboardInsetOverride = inset; }
    // Test and benchmark hook: node items painted since the canvas was made.
    qint64 nodePaintCount() const { return m_nodePaintCount; }
    // False while the picture on screen was made in motion and is still to be drawn whole.
    bool frameIsSharp() const;

Q_SIGNALS:
    // Host operations, one signal each, named after what the host does with them. The editor
    // connects them all; the stage only the two selection ones.
    void onNodeSelected(const QString& nodeId);
    void onCanvasTap();
    void beginNodeMove(const QString& nodeId);
    void moveNode(const QString& nodeId, double x, double y);
    void endNodeMove(const QString& nodeId);
    void resizeNode(const QString& nodeId, double width, double height);
    // Its presence also enables inline editing; the styled form is preferred when listened to.
    void updateNodeText(const QString& nodeId, const QString& text);
    void updateNodeRichText(const QString& nodeId, const QString& text,
                            const QList<ZarnTextStyleRange>& styles);
    void updateNodeNotes(const QString& nodeId, const QString& notes);
    void updateNodeLink(const QString& nodeId, const QString& link);
    void updateNodeImage(const QString& nodeId, const QByteArray& data, const QString& mimeType,
                         const QString& name);
    void clearNodeImage(const QString& nodeId);
    void onAddChild(const QString& parentId);
    void onAddChildToSelectedAt(double x, double y);
    void onAddParent();
    void onAddStandaloneNode(double x, double y);
    void addStandaloneImageNode(double x, double y, const QByteArray& data, const QString& mimeType,
                                const QString& name);
    void linkNodeToParent(const QString& childId, const QString& parentId);
    void addReferenceEdge(const QString& fromId, const QString& toId);
    void unlinkNode(const QString& nodeId);
    void updateEdgeLabel(const QString& edgeId, const QString& label);
    void moveReferenceEdgeControl(const QString& edgeId, double dx, double dy);
    void deleteReferenceEdge(const QString& edgeId);
    // Complete later, after the host's confirmation.
    void onDeleteNode(const QString& nodeId);
    void onDeleteOnlyNode(const QString& nodeId);
    void setNodeColor(const QString& nodeId, int colorIndex);
    void onEditingEnded();
    // Folds or unfolds a node's branch; unfolds every branch.
    void toggleCollapsed(const QString& nodeId);
    void unfoldAll();

    // Secondary taps, for the context menus. Scene points are in scene coordinates.
    void nodeSecondaryTapped(const QString& nodeId, QPoint globalPosition);
    void canvasSecondaryTapped(QPointF scenePosition, QPoint globalPosition);
    void nodeNotesTapped(const QString& nodeId);
    void touchActionsVisibleChanged(bool visible);
    void editingNodeChanged(const std::optional<QString>& nodeId);
    // Link mode started, ended or changed its mode.
    void pendingLinkChanged();
    // The view moved or zoomed (overlays follow it).
    void viewChanged();
    // New inputs, colours or texts (overlays rebuild from them).
    void contentChanged();

protected:
    // Completes link mode on a tap of `targetId`; the menus may refine it.
    virtual void completePendingLink(PendingLinkMode mode, const QString& sourceId, const QString& targetId);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct ActiveDrag {
        QString nodeId;
        QPointF grabOffset;
    };

    // CanvasInputTarget
    CanvasHit hitAt(QPointF viewportPoint) const override;
    bool nodeGesturesEnabled() const override { return !m_inputs.readOnly; }
    bool isEditingNode(const QString& id) const override { return m_editingNodeId == id; }
    void pointerDown(CanvasPointerKind kind, QPointF viewportPoint) override;
    void emptyCanvasTap() override;
    void nodeTap(const QString& id) override { handleNodeTap(id); }
    void nodeDoubleTap(const QString& id) override { beginEditingNode(id); }
    void nodeSecondaryTap(const QString& id, QPointF globalPoint) override;
    void canvasSecondaryTap(QPointF viewportPoint, QPointF globalPoint) override;
    void notesTap(const QString& id) override { Q_EMIT nodeNotesTapped(id); }
    void foldMarkTap(const QString& id) override;
    void addChildPress(const QString& id) override;
    void moveStart(const QString& id, QPointF globalPoint) override;
    void moveUpdate(const QString& id, QPointF globalPoint) override;
    void moveEnd(const QString& id) override;
    void resizeBy(const QString& id, QPointF screenDelta) override;
    void hoverNode(const std::optional<QString>& id) override;
    CanvasViewMatrix view() const override { return viewMatrix(); }
    void setView(const CanvasViewMatrix& view) override;
    void viewGestureStarted() override;
    void viewGestureUpdated() override;
    void viewGestureEnded() override;

    // Drags and resizing.
    void startMovingNode(const QString& id, QPointF scenePoint);
    void updateDropTargetPreview(const QString& id, QPointF scenePoint);
    void setDropTarget(const std::optional<QString>& id);

    // Rebuilds the scene from the inputs and the draft; animates nodes that moved.
    void rebuildScene();
    void applyItemFlags(CanvasNodeItem& item, const CanvasGeometry::NodeIndex& index);
    void refreshItemFlags(const QString& id);
    // Sets flags; a change of border glides over the decoration time.
    void setItemFlags(CanvasNodeItem& item, const CanvasNodeItem::Flags& flags);
    void stepDecorations();
    void stepKineticPan();
    void repaintItem(const QString& id);
    // Repaints a scene-view area (nothing when empty).
    void repaintSceneArea(const QRectF& area);
    // Repaints everything: the kept picture is drawn again.
    void repaintAll();
    // Grid, edges and nodes inside `area` (widget coordinates) at `view`.
    void paintContent(QPainter& painter, const QRect& area, const CanvasViewMatrix& view);
    void animatePlacement(const QSet<QString>& changedIds);
    void stepPlacement(double t);
    void onViewTransformChanged();
    void useTransform(CanvasViewTransform* transform);
    void placeEditor();
    void endEditing();
    void notifyEditingEnded();
    void setTouchActionsVisible(bool visible);
    void updateAccessibleTexts();
    QColor edgeColor() const;
    QColor backgroundColor() const;
    double keyboardInset() const;
    bool contentIntersectsViewport() const;
    CanvasPointerInput pointerInput(QMouseEvent* event, CanvasPointerInput::Type type) const;

    CanvasInputs m_inputs;
    quint64 m_inputsGeneration = 0;
    CanvasScene m_scene;
    CanvasInputHandler m_input{*this};
    ColorScheme m_scheme;
    const AppLocalizations* m_l10n = nullptr;

    CanvasViewTransform* m_localTransform;
    QPointer<CanvasViewTransform> m_transform;
    QMetaObject::Connection m_transformConnection;

    int m_lastResetViewSignal = 0;
    int m_lastEditRequestSignal = 0;
    QString m_lastMapId;
    bool m_hadInputs = false;
    bool m_viewResetOnce = false;
    // The view the last reset set: while nothing has moved it, a new size fits the map again (a
    // side panel sliding in, the stage going full screen), so the fit stays centred.
    std::optional<CanvasViewMatrix> m_fittedView;

    std::optional<QString> m_editingNodeId;
    std::optional<QString> m_editingDraftText;
    QList<ZarnTextStyleRange> m_editingDraftStyles;
    QPointer<CanvasInlineEditor> m_editor;
    std::function<CanvasInlineEditor*(QWidget*)> m_editorFactory;

    std::optional<PendingLinkMode> m_pendingLinkMode;
    std::optional<QString> m_pendingLinkSourceId;

    std::optional<double> m_interactionStartScale;
    bool m_zoomedDuringInteraction = false;

    std::optional<ActiveDrag> m_activeDrag;
    QSet<QString> m_draggedBranch;
    std::optional<QString> m_dropTargetNodeId;
    bool m_touchActionsVisible = false;
    std::optional<CanvasPointerKind> m_lastPointerKind;
    std::optional<QString> m_hoveredNodeId;
    std::optional<double> m_keyboardInsetOverride;

    MonotonicClock m_clock = steadyClock();
    ClockedAnimation* m_placement;
    ClockedAnimation* m_follow;
    QPointF m_followFrom;
    QPointF m_followTo;
    QHash<QString, QPointF> m_placementFrom;
    QTimer* m_glideTimer;
    qint64 m_glideFrameAt = 0;
    QTimer* m_decorationTimer;
    QHash<QString, qint64> m_decorating; // node id -> start of its border change (clock ms)
    qint64 m_nodePaintCount = 0;
    std::unique_ptr<CanvasFrameCache> m_frame;
    QTimer* m_sharpenTimer; // draws a frame made in motion again once the view rests
    CanvasMenuActions* m_menus = nullptr;
};
