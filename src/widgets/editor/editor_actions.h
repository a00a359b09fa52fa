#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <Qt>
#include <optional>

class AppLocalizations;
class QAction;
struct ColorScheme;
class QKeyEvent;
class ZarnMapController;

// The editor's commands, one QAction each. Their texts, keys and enabled states are set here, from
// the controller's state; the keys, the toolbar and the screen trigger the actions instead of
// calling the work themselves. Commands that only need the controller are carried out here; the
// editor screen connects the ones that need the screen (dialogs, the inline editor, the view).
// The keys reach the actions through the screen's key handler, not Qt's shortcut map, so that a
// focused text field keeps its own keys: the actions are never added to a widget.
class EditorActions final : public QObject {
    Q_OBJECT

    // Declared before the actions, which are made (and listed) as the object is built.
    ZarnMapController& m_controller;
    QList<QAction*> m_all;
    bool m_findOpen = false;

public:
    // What the enabled states are computed from.
    struct State {
        bool hasMap = false;
        bool hasNode = false;
        bool nodeIsRoot = false;
        bool nodeHasParent = false;
        bool canUndo = false;
        bool canRedo = false;
        bool findOpen = false;
    };

    explicit EditorActions(ZarnMapController& controller, QObject* parent = nullptr);

    QAction* const save = make(QStringLiteral("save"));
    QAction* const undo = make(QStringLiteral("undo"));
    QAction* const redo = make(QStringLiteral("redo"));
    QAction* const addChild = make(QStringLiteral("addChild"));
    QAction* const addSibling = make(QStringLiteral("addSibling"));
    QAction* const deleteNode = make(QStringLiteral("deleteNode"));
    QAction* const toggleFold = make(QStringLiteral("toggleFold"));
    QAction* const editNode = make(QStringLiteral("editNode"));
    QAction* const selectLeft = make(QStringLiteral("selectLeft"));
    QAction* const selectRight = make(QStringLiteral("selectRight"));
    QAction* const selectUp = make(QStringLiteral("selectUp"));
    QAction* const selectDown = make(QStringLiteral("selectDown"));
    QAction* const selectParent = make(QStringLiteral("selectParent"));
    QAction* const resetView = make(QStringLiteral("resetView"));
    QAction* const zoomIn = make(QStringLiteral("zoomIn"));
    QAction* const zoomOut = make(QStringLiteral("zoomOut"));
    QAction* const openStage = make(QStringLiteral("openStage"));
    // Finding and the clipboard. F3 and Shift+F3 open a closed find bar.
    QAction* const find = make(QStringLiteral("find"));
    QAction* const replace = make(QStringLiteral("replace"));
    QAction* const findNext = make(QStringLiteral("findNext"));
    QAction* const findPrevious = make(QStringLiteral("findPrevious"));
    QAction* const closeFind = make(QStringLiteral("closeFind"));
    QAction* const copy = make(QStringLiteral("copy"));
    QAction* const cut = make(QStringLiteral("cut"));
    QAction* const paste = make(QStringLiteral("paste"));

    const QList<QAction*>& all() const { return m_all; }

    void setTexts(const AppLocalizations& l10n);
    // The icons of the commands the toolbar shows.
    void setLook(const ColorScheme& scheme);
    // Enables the actions for this state (refresh() reads it from the controller).
    void setState(const State& state);
    void refresh();
    // Whether the find bar is open (the controller does not know it).
    void setFindOpen(bool open);
    State stateOf(const ZarnMapController& controller) const;

    // The enabled action a key press triggers, or null. Only saving and finding work while a text
    // field has the focus, so a field keeps its own keys and clipboard; the keypad flag is ignored.
    QAction* actionForKey(int key, Qt::KeyboardModifiers modifiers, bool textInputFocused) const;
    // Triggers the action of a key press (a held key acts once); false when the key is not one.
    // Undo and redo keys are taken even when there is nothing to undo or redo.
    bool triggerKey(const QKeyEvent& event, bool textInputFocused);

private:
    QAction* make(const QString& name);
    bool worksWhileTyping(const QAction* action) const;
    // The parent of the selected node, when it has one on the map.
    std::optional<QString> selectedParent() const;
};
