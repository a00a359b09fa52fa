/*
 * Checks keyboard_shortcuts: isBackKey against a table of key and modifier pairs, and the two
 * Enter binding tables, whose callbacks count the presses that dispatch accepts. The counters
 * prove that each accepted event runs its callback once and that each refused event runs nothing.
 */
#include "utils/keyboard_shortcuts.h"

#include <QKeyEvent>
#include <QTest>

using namespace keyboard_shortcuts;

class TestKeyboardShortcuts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void backKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("back");
        // Back means Alt+Left, with the keypad flag tolerated, or the dedicated Back key. Extra
        // Control or the Right arrow does not count.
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

    void bindingTablesNeedExactModifiers() {
        int enter = 0, primary = 0;
        // The lambdas capture the counters by reference, so the tables' callbacks update them and
        // the totals can be checked after dispatching.
        const KeyBindings plain = enterShortcutBindings([&] { ++enter; });
        const KeyBindings withControl = primaryEnterShortcutBindings([&] { ++primary; });
        auto press = [](int key, Qt::KeyboardModifiers mods) {
            return QKeyEvent(QEvent::KeyPress, key, mods);
        };

        QVERIFY(dispatch(plain, press(Qt::Key_Return, Qt::NoModifier)));
        QVERIFY(dispatch(plain, press(Qt::Key_Enter, Qt::KeypadModifier)));
        QVERIFY(!dispatch(plain, press(Qt::Key_Return, Qt::ShiftModifier)));
        QVERIFY(!dispatch(plain, press(Qt::Key_Return, Qt::ControlModifier)));
        // Two presses were accepted, so the total is 2. The Shift and Control presses were refused
        // and must not have run the callback.
        QCOMPARE(enter, 2);

        QVERIFY(dispatch(withControl, press(Qt::Key_Return, Qt::ControlModifier)));
        // The Control table likewise tolerates only the keypad flag beside Control. Added Shift,
        // or Meta in place of Control, fails the exact match.
        QVERIFY(dispatch(withControl, press(Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier)));
        QVERIFY(!dispatch(withControl, press(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier)));
        QVERIFY(!dispatch(withControl, press(Qt::Key_Return, Qt::MetaModifier)));
        QCOMPARE(primary, 2);

        const QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        // A release of the bound key is not dispatched.
        QVERIFY(!dispatch(plain, release));
    }

    void nothingFocusedIsNoTextInput() { QVERIFY(!isTextInputFocused()); }
};

// QTEST_MAIN, not the GUI-less form used for find_paste_keys, so a GUI application exists when
// isTextInputFocused asks about focus.
QTEST_MAIN(TestKeyboardShortcuts)
#include "tst_keyboard_shortcuts.moc"
