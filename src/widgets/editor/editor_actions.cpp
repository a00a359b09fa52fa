/*
 * Creates the editor's actions, gives each its key sequences, connects the commands that only need
 * the controller, and keeps every enabled state in step with the controller. It does this by
 * re-running refresh() on each changed signal. A key press comes in through triggerKey(), which
 * masks it to the four chord modifiers and looks for a matching shortcut, going through m_all in
 * declaration order. stateOf() condenses the controller and the find-bar flag into a State, and
 * setState() maps that State onto the actions.
 */
#include "widgets/editor/editor_actions.h"

#include "l10n/app_localizations.h"
#include "state/zarn_map_controller.h"
#include "widgets/icons/icon_set.h"
#include "widgets/theme/color_scheme.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>

namespace {

// Only these modifiers take part in matching; masking with them drops other flags, such as the
// keypad one, before a press is compared with a shortcut.
constexpr Qt::KeyboardModifiers kChordModifiers =
    Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier;

// `key` with `required` held and any choice of the `optional` modifiers.
QList<QKeySequence> chords(Qt::Key key, Qt::KeyboardModifiers required, Qt::KeyboardModifiers optional = {}) {
    QList<QKeySequence> sequences;
    // The list starts with the required modifiers alone. Each optional modifier then doubles it by
    // adding itself to every entry made so far.
    QList<Qt::KeyboardModifiers> combinations{required};
    for (const Qt::KeyboardModifier modifier :
         {Qt::ShiftModifier, Qt::AltModifier, Qt::MetaModifier, Qt::ControlModifier}) {
        if (!optional.testFlag(modifier))
            continue;
        // n is fixed before the loop, so entries appended during this pass are not combined again.
        // Example: Control required with Shift and Alt optional gives Ctrl, Ctrl+Shift, Ctrl+Alt
        // and Ctrl+Shift+Alt.
        for (qsizetype i = 0, n = combinations.size(); i < n; ++i)
            combinations.append(combinations[i] | modifier);
    }
    for (const Qt::KeyboardModifiers modifiers : combinations)
        sequences.append(QKeySequence(QKeyCombination(modifiers, key)));
    return sequences;
}

// Each key becomes one sequence with no modifiers. Matching is exact, so Shift+Delete does not
// match the Delete sequence.
QList<QKeySequence> plain(std::initializer_list<Qt::Key> keys) {
    QList<QKeySequence> sequences;
    for (const Qt::Key key : keys)
        sequences.append(QKeySequence(key));
    return sequences;
}

} // namespace

EditorActions::EditorActions(ZarnMapController& controller, QObject* parent)
    : QObject(parent), m_controller(controller) {
    // Control is the primary modifier; the extra modifiers each command tolerates are listed with it.
    save->setShortcuts(
        chords(Qt::Key_S, Qt::ControlModifier, Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier));
    // Shift is not optional for undo, so Ctrl+Shift+Z matches only redo's list.
    undo->setShortcuts(chords(Qt::Key_Z, Qt::ControlModifier, Qt::AltModifier | Qt::MetaModifier));
    redo->setShortcuts(
        chords(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, Qt::AltModifier | Qt::MetaModifier));
    addChild->setShortcuts(plain({Qt::Key_Return, Qt::Key_Enter, Qt::Key_Tab}));
    addSibling->setShortcuts(plain({Qt::Key_Insert}));
    deleteNode->setShortcuts(plain({Qt::Key_Delete, Qt::Key_Backspace}));
    toggleFold->setShortcuts(plain({Qt::Key_Space}));
    editNode->setShortcuts(plain({Qt::Key_F2}));
    selectLeft->setShortcuts(plain({Qt::Key_Left}));
    selectRight->setShortcuts(plain({Qt::Key_Right}));
    selectUp->setShortcuts(plain({Qt::Key_Up}));
    selectDown->setShortcuts(plain({Qt::Key_Down}));
    selectParent->setShortcuts(plain({Qt::Key_PageUp}));
    // View keys: Control alone, or with the Shift that some layouts need for "+".
    resetView->setShortcuts(chords(Qt::Key_0, Qt::ControlModifier, Qt::ShiftModifier));
    // Each key with optional Shift gives two sequences, so zoom in has four.
    zoomIn->setShortcuts(chords(Qt::Key_Equal, Qt::ControlModifier, Qt::ShiftModifier) +
                         chords(Qt::Key_Plus, Qt::ControlModifier, Qt::ShiftModifier));
    zoomOut->setShortcuts(chords(Qt::Key_Minus, Qt::ControlModifier, Qt::ShiftModifier));
    // F5, as presentation programs start a show.
    openStage->setShortcuts(plain({Qt::Key_F5}));
    // These take exactly one combination; with an extra modifier held they do not match.
    find->setShortcuts({QKeySequence(Qt::ControlModifier | Qt::Key_F)});
    replace->setShortcuts({QKeySequence(Qt::ControlModifier | Qt::Key_H)});
    findNext->setShortcuts(plain({Qt::Key_F3}));
    findPrevious->setShortcuts({QKeySequence(Qt::ShiftModifier | Qt::Key_F3)});
    closeFind->setShortcuts(plain({Qt::Key_Escape}));
    copy->setShortcuts({QKeySequence(Qt::ControlModifier | Qt::Key_C)});
    cut->setShortcuts({QKeySequence(Qt::ControlModifier | Qt::Key_X)});
    paste->setShortcuts({QKeySequence(Qt::ControlModifier | Qt::Key_V)});
    // Widget context, with the actions never added to a widget, keeps Qt's shortcut handling from
    // firing them; keys reach them only through triggerKey().
    for (QAction* action : m_all)
        action->setShortcutContext(Qt::WidgetShortcut);

    connect(undo, &QAction::triggered, this, [this] { m_controller.undo(); });
    connect(redo, &QAction::triggered, this, [this] { m_controller.redo(); });
    connect(toggleFold, &QAction::triggered, this, [this] {
        if (const std::optional<QString> selected = m_controller.selectedNodeId())
            m_controller.toggleCollapsed(*selected);
    });
    connect(selectParent, &QAction::triggered, this, [this] {
        if (const std::optional<QString> parent = selectedParent())
            m_controller.selectNode(*parent);
    });
    // Every controller change recomputes the enabled states. The direct call below sets them once
    // before any change arrives.
    connect(&m_controller, &ZarnMapController::changed, this, &EditorActions::refresh);
    refresh();
}

// Each action is appended as it is made, so m_all follows declaration order. actionForKey()
// searches in that order.
QAction* EditorActions::make(const QString& name) {
    auto* action = new QAction(this);
    action->setObjectName(name);
    m_all.append(action);
    return action;
}

void EditorActions::setTexts(const AppLocalizations& l10n) {
    save->setText(l10n.save());
    undo->setText(l10n.editorUndo());
    redo->setText(l10n.editorRedo());
    addChild->setText(l10n.addChild());
    deleteNode->setText(l10n.deleteAction());
    toggleFold->setText(l10n.canvasFoldBranch());
    editNode->setText(l10n.editNode());
    selectParent->setText(l10n.actionSelectParent());
    resetView->setText(l10n.stageResetView());
    zoomIn->setText(l10n.editorZoomIn());
    zoomOut->setText(l10n.editorZoomOut());
    openStage->setText(l10n.editorStage());
    find->setText(l10n.editorFindBar());
    replace->setText(l10n.writingReplace());
    closeFind->setText(l10n.editorFindClose());
}

void EditorActions::setLook(const ColorScheme& scheme) {
    undo->setIcon(glyphIcon(Glyph::undo, scheme.onSurface));
    redo->setIcon(glyphIcon(Glyph::redo, scheme.onSurface));
    save->setIcon(glyphIcon(Glyph::save, scheme.onSurface));
    // On the filled stage button.
    openStage->setIcon(glyphIcon(Glyph::fullScreen, scheme.onPrimary));
}

// hasNode needs both a selected map and a selected node id. nodeHasParent also needs the node's
// parent id to name a node that is found on the map.
EditorActions::State EditorActions::stateOf(const ZarnMapController& controller) const {
    State state;
    state.findOpen = m_findOpen;
    const std::optional<ZarnMap> map = controller.selectedMap();
    const std::optional<QString>& selected = controller.selectedNodeId();
    state.hasMap = map.has_value();
    state.hasNode = map && selected;
    state.nodeIsRoot = state.hasNode && *selected == map->rootNodeId();
    if (state.hasNode) {
        // The selected id may be missing from the map; then node is null and the node counts as
        // having no parent.
        const ZarnNode* node = map->findNode(*selected);
        const std::optional<QString> parent = node ? node->parentId() : std::nullopt;
        state.nodeHasParent = parent && !parent->isEmpty() && map->findNode(*parent);
    }
    state.canUndo = controller.canUndo();
    state.canRedo = controller.canRedo();
    return state;
}

void EditorActions::refresh() {
    setState(stateOf(m_controller));
}

// Only this object knows whether the find bar is open, so the states are refreshed at once; this
// is what enables or disables closeFind.
void EditorActions::setFindOpen(bool open) {
    m_findOpen = open;
    refresh();
}

void EditorActions::setState(const State& state) {
    // Saving stays enabled in every state, even with no map.
    save->setEnabled(true);
    undo->setEnabled(state.canUndo);
    redo->setEnabled(state.canRedo);
    for (QAction* action :
         {resetView, zoomIn, zoomOut, openStage, find, replace, findNext, findPrevious, paste})
        action->setEnabled(state.hasMap);
    closeFind->setEnabled(state.hasMap && state.findOpen);
    copy->setEnabled(state.hasNode);
    cut->setEnabled(state.hasNode);
    for (QAction* action :
         {addChild, addSibling, toggleFold, editNode, selectLeft, selectRight, selectUp, selectDown})
        action->setEnabled(state.hasNode);
    // The root node can be selected but not deleted.
    deleteNode->setEnabled(state.hasNode && !state.nodeIsRoot);
    selectParent->setEnabled(state.hasNode && state.nodeHasParent);
}

// Only these five actions stay usable while a text field has the focus.
bool EditorActions::worksWhileTyping(const QAction* action) const {
    return action == save || action == find || action == replace || action == findNext ||
           action == findPrevious;
}

// Returning early on stateOf's check means the dereferences below run only when the map, the
// selected node and its parent node all exist.
std::optional<QString> EditorActions::selectedParent() const {
    if (!stateOf(m_controller).nodeHasParent)
        return std::nullopt;
    const std::optional<ZarnMap> map = m_controller.selectedMap();
    return map->findNode(*m_controller.selectedNodeId())->parentId();
}

QAction* EditorActions::actionForKey(int key, Qt::KeyboardModifiers modifiers, bool textInputFocused) const {
    // Example: a keypad Enter press carries the keypad flag, which the mask drops, so it matches
    // the plain Key_Enter sequence of addChild.
    const QKeySequence pressed(QKeyCombination(modifiers & kChordModifiers, Qt::Key(key)));
    for (QAction* action : m_all) {
        // Typing, the field's own undo, clipboard, Enter and Delete belong to the field.
        if (textInputFocused && !worksWhileTyping(action))
            continue;
        // The first action whose list holds the press decides the result. If that action is
        // disabled, null is returned without looking further, so Delete with the root selected
        // finds deleteNode and gives null.
        if (action->shortcuts().contains(pressed))
            return action->isEnabled() ? action : nullptr;
    }
    return nullptr;
}

bool EditorActions::triggerKey(const QKeyEvent& event, bool textInputFocused) {
    // Only fresh presses count. A release or an auto-repeat returns false, so holding Delete
    // removes one node.
    if (event.type() != QEvent::KeyPress || event.isAutoRepeat())
        return false;
    QAction* action = actionForKey(event.key(), event.modifiers(), textInputFocused);
    if (action) {
        action->trigger();
        return true;
    }
    // Ctrl+Z belongs to the editor even with nothing to undo, so it never reaches an outer handler.
    const QKeySequence pressed(QKeyCombination(event.modifiers() & kChordModifiers, Qt::Key(event.key())));
    // Outside a text field an undo or redo chord returns true even when no action ran. In a text
    // field it returns false, so the field handles it.
    return !textInputFocused && (undo->shortcuts().contains(pressed) || redo->shortcuts().contains(pressed));
}
