#pragma once

#include "widgets/canvas_menus/canvas_menus.h"
#include "widgets/theme/color_scheme.h"

#include <QHash>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <functional>

class AppLocalizations;
class EdgeLabelHandle;
class FileDialogs;
class LinkModeHint;
class MindMapCanvas;
class TouchNodeActionBar;

// Everything on a canvas that is chosen from a menu or typed into a dialog: the canvas, node and
// arrow menus, the notes, link and arrow-label dialogs, picture picking, the colour sheet, the
// touch action bar and the label handles of reference arrows. It listens to the canvas's requests,
// reads the canvas's current inputs whenever it acts (a menu or dialog that closes after a rebuild
// uses what the canvas holds then) and reports the result through the canvas's host operation
// signals; an entry whose operation has no listener is shown disabled. Owned by the canvas.
class CanvasMenuActions final : public QObject {
    Q_OBJECT

public:
    explicit CanvasMenuActions(MindMapCanvas* canvas);

    // Where pictures are picked; without it the picture entries do nothing.
    void setFileDialogs(FileDialogs* dialogs) { m_fileDialogs = dialogs; }
    // The transient bottom message, for a picture that cannot be used.
    void setMessageSink(std::function<void(const QString&)> sink) { m_showMessage = std::move(sink); }

    // `scenePoint` must lie off every node.
    void showCanvasMenuAt(QPoint screenPosition, QPointF scenePoint);
    void showNodeMenuAt(const QString& nodeId, QPoint screenPosition);
    void showReferenceEdgeMenuAt(const QString& edgeId, QPoint screenPosition, QObject* handle = nullptr);

    // The commands of one node for its menu; the touch bar's act on the selected node.
    NodeMenuContext nodeCommands(const QString& nodeId);
    NodeMenuContext touchCommands();

    void editNodeNotes(const QString& nodeId);
    void editNodeLink(const QString& nodeId);
    void editNodeTimeBudget(const QString& nodeId);
    void beginEditingEdge(const QString& edgeId);
    void pickNodeImage(const QString& nodeId);
    void addStandaloneImageNodeAt(QPointF scenePoint);
    void showNodeColorPicker(const QString& nodeId, bool markCurrent);
    void moveReferenceEdgeControl(const QString& edgeId, QPointF screenDelta);

    TouchNodeActionBar* touchBar() const { return m_touchBar; }
    // Shown while link mode waits for its target node.
    LinkModeHint* linkModeHint() const { return m_linkHint; }
    EdgeLabelHandle* labelHandle(const QString& edgeId) const { return m_handles.value(edgeId); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isEditable() const;
    bool nodeShown(const QString& nodeId) const;
    const AppLocalizations& l10n() const;
    QWidget* popupParent() const;
    // Runs `action` only while the node is still on the canvas.
    std::function<void()> whileShown(const QString& nodeId, std::function<void()> action);

    void refreshOverlays();
    void refreshTouchBar();
    void refreshLinkModeHint();
    void refreshLabelHandles();
    void placeLabelHandles();

    QPointer<MindMapCanvas> m_canvas;
    FileDialogs* m_fileDialogs = nullptr;
    std::function<void(const QString&)> m_showMessage;
    TouchNodeActionBar* m_touchBar = nullptr;
    LinkModeHint* m_linkHint = nullptr;
    QString m_touchBarKey;
    const AppLocalizations* m_barTexts = nullptr;
    ColorScheme m_barScheme;
    QHash<QString, EdgeLabelHandle*> m_handles;
    QPointer<QWidget> m_edgeDialog;
};
