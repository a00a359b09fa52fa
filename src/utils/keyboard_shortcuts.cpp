#include "utils/keyboard_shortcuts.h"

#include <QGuiApplication>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>

namespace keyboard_shortcuts {

namespace {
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
    QCoreApplication::sendEvent(focus, &query);
    return query.value(Qt::ImEnabled).toBool() && !query.value(Qt::ImReadOnly).toBool();
}

bool KeyBinding::matches(int pressedKey, Qt::KeyboardModifiers pressedModifiers) const {
    return pressedKey == key && (pressedModifiers & kChordModifiers) == (modifiers & kChordModifiers);
}

KeyBindings enterShortcutBindings(std::function<void()> action) {
    return {{Qt::Key_Return, Qt::NoModifier, action}, {Qt::Key_Enter, Qt::NoModifier, action}};
}

KeyBindings primaryEnterShortcutBindings(std::function<void()> action) {
    return {{Qt::Key_Return, Qt::ControlModifier, action}, {Qt::Key_Enter, Qt::ControlModifier, action}};
}

bool dispatch(const KeyBindings& bindings, const QKeyEvent& event) {
    if (event.type() != QEvent::KeyPress)
        return false;
    for (const KeyBinding& binding : bindings) {
        if (binding.matches(event.key(), event.modifiers())) {
            if (binding.action)
                binding.action();
            return true;
        }
    }
    return false;
}

EditorKeyAction editorKeyAction(const EditorKeyInput& input) {
    // Holding a key acts once.
    if (!input.isPress || input.isAutoRepeat)
        return EditorKeyAction::ignore;
    const bool control = isPrimary(input.modifiers);
    if (control && input.key == Qt::Key_S)
        return EditorKeyAction::save;
    // Typing, the field's own undo, Enter and Delete belong to the field.
    if (input.textInputFocused)
        return EditorKeyAction::ignore;
    if (control && input.key == Qt::Key_Z)
        return input.modifiers.testFlag(Qt::ShiftModifier) ? EditorKeyAction::redo : EditorKeyAction::undo;
    // View keys: Control alone, or with the Shift that some layouts need for "+".
    if (input.hasSelectedMap && control && !(input.modifiers & (Qt::AltModifier | Qt::MetaModifier))) {
        switch (input.key) {
        case Qt::Key_0:
            return EditorKeyAction::resetView;
        case Qt::Key_Equal:
        case Qt::Key_Plus:
            return EditorKeyAction::zoomIn;
        case Qt::Key_Minus:
            return EditorKeyAction::zoomOut;
        default:
            break;
        }
    }
    if (input.hasSelectedMap && input.key == Qt::Key_F5 && !hasAnyModifier(input.modifiers))
        return EditorKeyAction::openStage;
    if (!input.hasSelectedMap || !input.hasSelectedNode)
        return EditorKeyAction::ignore;
    if (hasAnyModifier(input.modifiers))
        return EditorKeyAction::ignore;
    if (isEnterKey(input.key) || input.key == Qt::Key_Tab)
        return EditorKeyAction::addChild;
    if (input.key == Qt::Key_Insert)
        return EditorKeyAction::addSibling;
    if (isDeleteKey(input.key))
        return input.selectedNodeIsRoot ? EditorKeyAction::ignore : EditorKeyAction::deleteNode;
    switch (input.key) {
    case Qt::Key_Space:
        return EditorKeyAction::toggleFold;
    case Qt::Key_F2:
        return EditorKeyAction::editNode;
    case Qt::Key_Left:
        return EditorKeyAction::selectLeft;
    case Qt::Key_Right:
        return EditorKeyAction::selectRight;
    case Qt::Key_Up:
        return EditorKeyAction::selectUp;
    case Qt::Key_Down:
        return EditorKeyAction::selectDown;
    default:
        return EditorKeyAction::ignore;
    }
}

bool isBackKey(int key, Qt::KeyboardModifiers modifiers) {
    const Qt::KeyboardModifiers chord = modifiers & kChordModifiers;
    return (key == Qt::Key_Left && chord == Qt::AltModifier) ||
           (key == Qt::Key_Back && chord == Qt::NoModifier);
}

} // namespace keyboard_shortcuts
