#pragma once

#include "widgets/theme/color_scheme.h"

#include <QHash>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <functional>

class AppLocalizations;
class CanvasCommands;
class EdgeLabelHandle;
class FileDialogs;
class LinkModeHint;
class MindMapCanvas;
class QMenu;
class TouchNodeActionBar;

// Everything on a canvas that is chosen from a menu or typed into a dialog: the canvas, node and
// arrow menus, the notes, link and arrow-label dialogs, picture picking, the colour sheet, the
// touch action bar and the label handles of reference arrows. It listens to the canvas's requests,
// reads the canvas's current inputs whenever it acts (a menu or dialog that closes after a rebuild
// uses what the canvas holds then) and reports the result through the canvas's host operation
// signals. The menus and the touch bar show the canvas's one set of commands (`commands()`), aimed
// at what they were opened on. Owned by the canvas.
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

    // The commands of the menus and the touch bar.
    CanvasCommands* commands() const { return m_commands; }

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
    const AppLocalizations& l10n() const;
    QWidget* popupParent() const;
    void connectCommands();
    // Opens a menu of the commands; they stay aimed at what it was opened on while it is open.
    void openMenu(QMenu* menu, QPoint screenPosition);

    void refreshOverlays();
    void refreshTouchBar();
    void refreshLinkModeHint();
    void refreshLabelHandles();
    void placeLabelHandles();

    QPointer<MindMapCanvas> m_canvas;
    FileDialogs* m_fileDialogs = nullptr;
    std::function<void(const QString&)> m_showMessage;
    CanvasCommands* m_commands = nullptr;
    QPointer<QMenu> m_openMenu;
    TouchNodeActionBar* m_touchBar = nullptr;
    LinkModeHint* m_linkHint = nullptr;
    const AppLocalizations* m_barTexts = nullptr;
    ColorScheme m_barScheme;
    QHash<QString, EdgeLabelHandle*> m_handles;
    QPointer<QWidget> m_edgeDialog;
};
