/*
 * Checks find_paste_keys::action, which turns one key event plus editor state (text focus, find
 * bar open, selected map and node) into an Action. decisions_data lays out a QTest table of key,
 * modifier bits, state flags and expected Action, and decisions rebuilds an Input from each row.
 * The last slot covers auto-repeat, key release and a missing map by changing one Input field at a
 * time.
 */
#include "utils/find_paste_keys.h"

#include <QTest>

using find_paste_keys::Action;
// Registering Action as a metatype lets addColumn<Action> and QFETCH carry the enum through the
// data table.
Q_DECLARE_METATYPE(Action)

class TestFindPasteKeys : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decisions_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("textFocused");
        QTest::addColumn<bool>("findOpen");
        QTest::addColumn<bool>("hasNode");
        QTest::addColumn<Action>("expected");
        // Modifiers stay plain ints so rows can OR in extra flags such as Alt or Keypad and stream
        // them into the int column.
        const int ctrl = Qt::ControlModifier;
        const int shift = Qt::ShiftModifier;
        QTest::newRow("ctrl+f") << int(Qt::Key_F) << ctrl << false << false << true << Action::openFind;
        QTest::newRow("ctrl+f while typing")
            << int(Qt::Key_F) << ctrl << true << false << true << Action::openFind;
        QTest::newRow("ctrl+alt+f") << int(Qt::Key_F) << (ctrl | int(Qt::AltModifier)) << false << false
                                    << true << Action::ignore;
        // F3 opens a closed bar instead of searching. With the bar open it steps forward and Shift
        // steps back, and text focus does not block either.
        QTest::newRow("f3 opens a closed bar")
            << int(Qt::Key_F3) << 0 << false << false << true << Action::openFind;
        QTest::newRow("f3") << int(Qt::Key_F3) << 0 << false << true << true << Action::findNext;
        QTest::newRow("shift+f3") << int(Qt::Key_F3) << shift << true << true << true << Action::findPrevious;
        QTest::newRow("escape closes")
            << int(Qt::Key_Escape) << 0 << false << true << true << Action::closeFind;
        QTest::newRow("escape, bar closed")
            << int(Qt::Key_Escape) << 0 << false << false << true << Action::ignore;
        // The copy rows show its rules: the keypad flag is tolerated, while a missing node, focus
        // in a text input or an extra Shift each turn Ctrl+C into ignore.
        QTest::newRow("ctrl+c") << int(Qt::Key_C) << ctrl << false << false << true << Action::copy;
        QTest::newRow("ctrl+c keypad flag")
            << int(Qt::Key_C) << (ctrl | int(Qt::KeypadModifier)) << false << false << true << Action::copy;
        QTest::newRow("ctrl+c without node")
            << int(Qt::Key_C) << ctrl << false << false << false << Action::ignore;
        QTest::newRow("ctrl+c in a field")
            << int(Qt::Key_C) << ctrl << true << false << true << Action::ignore;
        QTest::newRow("ctrl+shift+c")
            << int(Qt::Key_C) << (ctrl | shift) << false << false << true << Action::ignore;
        QTest::newRow("ctrl+x") << int(Qt::Key_X) << ctrl << false << false << true << Action::cut;
        // Paste needs no selected node, only the selected map that decisions always sets, but a
        // focused text input still blocks it.
        QTest::newRow("ctrl+v without node")
            << int(Qt::Key_V) << ctrl << false << false << false << Action::paste;
        QTest::newRow("ctrl+v in a field")
            << int(Qt::Key_V) << ctrl << true << false << true << Action::ignore;
        QTest::newRow("meta+v") << int(Qt::Key_V) << int(Qt::MetaModifier) << false << false << true
                                << Action::ignore;
        QTest::newRow("shift+delete")
            << int(Qt::Key_Delete) << shift << false << false << true << Action::ignore;
    }
    void decisions() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, textFocused);
        QFETCH(bool, findOpen);
        QFETCH(bool, hasNode);
        QFETCH(Action, expected);
        // hasSelectedMap is fixed to true here, so the closed-map case is checked in the next
        // slot.
        const find_paste_keys::Input input{.key = key,
                                           .modifiers = Qt::KeyboardModifiers(modifiers),
                                           .textInputFocused = textFocused,
                                           .findOpen = findOpen,
                                           .hasSelectedMap = true,
                                           .hasSelectedNode = hasNode};
        QCOMPARE(find_paste_keys::action(input), expected);
    }

    void releasesRepeatsAndClosedMapsDoNothing() {
        find_paste_keys::Input input{
            .key = Qt::Key_V, .modifiers = Qt::ControlModifier, .hasSelectedMap = true};
        // Only key, modifiers and hasSelectedMap are set, yet paste is expected, so Input's
        // defaults must describe a press that is not a repeat, with no text focus.
        QCOMPARE(find_paste_keys::action(input), Action::paste);
        input.isAutoRepeat = true;
        QCOMPARE(find_paste_keys::action(input), Action::ignore);
        input.isAutoRepeat = false;
        input.isPress = false;
        QCOMPARE(find_paste_keys::action(input), Action::ignore);
        input.isPress = true;
        input.hasSelectedMap = false;
        QCOMPARE(find_paste_keys::action(input), Action::ignore);
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication; no widget or window is involved.
QTEST_GUILESS_MAIN(TestFindPasteKeys)
#include "tst_find_paste_keys.moc"
