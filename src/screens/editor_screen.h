#pragma once

#include "models/zarn_map.h"
#include "services/formats/interchange_service.h"
#include "utils/map_navigation.h"
#include "utils/monotonic_clock.h"
#include "widgets/editor/editor_print_action.h"
#include "widgets/page_stack.h"

#include <QFuture>
#include <QHash>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class EditorBody;
class EditorActions;
class EditorClipboard;
class EditorFind;
class MindMapCanvas;
class EditorToolbar;
class OutlinePanel;
class QLabel;
class QStackedWidget;
class ReferenceDocumentsPanel;
class UiContext;
struct ControllerChange;

struct EditorScreenOptions {
    // Open the inline editor on the selected node once the screen has been drawn (after "New map").
    bool editSelectedNodeOnOpen = false;
};

// The screen on which the controller's selected map is edited: the toolbar above the canvas between
// the optional documents and outline panels. It holds the keyboard focus that carries the editor's
// shortcuts (keys no focused control consumed end here), asks the canvas to open the inline editor,
// confirms deletions and runs the print and export menu. Every change goes to the controller.
class EditorScreen : public QWidget, public BackNavigable {
    Q_OBJECT

public:
    using Options = EditorScreenOptions;

    explicit EditorScreen(UiContext& context, Options options = {}, QWidget* parent = nullptr);
    ~EditorScreen() override;

    EditorToolbar* toolbar() const { return m_toolbar; }
    EditorBody* body() const { return m_body; }
    OutlinePanel* outlinePanel() const { return m_outline; }
    ReferenceDocumentsPanel* documentsPanel() const { return m_documents; }
    MindMapCanvas* canvas() const { return m_canvas; }
    // One monotonic clock for the canvas's animations and the panels' slides.
    void setClock(const MonotonicClock& clock);
    // Applies every running animation's frame for the clock's current time (tests call it).
    void applyAnimationFrames();
    // Find in the map and the clipboard (Control+F, F3, Control+C, X, V).
    EditorFind* find() const { return m_find; }
    EditorClipboard& clipboard() const { return *m_clipboard; }
    // "ZarnMap - <title>", or the not-found title.
    const QString& windowTitleText() const { return m_windowTitle; }
    bool isShowingMap() const;

    // The editor's commands, with their keys and enabled states.
    EditorActions* actions() const { return m_actions; }

    // Actions of the toolbar, the shortcuts and the panels.
    void saveSelectedMap();
    void exportSelectedMap();
    void addReferenceDocument();
    void handlePrintAction(EditorPrintAction action);
    // Writes the selected map as OPML, Markdown or FreeMind (editor_screen_interchange.cpp).
    void exportForOtherEditors(InterchangeService::ExportFormat format);
    static std::optional<InterchangeService::ExportFormat> interchangeFormatOf(EditorPrintAction action);
    void requestNodeEdit(const std::optional<QString>& nodeId);
    void confirmDeleteNode(const QString& nodeId, bool onlyThisNode);
    void confirmDeleteReferenceDocument(const QString& documentId);
    void takeKeyboardFocus();
    // Back to the home screen, as the Home button does.
    void navigateBack() override { goHome(); }

Q_SIGNALS:
    void windowTitleChanged(const QString& title);
    // The stage was asked for; whoever owns the pages opens it over the editor.
    void stageRequested();
    void closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Tab adds a child instead of moving the focus, also while the canvas holds it.
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildEditorPage();
    void buildNotFoundPage();
    void connectActions();
    // Each host operation of the canvas to the controller (editor_screen_actions.cpp).
    void connectCanvas();
    void connectToolbar();
    void connectFindAndClipboard();
    void connectPanels();
    void refresh();
    // The editor's key decision carried out; false when the key is not the editor's.
    bool handleKey(QKeyEvent* event);
    // Moves the selection with an arrow key among the nodes the canvas shows.
    void selectToward(map_navigation::Direction direction);
    // Hands the canvas the map, the selection, the settings and the edit request.
    void refreshCanvas(const ControllerChange* change);
    void applyLook();
    void updateMetrics();
    void goHome();
    void addAndEdit(const std::function<std::optional<QString>()>& add);
    void addChildAndEdit(const QString& parentId);
    void setBusy(bool busy);
    // The Menu key or Shift+F10 opens the selected node's menu at the node: the keyboard's way to
    // everything the right button offers.
    bool openNodeMenuFromKeyboard(const QKeyEvent& event);

    UiContext& m_context;
    Options m_options;
    EditorActions* m_actions = nullptr;
    bool m_initialEditDone = false;
    std::optional<QString> m_editRequestNodeId;
    int m_editRequestCount = 0;
    int m_busyCount = 0;
    std::optional<ZarnMap> m_hiddenCountsOf;
    QHash<QString, int> m_hiddenCounts;
    QString m_windowTitle;

    QStackedWidget* m_pages = nullptr;
    QWidget* m_notFound = nullptr;
    QLabel* m_notFoundTitle = nullptr;
    QLabel* m_notFoundText = nullptr;
    QLabel* m_notFoundIcon = nullptr;
    class QToolButton* m_notFoundBack = nullptr;
    QWidget* m_editor = nullptr;
    EditorToolbar* m_toolbar = nullptr;
    EditorBody* m_body = nullptr;
    MindMapCanvas* m_canvas = nullptr;
    OutlinePanel* m_outline = nullptr;
    ReferenceDocumentsPanel* m_documents = nullptr;
    EditorFind* m_find = nullptr;
    std::unique_ptr<EditorClipboard> m_clipboard;
};
