/*
 * Answers questions about keys and modifiers, and runs key bindings. The pure predicates take a
 * key or a modifier set. The `*Pressed` variants read the live modifier state from QGuiApplication
 * and pass it to those same predicates. Bindings and the back key compare only Control, Shift, Alt
 * and Meta, so the keypad flag never changes a match, and dispatch runs the first matching binding
 * in list order.
 */
#include "utils/keyboard_shortcuts.h"

#include <QGuiApplication>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>

namespace keyboard_shortcuts {

namespace {
// The mask that every comparison goes through; flags outside it, such as KeypadModifier, are
// dropped.
constexpr Qt::KeyboardModifiers kChordModifiers =
    Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier;
} // namespace

bool isPrimary(Qt::KeyboardModifiers modifiers) {
    return modifiers.testFlag(Qt::ControlModifier);
}

bool hasAnyModifier(Qt::KeyboardModifiers modifiers) {
    return (modifiers & kChordModifiers) != Qt::NoModifier;
}

bool isPrimaryShortcutPressed() {
    return isPrimary(QGuiApplication::queryKeyboardModifiers());
}

bool hasAnyModifierPressed() {
    return hasAnyModifier(QGuiApplication::queryKeyboardModifiers());
}

bool isEnterKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool isDeleteKey(int key) {
    return key == Qt::Key_Delete || key == Qt::Key_Backspace;
}

bool isTextInputFocused() {
    QObject* focus = QGuiApplication::focusObject();
    if (!focus)
        return false;
    // Editable fields answer that they take input-method text; read-only ones and buttons do not.
    QInputMethodQueryEvent query(Qt::ImEnabled | Qt::ImReadOnly);
    // sendEvent delivers the query synchronously, so the focus object has filled in its answers by
    // the time they are read; an object that ignores the query leaves ImEnabled unset, which reads
    // as false.
    QCoreApplication::sendEvent(focus, &query);
    return query.value(Qt::ImEnabled).toBool() && !query.value(Qt::ImReadOnly).toBool();
}

bool KeyBinding::matches(int pressedKey, Qt::KeyboardModifiers pressedModifiers) const {
    // Exact equality after masking, so a Control+Return binding does not fire on
    // Control+Shift+Return.
    return pressedKey == key && (pressedModifiers & kChordModifiers) == (modifiers & kChordModifiers);
}

KeyBindings enterShortcutBindings(std::function<void()> action) {
    return {{Qt::Key_Return, Qt::NoModifier, action}, {Qt::Key_Enter, Qt::NoModifier, action}};
}

KeyBindings primaryEnterShortcutBindings(std::function<void()> action) {
    return {{Qt::Key_Return, Qt::ControlModifier, action}, {Qt::Key_Enter, Qt::ControlModifier, action}};
}

bool dispatch(const KeyBindings& bindings, const QKeyEvent& event) {
    // Key releases never match, so each binding acts once per press, including auto-repeats.
    if (event.type() != QEvent::KeyPress)
        return false;
    for (const KeyBinding& binding : bindings) {
        if (binding.matches(event.key(), event.modifiers())) {
            // A binding with an empty action still consumes the press and returns true.
            if (binding.action)
                binding.action();
            return true;
        }
    }
    return false;
}

bool isBackKey(int key, Qt::KeyboardModifiers modifiers) {
    // Alt+Left matches only with no other chord modifier; Alt+Shift+Left does not.
    const Qt::KeyboardModifiers chord = modifiers & kChordModifiers;
    return (key == Qt::Key_Left && chord == Qt::AltModifier) ||
           (key == Qt::Key_Back && chord == Qt::NoModifier);
}

} // namespace keyboard_shortcuts
