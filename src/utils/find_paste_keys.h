#pragma once

#include <Qt>

// The editor's keys for finding and for the clipboard, decided as a pure function of the key, the
// modifiers and the focus, beside the editor's other keys.
namespace find_paste_keys {

enum class Action { ignore, openFind, openReplace, findNext, findPrevious, closeFind, copy, cut, paste };

struct Input {
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    bool isPress = true;
    bool isAutoRepeat = false;
    bool textInputFocused = false;
    bool findOpen = false;
    bool hasSelectedMap = false;
    bool hasSelectedNode = false;
};

// Control+F (and F3 while the bar is closed) open the find bar, also while typing; F3 / Shift+F3 go to
// the next / previous match; Control+H opens it with its replace row; Escape closes the bar. Control+C, X and
// V act only when no text field has the focus, so a field keeps its own clipboard. Holding a key acts once.
Action action(const Input& input);

} // namespace find_paste_keys
