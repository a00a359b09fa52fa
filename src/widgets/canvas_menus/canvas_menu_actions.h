#pragma once

#include "models/zarn_map.h"
#include "widgets/canvas_menus/canvas_menus.h"
#include "widgets/canvas_menus/pending_link.h"
#include "widgets/theme/color_scheme.h"

#include <QByteArray>
#include <QFuture>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <functional>

class AppLocalizations;
class FileDialogs;
class QWidget;

// The host callbacks the menus and dialogs use; an empty one disables what needs it.
struct CanvasMenuCallbacks {
    std::function<void(const QString& id)> onNodeSelected;
    std::function<void(const QString& id, const QString& text)> updateNodeText;
    std::function<void(const QString& id, const QString& notes)> updateNodeNotes;
    std::function<void(const QString& id, const QString& link)> updateNodeLink;
    std::function<void(const QString& id, const QByteArray& imageData, const QString& imageMimeType,
                       const QString& imageName)>
        updateNodeImage;
    std::function<void(const QString& id)> clearNodeImage;
    std::function<void(const QString& parentId)> onAddChild;
    std::function<void(double x, double y)> onAddChildToSelectedAt;
    std::function<void()> onAddParent;
    std::function<void(double x, double y)> onAddStandaloneNode;
    std::function<void(double x, double y, const QByteArray& imageData, const QString& imageMimeType,
                       const QString& imageName)>
        addStandaloneImageNode;
    std::function<void(const QString& childId, const QString& parentId)> linkNodeToParent;
    std::function<void(const QString& fromId, const QString& toId)> addReferenceEdge;
    std::function<void(const QString& id)> unlinkNode;
    std::function<void(const QString& edgeId, const QString& label)> updateEdgeLabel;
    std::function<void(const QString& edgeId, double dx, double dy)> moveReferenceEdgeControl;
    std::function<void(const QString& edgeId)> deleteReferenceEdge;
    // Both ask the user first and complete later.
    std::function<QFuture<void>(const QString& id)> onDeleteNode;
    std::function<QFuture<void>(const QString& id)> onDeleteOnlyNode;
    std::function<void(const QString& id, int colorIndex)> setNodeColor;
};

// What the canvas shows right now; handed over at every rebuild.
struct CanvasMenuState {
    ZarnMap map;
    QString selectedNodeId; // empty when none
    bool readOnly = false;
    bool stageMode = false;
    CanvasMenuCallbacks callbacks;
    const AppLocalizations* l10n = nullptr;
    ColorScheme scheme;
    FileDialogs* fileDialogs = nullptr;
    // The transient bottom message, for a picture that cannot be used.
    std::function<void(const QString&)> showMessage;
};

// Everything on the canvas chosen from a menu or typed into a dialog, and link mode. Menus,
// dialogs and sheets never block; when they close, their result is dropped if the canvas is gone.
class CanvasMenuActions {
public:
    explicit CanvasMenuActions(QWidget* canvas);

    void setState(CanvasMenuState state) { m_state = std::move(state); }
    const CanvasMenuState& state() const { return m_state; }

    // Hooks back into the canvas.
    std::function<void(const QString& nodeId)> beginEditingNode;
    std::function<void()> hideTouchActions;
    std::function<double()> safeCurrentScale;

    bool isEditable() const { return !m_state.readOnly && !m_state.stageMode; }

    // `scenePoint` must already be known to lie off every node.
    void showCanvasMenuAt(QPoint screenPosition, QPointF scenePoint);
    // `nodeView` is the view the menu belongs to: its entries do nothing once it is gone.
    void showNodeMenuAt(const QString& nodeId, QPoint screenPosition, QObject* nodeView = nullptr);
    void showReferenceEdgeMenuAt(const QString& edgeId, QPoint screenPosition, QObject* handle = nullptr);

    // The commands of one node, for its menu and for the touch action bar.
    NodeMenuContext nodeCommands(const QString& nodeId);
    // The same for the selected node, with the touch bar's colour sheet (no colour marked).
    NodeMenuContext touchCommands();

    void editNodeNotes(const QString& nodeId);
    void editNodeLink(const QString& nodeId);
    void beginEditingEdge(const QString& edgeId);
    void pickNodeImage(const QString& nodeId);
    void addStandaloneImageNodeAt(QPointF scenePoint);
    void showNodeColorPicker(const QString& nodeId, bool markCurrent);
    void moveReferenceEdgeControl(const QString& edgeId, QPointF screenDelta);

    void startPendingLink(PendingLinkMode mode, const QString& nodeId);
    void cancelPendingLink() { m_link.cancel(); }
    const PendingLink& pendingLink() const { return m_link; }
    // A node was tapped: completes link mode when it is pending and the node is not its source.
    // The canvas selects the node afterwards in every case.
    void completePendingLink(const QString& tappedNodeId);

private:
    QWidget* parentForPopups() const;

    QPointer<QWidget> m_canvas;
    CanvasMenuState m_state;
    PendingLink m_link;
};
