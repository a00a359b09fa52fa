// The editor's find and clipboard keys, beside its other shortcuts.
#include "screens/editor_clipboard.h"
#include "screens/editor_find.h"
#include "screens/editor_screen.h"
#include "state/zarn_map_controller.h"
#include "utils/find_paste_keys.h"
#include "utils/keyboard_shortcuts.h"
#include "widgets/canvas/mind_map_canvas.h"
#include "widgets/ui_context.h"

#include <QKeyEvent>

// Returns true when a find or clipboard action consumed the key, and false so that other shortcut
// handling can see it. find_paste_keys::action makes the decision; this method only collects the
// state that decision needs and then carries it out.
bool EditorScreen::handleFindPasteKey(const QKeyEvent& event) {
    using find_paste_keys::Action;
    const ZarnMapController& controller = m_context.controller();
    // The snapshot also carries the press, auto-repeat and text-focus flags, so the mapping can
    // tell a shortcut apart from a key typed into a field.
    const find_paste_keys::Input input{.key = event.key(),
                                       .modifiers = event.modifiers(),
                                       .isPress = event.type() == QEvent::KeyPress,
                                       .isAutoRepeat = event.isAutoRepeat(),
                                       .textInputFocused = keyboard_shortcuts::isTextInputFocused(),
                                       .findOpen = m_find->isOpen(),
                                       .hasSelectedMap = controller.selectedMap().has_value(),
                                       .hasSelectedNode = controller.selectedNodeId().has_value()};
    switch (find_paste_keys::action(input)) {
    case Action::ignore:
        return false;
    case Action::openFind:
        // Any in-place node edit is committed first, so it is finished rather than left open under
        // the find bar. The same happens before the replace bar opens.
        m_canvas->commitEditing();
        m_find->open();
        return true;
    case Action::openReplace:
        m_canvas->commitEditing();
        m_find->openReplace();
        return true;
    case Action::findNext:
        // The find steps and Close act on the bar. Whether they apply while it is shut is left to
        // the mapping, which is given findOpen.
        m_find->next();
        return true;
    case Action::findPrevious:
        m_find->previous();
        return true;
    case Action::closeFind:
        m_find->close();
        return true;
    case Action::copy:
        m_clipboard->copySelected();
        return true;
    case Action::cut:
        m_clipboard->cutSelected();
        return true;
    case Action::paste:
        m_clipboard->paste();
        return true;
    }
    // Reached only if action() returns a value outside the listed enumerators; the key then stays
    // unhandled.
    return false;
}
