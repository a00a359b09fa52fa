/*
 * Tests that EditorActions turns a key event into at most one named QAction, given the modifiers,
 * auto-repeat, text focus and the selection flags passed through setState, and that the actions'
 * enabled states and labels follow a ZarnMapController. init() rebuilds the fixture from sampleMap
 * before every test function and data row, and each test builds a fresh EditorActions on its
 * controller. triggeredBy connects to every action, calls triggerKey and reports the object name
 * of the action that fired. The tables pair a key and state flags with the expected name, where an
 * empty string means the key was left unhandled. Other tests cover held keys, releases, a missing
 * map, the find bar, undo history and localized texts.
 */
#include "widgets/editor/editor_actions.h"

#include "l10n/app_localizations.h"
#include "state/editing_controller_fixture.h"
#include "support/map_builder.h"

#include <QAction>
#include <QKeyEvent>
#include <QTest>
#include <memory>

namespace {

// Root with a child that has a child, and a free node.
ZarnMap sampleMap() {
    // The shapes serve statesFollowTheController: "b" has parent "a", "a" has parent "r", "r" is
    // the root with no parent, and "f" is a free node with no parent.
    return MapBuilder("m")
        .root("r", "Root", 0, 0)
        .child("a", "r", "Alpha", 400, 0)
        .child("b", "a", "Beta", 800, 0)
        .free("f", "Free", 0, 400)
        .build();
}

// The name of the action a key press triggers, or "" when it triggers none.
QString triggeredBy(EditorActions& actions, const QKeyEvent& event, bool textFocused) {
    // triggered stays empty unless one of the connected actions fires during triggerKey.
    QString triggered;
    for (QAction* action : actions.all())
        QObject::connect(action, &QAction::triggered, &actions,
                         [&triggered, action] { triggered = action->objectName(); });
    // handled is triggerKey's own answer, checked against whether an action actually fired.
    const bool handled = actions.triggerKey(event, textFocused);
    // A name comes back only when triggerKey's answer matches what fired: handled with an action
    // gives its name, and unhandled with none gives "". Either mismatch gives the marker string,
    // which undoKeysAreTakenWithNothingToUndo expects when a key is taken but its disabled action
    // cannot fire.
    return handled == !triggered.isEmpty() ? triggered : QStringLiteral("<handled without an action>");
}

} // namespace

// Qt Test runs each private slot in turn, and a slot with a _data twin runs once for each of that
// twin's rows.
class TestEditorActions : public QObject {
    Q_OBJECT

    std::unique_ptr<EditingControllerFixture> m_editing;

private Q_SLOTS:
    // Qt Test calls init before every test function and every data row, so each case starts with
    // an untouched map and an empty undo history.
    void init() { m_editing = std::make_unique<EditingControllerFixture>(sampleMap()); }

    // Because triggeredBy returns "" only when nothing fired and triggerKey returned false, an
    // empty expected value means the key must be reported unhandled, so that it can reach the
    // focused widget.
    void keys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<bool>("textFocused");
        QTest::addColumn<bool>("hasNode");
        QTest::addColumn<bool>("isRoot");
        QTest::addColumn<QString>("expected");
        // Modifiers are plain ints so a row can combine flags with | and stream the result into an
        // int column; keys() turns them back into Qt::KeyboardModifiers.
        const int ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, alt = Qt::AltModifier,
                  meta = Qt::MetaModifier, keypad = Qt::KeypadModifier, none = 0;
        const QString ignored;
        QTest::newRow("ctrl+s saves") << int(Qt::Key_S) << ctrl << false << false << true << false << "save";
        // Save is one of the few keys that still acts while a text field has focus.
        QTest::newRow("ctrl+s saves while typing")
            << int(Qt::Key_S) << ctrl << false << true << true << false << "save";
        // Save fires with extra Shift and Alt and with no node selected, while Meta in place of
        // Ctrl does not trigger it.
        QTest::newRow("ctrl+shift+alt+s saves")
            << int(Qt::Key_S) << (ctrl | shift | alt) << false << false << false << false << "save";
        QTest::newRow("meta+s does nothing")
            << int(Qt::Key_S) << meta << false << false << true << false << ignored;
        QTest::newRow("ctrl+z undoes")
            << int(Qt::Key_Z) << ctrl << false << false << false << false << "undo";
        // Adding Alt still undoes, but adding Shift turns the chord into redo, so Shift alone
        // chooses between the two.
        QTest::newRow("ctrl+alt+z undoes")
            << int(Qt::Key_Z) << (ctrl | alt) << false << false << true << false << "undo";
        QTest::newRow("ctrl+shift+z redoes")
            << int(Qt::Key_Z) << (ctrl | shift) << false << false << true << false << "redo";
        // With text focus, Ctrl+Z is left unhandled so the field keeps its own undo, unlike Ctrl+S
        // above.
        QTest::newRow("ctrl+z in a field is the field's")
            << int(Qt::Key_Z) << ctrl << false << true << true << false << ignored;
        QTest::newRow("ctrl+y does nothing")
            << int(Qt::Key_Y) << ctrl << false << false << true << false << ignored;
        QTest::newRow("meta+z does nothing")
            << int(Qt::Key_Z) << meta << false << false << true << false << ignored;
        QTest::newRow("enter adds a child")
            << int(Qt::Key_Return) << none << false << false << true << false << "addChild";
        // Keypad Enter arrives as Key_Enter with the keypad flag, and it counts the same as
        // Return.
        QTest::newRow("keypad enter adds a child")
            << int(Qt::Key_Enter) << keypad << false << false << true << false << "addChild";
        // repeat is true here, so an auto-repeated press is ignored and only the first press of a
        // held key acts.
        QTest::newRow("held enter acts once")
            << int(Qt::Key_Return) << none << true << false << true << false << ignored;
        QTest::newRow("enter without selection")
            << int(Qt::Key_Return) << none << false << false << false << false << ignored;
        QTest::newRow("enter in a field")
            << int(Qt::Key_Return) << none << false << true << true << false << ignored;
        QTest::newRow("alt+enter does nothing")
            << int(Qt::Key_Return) << alt << false << false << true << false << ignored;
        QTest::newRow("shift+enter does nothing")
            << int(Qt::Key_Return) << shift << false << false << true << false << ignored;
        QTest::newRow("delete asks") << int(Qt::Key_Delete) << none << false << false << true << false
                                     << "deleteNode";
        QTest::newRow("backspace asks")
            << int(Qt::Key_Backspace) << none << false << false << true << false << "deleteNode";
        // isRoot makes Delete unhandled, matching the root not being deletable in
        // statesFollowTheController.
        QTest::newRow("delete on the root")
            << int(Qt::Key_Delete) << none << false << false << true << true << ignored;
        QTest::newRow("shift+delete does nothing")
            << int(Qt::Key_Delete) << shift << false << false << true << false << ignored;
        QTest::newRow("other keys") << int(Qt::Key_A) << none << false << false << true << false << ignored;
        QTest::newRow("tab adds a child")
            << int(Qt::Key_Tab) << none << false << false << true << false << "addChild";
        QTest::newRow("shift+tab does nothing")
            << int(Qt::Key_Tab) << shift << false << false << true << false << ignored;
        // Folding still fires on the root, since isRoot is true in this row.
        QTest::newRow("space folds") << int(Qt::Key_Space) << none << false << false << true << true
                                     << "toggleFold";
        QTest::newRow("space in a field types")
            << int(Qt::Key_Space) << none << false << true << true << false << ignored;
        QTest::newRow("f2 edits") << int(Qt::Key_F2) << none << false << false << true << false << "editNode";
        // The keypad flag does not stop the arrows, and the root can be moved away from.
        QTest::newRow("left") << int(Qt::Key_Left) << keypad << false << false << true << true
                              << "selectLeft";
        QTest::newRow("right") << int(Qt::Key_Right) << none << false << false << true << false
                               << "selectRight";
        QTest::newRow("up") << int(Qt::Key_Up) << none << false << false << true << false << "selectUp";
        QTest::newRow("down") << int(Qt::Key_Down) << none << false << false << true << false << "selectDown";
        QTest::newRow("held arrow acts once")
            << int(Qt::Key_Down) << none << true << false << true << false << ignored;
        QTest::newRow("arrow without selection")
            << int(Qt::Key_Down) << none << false << false << false << false << ignored;
        QTest::newRow("shift+arrow does nothing")
            << int(Qt::Key_Down) << shift << false << false << true << false << ignored;
        // With text focus the arrows stay unhandled so the caret moves instead of the selection.
        QTest::newRow("arrow in a field moves the caret")
            << int(Qt::Key_Left) << none << false << true << true << false << ignored;
        // keys() derives nodeHasParent as hasNode && !isRoot, so this row has a parent and
        // selectParent fires, while the next row's root has none and stays unhandled.
        QTest::newRow("page up selects the parent")
            << int(Qt::Key_PageUp) << none << false << false << true << false << "selectParent";
        QTest::newRow("page up at the root")
            << int(Qt::Key_PageUp) << none << false << false << true << true << ignored;
        QTest::newRow("page up in a field is the field's")
            << int(Qt::Key_PageUp) << none << false << true << true << false << ignored;
        // The view keys need no selected node, since hasNode is false in this row.
        QTest::newRow("ctrl+0 resets the view")
            << int(Qt::Key_0) << ctrl << false << false << false << false << "resetView";
        QTest::newRow("ctrl+= zooms in")
            << int(Qt::Key_Equal) << ctrl << false << false << true << false << "zoomIn";
        // Ctrl+= and Ctrl+Shift+Plus both map to zoomIn, while Alt added to Ctrl+- cancels zoomOut
        // below.
        QTest::newRow("ctrl+shift++ zooms in")
            << int(Qt::Key_Plus) << (ctrl | shift) << false << false << true << false << "zoomIn";
        QTest::newRow("ctrl+- zooms out")
            << int(Qt::Key_Minus) << ctrl << false << false << true << false << "zoomOut";
        QTest::newRow("ctrl+alt+- does nothing")
            << int(Qt::Key_Minus) << (ctrl | alt) << false << false << true << false << ignored;
        // F5 needs neither a node nor a parent, yet with text focus it is left to the field.
        QTest::newRow("f5 opens the stage, also with nothing selected")
            << int(Qt::Key_F5) << none << false << false << false << false << "openStage";
        QTest::newRow("f5 while typing is the field's")
            << int(Qt::Key_F5) << none << false << true << true << false << ignored;
        QTest::newRow("ctrl+0 in a field is the field's")
            << int(Qt::Key_0) << ctrl << false << true << true << false << ignored;
        QTest::newRow("insert adds a sibling")
            << int(Qt::Key_Insert) << none << false << false << true << false << "addSibling";
        // isRoot does not disable addSibling; the row name records that it still acts on the root.
        QTest::newRow("insert on the root still acts (a child there)")
            << int(Qt::Key_Insert) << none << false << false << true << true << "addSibling";
        // Shift+Insert is left unhandled, so a field can keep that chord for itself.
        QTest::newRow("shift+insert is left alone")
            << int(Qt::Key_Insert) << shift << false << false << true << false << ignored;
        QTest::newRow("insert while typing is the field's")
            << int(Qt::Key_Insert) << none << false << true << true << false << ignored;
    }

    // Builds a fresh EditorActions for each row and checks which single action the row's key press
    // fires.
    void keys() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, repeat);
        QFETCH(bool, textFocused);
        QFETCH(bool, hasNode);
        QFETCH(bool, isRoot);
        QFETCH(QString, expected);
        EditorActions actions(*m_editing->controller);
        // canUndo and canRedo are forced true, so the undo and redo rows depend only on the key
        // and focus. Example: hasNode true and isRoot false give nodeHasParent true.
        actions.setState({.hasMap = true,
                          .hasNode = hasNode,
                          .nodeIsRoot = isRoot,
                          .nodeHasParent = hasNode && !isRoot,
                          .canUndo = true,
                          .canRedo = true});
        // The empty QString is the event's text and repeat sets its auto-repeat flag; the event
        // goes only to triggerKey, never to a widget.
        const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), QString(), repeat);
        QCOMPARE(triggeredBy(actions, event, textFocused), expected);
    }

    // Finding works while typing; the clipboard keys only outside a text field, so a field keeps its own.
    void findAndClipboardKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("textFocused");
        QTest::addColumn<bool>("findOpen");
        QTest::addColumn<bool>("hasNode");
        QTest::addColumn<QString>("expected");
        // Alt and Meta are spelled inline in the single rows that use them.
        const int ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
        const QString ignored;
        QTest::newRow("ctrl+f") << int(Qt::Key_F) << ctrl << false << false << true << "find";
        QTest::newRow("ctrl+f while typing") << int(Qt::Key_F) << ctrl << true << false << true << "find";
        QTest::newRow("ctrl+alt+f") << int(Qt::Key_F) << (ctrl | int(Qt::AltModifier)) << false << false
                                    << true << ignored;
        QTest::newRow("ctrl+h while typing") << int(Qt::Key_H) << ctrl << true << false << true << "replace";
        // F3 fires findNext both with the bar open and with it closed and no node, so finding
        // needs no selection.
        QTest::newRow("f3") << int(Qt::Key_F3) << 0 << false << true << true << "findNext";
        QTest::newRow("f3, bar closed (it opens it)")
            << int(Qt::Key_F3) << 0 << false << false << false << "findNext";
        QTest::newRow("shift+f3") << int(Qt::Key_F3) << shift << true << true << true << "findPrevious";
        // Escape closes the bar only when it is open and no text field has focus; otherwise the
        // key is left alone.
        QTest::newRow("escape closes") << int(Qt::Key_Escape) << 0 << false << true << true << "closeFind";
        QTest::newRow("escape, bar closed") << int(Qt::Key_Escape) << 0 << false << false << true << ignored;
        QTest::newRow("escape while typing") << int(Qt::Key_Escape) << 0 << true << true << true << ignored;
        QTest::newRow("ctrl+c") << int(Qt::Key_C) << ctrl << false << false << true << "copy";
        // The keypad flag does not block copy, but an added Shift does.
        QTest::newRow("ctrl+c keypad flag")
            << int(Qt::Key_C) << (ctrl | int(Qt::KeypadModifier)) << false << false << true << "copy";
        // Copy and cut need a selected node, while paste fires without one.
        QTest::newRow("ctrl+c without node") << int(Qt::Key_C) << ctrl << false << false << false << ignored;
        QTest::newRow("ctrl+c in a field") << int(Qt::Key_C) << ctrl << true << false << true << ignored;
        QTest::newRow("ctrl+shift+c")
            << int(Qt::Key_C) << (ctrl | shift) << false << false << true << ignored;
        QTest::newRow("ctrl+x") << int(Qt::Key_X) << ctrl << false << false << true << "cut";
        QTest::newRow("ctrl+v without node") << int(Qt::Key_V) << ctrl << false << false << false << "paste";
        QTest::newRow("ctrl+v in a field") << int(Qt::Key_V) << ctrl << true << false << true << ignored;
        QTest::newRow("meta+v") << int(Qt::Key_V) << int(Qt::MetaModifier) << false << false << true
                                << ignored;
    }

    void findAndClipboardKeys() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, textFocused);
        QFETCH(bool, findOpen);
        QFETCH(bool, hasNode);
        QFETCH(QString, expected);
        EditorActions actions(*m_editing->controller);
        // Fields left out of the designated initializer take the state type's defaults, so only
        // the map, the node and the bar vary here.
        actions.setState({.hasMap = true, .hasNode = hasNode, .findOpen = findOpen});
        // No repeat argument is given, so these presses are never auto-repeats.
        const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(triggeredBy(actions, event, textFocused), expected);
    }

    // Held keys act once; without a map, finding and pasting do nothing; the bar's state is kept.
    void findAndPasteNeedAMapAndActOnce() {
        // setState is never called before the first press, so the state the constructor starts
        // with already lets paste fire.
        EditorActions actions(*m_editing->controller);
        const QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(triggeredBy(actions, paste, false), QStringLiteral("paste"));
        // The same chord as an auto-repeat fires nothing, and neither does a key release.
        const QKeyEvent held(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QString(), true);
        QCOMPARE(triggeredBy(actions, held, false), QString());
        const QKeyEvent released(QEvent::KeyRelease, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(triggeredBy(actions, released, false), QString());
        // setFindOpen enables closeFind; the setState call below then keeps the bar open but drops
        // the map, which disables find, findNext, closeFind and paste.
        actions.setFindOpen(true);
        QVERIFY(actions.closeFind->isEnabled());
        actions.setState({.hasMap = false, .findOpen = true});
        // The failure message names the action that is still enabled.
        for (QAction* action : {actions.find, actions.findNext, actions.closeFind, actions.paste})
            QVERIFY2(!action->isEnabled(), qPrintable(action->objectName()));
    }

    // With nothing to undo or redo, the keys are still the editor's and go no further.
    void undoKeysAreTakenWithNothingToUndo() {
        EditorActions actions(*m_editing->controller);
        // The two passes are the undo and redo chords; the first needs an explicit
        // Qt::KeyboardModifiers so both list elements share one type.
        for (const Qt::KeyboardModifiers modifiers :
             {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::ControlModifier | Qt::ShiftModifier}) {
            // With nothing to undo or redo, neither action can fire, yet triggerKey must still
            // report the key as handled, which triggeredBy turns into the marker string.
            actions.setState({.hasMap = true, .hasNode = true, .canUndo = false, .canRedo = false});
            const QKeyEvent undoKey(QEvent::KeyPress, Qt::Key_Z, modifiers);
            QCOMPARE(triggeredBy(actions, undoKey, false), QStringLiteral("<handled without an action>"));
        }
    }

    void releasesAndMissingMapsAreIgnored() {
        EditorActions actions(*m_editing->controller);
        // A release of the save chord is ignored, even before any state is set.
        const QKeyEvent release(QEvent::KeyRelease, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(triggeredBy(actions, release, false), QString());
        // Enter stays unhandled with no map and no node.
        actions.setState({.hasMap = false, .hasNode = false});
        const QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCOMPARE(triggeredBy(actions, enter, false), QString());
    }

    // The states come from the controller: the parent exists for a child only, the root cannot
    // be deleted, undo follows the history.
    void statesFollowTheController_data() {
        // parentAfter is the selection after triggering selectParent: it moves up when the action
        // is enabled and stays put otherwise, for example "b" becomes "a" while "r" stays "r".
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("canSelectParent");
        QTest::addColumn<bool>("canDelete");
        QTest::addColumn<QString>("parentAfter");
        QTest::newRow("a child of a child") << "b" << true << true << "a";
        QTest::newRow("a child of the root") << "a" << true << true << "r";
        QTest::newRow("the root") << "r" << false << false << "r";
        // A free node has no parent to select but can still be deleted, unlike the root.
        QTest::newRow("a free node") << "f" << false << true << "f";
        QTest::newRow("nothing selected") << QString() << false << false << QString();
    }

    void statesFollowTheController() {
        QFETCH(QString, selected);
        QFETCH(bool, canSelectParent);
        QFETCH(bool, canDelete);
        QFETCH(QString, parentAfter);
        // No setState is called in this test, so every enabled state checked here comes from the
        // controller.
        ZarnMapController& controller = *m_editing->controller;
        EditorActions actions(controller);
        // An empty row value clears the selection through std::nullopt.
        controller.selectNode(selected.isEmpty() ? std::nullopt : std::optional(selected));
        QCOMPARE(actions.selectParent->isEnabled(), canSelectParent);
        QCOMPARE(actions.deleteNode->isEnabled(), canDelete);
        // Undo starts disabled because init gave this row an empty history.
        QVERIFY(!actions.undo->isEnabled());
        // QAction::trigger does nothing on a disabled action, so for the root and for no selection
        // the selection stays as it was.
        actions.selectParent->trigger();
        QCOMPARE(controller.selectedNodeId().value_or(QString()), parentAfter);
        // Switching to French and back checks that setTexts replaces the labels each time rather
        // than setting them once.
        actions.setTexts(AppLocalizationsFr());
        QCOMPARE(actions.selectParent->text(), QString("Sélectionner le parent"));
        actions.setTexts(AppLocalizationsEn());
        QCOMPARE(actions.selectParent->text(), QString("Select parent"));

        // An edit through the controller enables undo; undoing restores "Alpha" and then enables
        // redo.
        controller.updateNodeText("a", "Changed");
        QVERIFY(actions.undo->isEnabled());
        actions.undo->trigger();
        QCOMPARE(m_editing->node("a").text(), QString("Alpha"));
        QVERIFY(actions.redo->isEnabled());
    }
};

// QTEST_MAIN supplies main; the moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestEditorActions)
#include "tst_editor_actions.moc"
