#include "utils/keyboard_shortcuts.h"

#include <QKeyEvent>
#include <QTest>

using namespace keyboard_shortcuts;
Q_DECLARE_METATYPE(keyboard_shortcuts::EditorKeyAction)

class TestKeyboardShortcuts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void editorKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<bool>("textFocused");
        QTest::addColumn<bool>("hasNode");
        QTest::addColumn<bool>("isRoot");
        QTest::addColumn<EditorKeyAction>("expected");
        const int ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, alt = Qt::AltModifier,
                  meta = Qt::MetaModifier, keypad = Qt::KeypadModifier, none = 0;
        using A = EditorKeyAction;
        QTest::newRow("ctrl+s saves") << int(Qt::Key_S) << ctrl << false << false << true << false << A::save;
        QTest::newRow("ctrl+s saves while typing")
            << int(Qt::Key_S) << ctrl << false << true << true << false << A::save;
        QTest::newRow("ctrl+shift+alt+s saves")
            << int(Qt::Key_S) << (ctrl | shift | alt) << false << false << false << false << A::save;
        QTest::newRow("meta+s does nothing")
            << int(Qt::Key_S) << meta << false << false << true << false << A::ignore;
        QTest::newRow("ctrl+z undoes")
            << int(Qt::Key_Z) << ctrl << false << false << false << false << A::undo;
        QTest::newRow("ctrl+alt+z undoes")
            << int(Qt::Key_Z) << (ctrl | alt) << false << false << true << false << A::undo;
        QTest::newRow("ctrl+shift+z redoes")
            << int(Qt::Key_Z) << (ctrl | shift) << false << false << true << false << A::redo;
        QTest::newRow("ctrl+z in a field is the field's")
            << int(Qt::Key_Z) << ctrl << false << true << true << false << A::ignore;
        QTest::newRow("ctrl+y does nothing")
            << int(Qt::Key_Y) << ctrl << false << false << true << false << A::ignore;
        QTest::newRow("meta+z does nothing")
            << int(Qt::Key_Z) << meta << false << false << true << false << A::ignore;
        QTest::newRow("enter adds a child")
            << int(Qt::Key_Return) << none << false << false << true << false << A::addChild;
        QTest::newRow("keypad enter adds a child")
            << int(Qt::Key_Enter) << keypad << false << false << true << false << A::addChild;
        QTest::newRow("held enter acts once")
            << int(Qt::Key_Return) << none << true << false << true << false << A::ignore;
        QTest::newRow("enter without selection")
            << int(Qt::Key_Return) << none << false << false << false << false << A::ignore;
        QTest::newRow("enter in a field")
            << int(Qt::Key_Return) << none << false << true << true << false << A::ignore;
        QTest::newRow("alt+enter does nothing")
            << int(Qt::Key_Return) << alt << false << false << true << false << A::ignore;
        QTest::newRow("delete asks") << int(Qt::Key_Delete) << none << false << false << true << false
                                     << A::deleteNode;
        QTest::newRow("backspace asks")
            << int(Qt::Key_Backspace) << none << false << false << true << false << A::deleteNode;
        QTest::newRow("delete on the root")
            << int(Qt::Key_Delete) << none << false << false << true << true << A::ignore;
        QTest::newRow("shift+delete does nothing")
            << int(Qt::Key_Delete) << shift << false << false << true << false << A::ignore;
        QTest::newRow("other keys") << int(Qt::Key_A) << none << false << false << true << false << A::ignore;

        QTest::newRow("tab adds a child")
            << int(Qt::Key_Tab) << none << false << false << true << false << A::addChild;
        QTest::newRow("shift+tab does nothing")
            << int(Qt::Key_Tab) << shift << false << false << true << false << A::ignore;
        QTest::newRow("space folds") << int(Qt::Key_Space) << none << false << false << true << true
                                     << A::toggleFold;
        QTest::newRow("space in a field types")
            << int(Qt::Key_Space) << none << false << true << true << false << A::ignore;
        QTest::newRow("f2 edits") << int(Qt::Key_F2) << none << false << false << true << false
                                  << A::editNode;
        QTest::newRow("left") << int(Qt::Key_Left) << keypad << false << false << true << true
                              << A::selectLeft;
        QTest::newRow("right") << int(Qt::Key_Right) << none << false << false << true << false
                               << A::selectRight;
        QTest::newRow("up") << int(Qt::Key_Up) << none << false << false << true << false << A::selectUp;
        QTest::newRow("down") << int(Qt::Key_Down) << none << false << false << true << false
                              << A::selectDown;
        QTest::newRow("held arrow acts once")
            << int(Qt::Key_Down) << none << true << false << true << false << A::ignore;
        QTest::newRow("arrow without selection")
            << int(Qt::Key_Down) << none << false << false << false << false << A::ignore;
        QTest::newRow("shift+arrow does nothing")
            << int(Qt::Key_Down) << shift << false << false << true << false << A::ignore;
        QTest::newRow("arrow in a field moves the caret")
            << int(Qt::Key_Left) << none << false << true << true << false << A::ignore;
        QTest::newRow("ctrl+0 resets the view")
            << int(Qt::Key_0) << ctrl << false << false << false << false << A::resetView;
        QTest::newRow("ctrl+= zooms in")
            << int(Qt::Key_Equal) << ctrl << false << false << true << false << A::zoomIn;
        QTest::newRow("ctrl+shift++ zooms in")
            << int(Qt::Key_Plus) << (ctrl | shift) << false << false << true << false << A::zoomIn;
        QTest::newRow("ctrl+- zooms out")
            << int(Qt::Key_Minus) << ctrl << false << false << true << false << A::zoomOut;
        QTest::newRow("ctrl+alt+- does nothing")
            << int(Qt::Key_Minus) << (ctrl | alt) << false << false << true << false << A::ignore;
        QTest::newRow("f5 opens the stage, also with nothing selected")
            << int(Qt::Key_F5) << none << false << false << false << false << A::openStage;
        QTest::newRow("f5 while typing is the field's")
            << int(Qt::Key_F5) << none << false << true << true << false << A::ignore;
        QTest::newRow("ctrl+0 in a field is the field's")
            << int(Qt::Key_0) << ctrl << false << true << true << false << A::ignore;
        QTest::newRow("insert adds a sibling")
            << int(Qt::Key_Insert) << none << false << false << true << false << A::addSibling;
        QTest::newRow("insert on the root still acts (a child there)")
            << int(Qt::Key_Insert) << none << false << false << true << true << A::addSibling;
        QTest::newRow("shift+insert is left alone")
            << int(Qt::Key_Insert) << shift << false << false << true << false << A::ignore;
        QTest::newRow("insert while typing is the field's")
            << int(Qt::Key_Insert) << none << false << true << true << false << A::ignore;
        QTest::newRow("shift+enter does nothing")
            << int(Qt::Key_Return) << shift << false << false << true << false << A::ignore;
        QTest::newRow("alt+enter does nothing")
            << int(Qt::Key_Return) << alt << false << false << true << false << A::ignore;
    }

    void backKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("back");
        QTest::newRow("alt+left") << int(Qt::Key_Left) << int(Qt::AltModifier) << true;
        QTest::newRow("alt+left on the keypad")
            << int(Qt::Key_Left) << int(Qt::AltModifier | Qt::KeypadModifier) << true;
        QTest::newRow("back key") << int(Qt::Key_Back) << 0 << true;
        QTest::newRow("left alone") << int(Qt::Key_Left) << 0 << false;
        QTest::newRow("ctrl+alt+left")
            << int(Qt::Key_Left) << int(Qt::AltModifier | Qt::ControlModifier) << false;
        QTest::newRow("alt+right") << int(Qt::Key_Right) << int(Qt::AltModifier) << false;
    }

    void backKeys() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, back);
        QCOMPARE(isBackKey(key, Qt::KeyboardModifiers(modifiers)), back);
    }

    void editorKeys() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, repeat);
        QFETCH(bool, textFocused);
        QFETCH(bool, hasNode);
        QFETCH(bool, isRoot);
        QFETCH(EditorKeyAction, expected);
        const EditorKeyInput input{.key = key,
                                   .modifiers = Qt::KeyboardModifiers(modifiers),
                                   .isAutoRepeat = repeat,
                                   .textInputFocused = textFocused,
                                   .hasSelectedMap = true,
                                   .hasSelectedNode = hasNode,
                                   .selectedNodeIsRoot = isRoot};
        QCOMPARE(editorKeyAction(input), expected);
    }

    void releasesAndMissingMapsAreIgnored() {
        QCOMPARE(editorKeyAction({.key = Qt::Key_S, .modifiers = Qt::ControlModifier, .isPress = false}),
                 EditorKeyAction::ignore);
        QCOMPARE(editorKeyAction({.key = Qt::Key_Return, .hasSelectedMap = false, .hasSelectedNode = true}),
                 EditorKeyAction::ignore);
    }

    void bindingTablesNeedExactModifiers() {
        int enter = 0, primary = 0;
        const KeyBindings plain = enterShortcutBindings([&] { ++enter; });
        const KeyBindings withControl = primaryEnterShortcutBindings([&] { ++primary; });
        auto press = [](int key, Qt::KeyboardModifiers mods) {
            return QKeyEvent(QEvent::KeyPress, key, mods);
        };

        QVERIFY(dispatch(plain, press(Qt::Key_Return, Qt::NoModifier)));
        QVERIFY(dispatch(plain, press(Qt::Key_Enter, Qt::KeypadModifier)));
        QVERIFY(!dispatch(plain, press(Qt::Key_Return, Qt::ShiftModifier)));
        QVERIFY(!dispatch(plain, press(Qt::Key_Return, Qt::ControlModifier)));
        QCOMPARE(enter, 2);

        QVERIFY(dispatch(withControl, press(Qt::Key_Return, Qt::ControlModifier)));
        QVERIFY(dispatch(withControl, press(Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier)));
        QVERIFY(!dispatch(withControl, press(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier)));
        QVERIFY(!dispatch(withControl, press(Qt::Key_Return, Qt::MetaModifier)));
        QCOMPARE(primary, 2);

        const QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QVERIFY(!dispatch(plain, release));
    }

    void nothingFocusedIsNoTextInput() { QVERIFY(!isTextInputFocused()); }
};

QTEST_MAIN(TestKeyboardShortcuts)
#include "tst_keyboard_shortcuts.moc"
