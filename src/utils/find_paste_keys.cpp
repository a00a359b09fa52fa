/*
 * Turns one key event, with the editor's focus, find-bar and selection state, into a single find
 * or clipboard action; the find keys are checked before the text-focus test so they also work
 * while typing, and the clipboard keys only after it.
 */
#include "utils/find_paste_keys.h"

namespace find_paste_keys {

Action action(const Input& input) {
    // Releases, auto-repeats and having no selected map are all ignored, so holding Control+F acts
    // once.
    if (!input.isPress || input.isAutoRepeat || !input.hasSelectedMap)
        return Action::ignore;
    // Num Lock (the keypad flag) does not matter; every other modifier must be exactly as bound.
    const Qt::KeyboardModifiers modifiers =
        input.modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    if (modifiers == Qt::ControlModifier && input.key == Qt::Key_F)
        return Action::openFind;
    if (modifiers == Qt::ControlModifier && input.key == Qt::Key_H)
        return Action::openReplace;
    if (input.key == Qt::Key_F3 && (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier)) {
        // F3 or Shift+F3 with the bar closed opens it instead of searching.
        if (!input.findOpen)
            return Action::openFind;
        return modifiers == Qt::ShiftModifier ? Action::findPrevious : Action::findNext;
    }
    if (input.textInputFocused)
        return Action::ignore;
    if (input.key == Qt::Key_Escape && modifiers == Qt::NoModifier)
        return input.findOpen ? Action::closeFind : Action::ignore;
    // Only Control by itself counts from here, so Control+Shift+V, for example, is ignored.
    if (modifiers != Qt::ControlModifier)
        return Action::ignore;
    switch (input.key) {
    case Qt::Key_C:
        return input.hasSelectedNode ? Action::copy : Action::ignore;
    case Qt::Key_X:
        return input.hasSelectedNode ? Action::cut : Action::ignore;
    case Qt::Key_V:
        return Action::paste;
    default:
        return Action::ignore;
    }
}

} // namespace find_paste_keys
