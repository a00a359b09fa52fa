#pragma once

#include <QList>
#include <Qt>
#include <functional>

class QKeyEvent;

// The shared key functions of the program. Control is the primary modifier on every platform; Meta never
// stands in for it. Keypad Enter and Enter are treated alike, and so are Delete and Backspace.
namespace keyboard_shortcuts {

// True while a Control key is held (read from the application's current keyboard state).
bool isPrimaryShortcutPressed();
// True while any Alt, Control, Meta or Shift key is held.
bool hasAnyModifierPressed();
// The same questions for the modifiers an event carried; Num Lock (the keypad flag) is ignored.
bool isPrimary(Qt::KeyboardModifiers modifiers);
bool hasAnyModifier(Qt::KeyboardModifiers modifiers);

bool isEnterKey(int key);
bool isDeleteKey(int key);

// True when the object holding the keyboard focus accepts typed text (an editable field); false when
// nothing has the focus.
bool isTextInputFocused();

// One trigger key with the exact state of Control, Shift, Alt and Meta it needs.
struct KeyBinding {
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    std::function<void()> action;

    // Auto-repeated presses match too; the keypad flag is ignored.
    bool matches(int pressedKey, Qt::KeyboardModifiers pressedModifiers) const;
};
using KeyBindings = QList<KeyBinding>;

// Enter and keypad Enter with no modifier.
KeyBindings enterShortcutBindings(std::function<void()> action);
// Control+Enter and Control+keypad Enter with no other modifier.
KeyBindings primaryEnterShortcutBindings(std::function<void()> action);
// Runs the first binding that matches the key press; false when none does.
bool dispatch(const KeyBindings& bindings, const QKeyEvent& event);

// Alt+Left, or the keyboard's Back key: the page shown goes back to the one below it.
bool isBackKey(int key, Qt::KeyboardModifiers modifiers);

} // namespace keyboard_shortcuts
