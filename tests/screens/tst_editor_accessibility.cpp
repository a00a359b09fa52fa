/*
 * Checks the editor screen for screen-reader and keyboard users, in English and French. Every
 * visible interactive widget must have an accessible name. The Menu key and Shift+F10 must open
 * the selected node's menu at that node. Arrow label handles must be buttons that are named and
 * open their editor when pressed. Each test builds an Editor over a fixture map with "a" selected,
 * then queries QAccessible interfaces or sends real keys.
 */
#include "l10n/app_localizations.h"
#include "screens/editor_screen.h"
#include "services/exports/mind_map_print_export_service.h"
#include "state/editing_controller_fixture.h"
#include "support/map_builder.h"
#include "widgets/canvas/mind_map_canvas.h"
#include "widgets/canvas_menus/edge_label_handle.h"
#include "widgets/canvas_menus/touch_node_action_bar.h"
#include "widgets/ui_context.h"

#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QTest>

namespace {

// Alpha's child One gives the second arrow a source other than Alpha. The "named" arrow carries
// the label "because" and "blank" has none, so there is one handle of each kind.
ZarnMap talkMap() {
    return MapBuilder("m", "Talk")
        .root("r", "Root")
        .child("a", "r", "Alpha")
        .child("b", "r", "Beta")
        .child("a1", "a", "One")
        .reference("named", "a", "b", "because")
        .reference("blank", "a1", "b")
        .build();
}

// Members are built in declaration order. fixture must come before exports, which takes its
// dialogs; exports before context; and context before screen. Reordering them would hand out
// members that are not yet built.
struct Editor {
    EditingControllerFixture fixture;
    MindMapPrintExportService exports;
    UiContext context;
    EditorScreen screen;

    explicit Editor(const AppLocalizations& l10n)
        : fixture(talkMap(), /*autoArrange=*/true), exports(fixture.dialogs),
          context({.controller = fixture.controller.get(),
                   .fileDialogs = &fixture.dialogs,
                   .printExport = &exports},
                  l10n, ColorScheme::fromSeed(ColorScheme::appSeed(), false)),
          screen(context) {
        // Selecting "a" before the screen shows gives the canvas description and the keyboard menu
        // a known node, Alpha.
        fixture.controller->selectNode(QStringLiteral("a"));
        screen.resize(1200, 800);
        screen.show();
        QApplication::setActiveWindow(&screen);
        QVERIFY(QTest::qWaitForWindowActive(&screen));
    }
};

// What a user can press, type into or pick from.
bool isInteractive(QWidget* widget, QAccessibleInterface* iface) {
    // Roles that are controls by nature always count. Any other widget counts only if Tab can
    // reach it.
    switch (iface->role()) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::List:
    case QAccessible::Tree:
    case QAccessible::PageTab:
        return true;
    default:
        return (widget->focusPolicy() & Qt::TabFocus) != 0;
    }
}

// Every interactive widget shown on the screen without an accessible name, by class and object name.
QStringList unnamedControls(QWidget* root) {
    QStringList unnamed;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
        // findChildren walks all descendants. isVisibleTo(root) judges visibility relative to the
        // screen, and widgets without an accessible interface are skipped.
        if (!widget->isVisibleTo(root) || !iface || !isInteractive(widget, iface))
            continue;
        // A name of only spaces counts as missing. Each entry gives the class, object name and
        // parent class, so a failure points at the widget.
        if (iface->text(QAccessible::Name).trimmed().isEmpty())
            unnamed.append(QString::fromLatin1(widget->metaObject()->className()) + u'/' +
                           widget->objectName() + QStringLiteral(" in ") +
                           QString::fromLatin1(widget->parentWidget()->metaObject()->className()));
    }
    return unnamed;
}

} // namespace

class TestEditorAccessibility : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyControlIsNamed_data() {
        QTest::addColumn<bool>("french");
        QTest::newRow("en") << false;
        QTest::newRow("fr") << true;
    }

    // The toolbar, the canvas and its handles, the find bar and the touch bar, in both languages.
    // (QLineEdit's own clear button counts: a screen reader reaches it.)
    void everyControlIsNamed() {
        QFETCH(bool, french);
        AppLocalizationsEn en;
        AppLocalizationsFr fr;
        // The cast gives both branches of the conditional the same base type. Without it, the two
        // distinct localization classes would not combine.
        const AppLocalizations& l10n = french ? static_cast<const AppLocalizations&>(fr) : en;
        Editor editor(l10n);
        // Ctrl+F opens the find bar, so its fields are in the walk too.
        QTest::keyClick(&editor.screen, Qt::Key_F, Qt::ControlModifier); // the find bar
        auto* touchBar = editor.screen.canvas()->findChild<TouchNodeActionBar*>();
        QVERIFY(touchBar);
        // Reveals the touch bar so its buttons are visible. processEvents lets that show and its
        // layout happen before the walk.
        touchBar->setRevealed(true, false);
        QApplication::processEvents();
        const QStringList unnamed = unnamedControls(&editor.screen);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));

        // The canvas names the selected node.
        QAccessibleInterface* canvas = QAccessible::queryAccessibleInterface(editor.screen.canvas());
        QVERIFY(canvas->text(QAccessible::Description).contains(QStringLiteral("Alpha")));
    }

    // The Menu key and Shift+F10 open the selected node's menu, the keyboard's right button.
    void theNodeMenuOpensFromTheKeyboard_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
        QTest::newRow("shift f10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    }

    void theNodeMenuOpensFromTheKeyboard() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        AppLocalizationsEn en;
        Editor editor(en);
        editor.screen.takeKeyboardFocus();
        // The key goes to the widget that took the keyboard focus, or to the screen if none did.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &editor.screen;
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QMenu* menu = nullptr;
        // Polls until a popup opens, then keeps it as the menu.
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr);
        QStringList entries;
        for (const QAction* action : menu->actions())
            entries << action->text();
        // The entries are matched by their localized text, so the check holds only for English,
        // the language this test uses.
        QVERIFY(entries.contains(en.stageTimeBudget()));
        QVERIFY(entries.contains(en.editNode()));
        // Its entries act on the node the keyboard selected.
        const QRect menuRect = menu->geometry();
        const QRectF node = editor.screen.canvas()->nodeRectInViewport("a");
        // The node's centre is mapped to global coordinates, like the menu's geometry. Passing
        // false to contains also counts a point on the menu's border.
        QVERIFY(menuRect.contains(editor.screen.canvas()->mapToGlobal(node.center().toPoint()), false) ||
                menuRect.topLeft() == editor.screen.canvas()->mapToGlobal(node.center().toPoint()));
        menu->close();
    }

    // A label handle is a button named by its label, or by its arrow's two ends when blank.
    void labelHandlesAreNamedButtons() {
        AppLocalizationsFr fr;
        Editor editor(fr);
        QHash<QString, EdgeLabelHandle*> handles;
        for (EdgeLabelHandle* handle : editor.screen.canvas()->findChildren<EdgeLabelHandle*>())
            handles.insert(handle->edgeId(), handle);
        // Two references, so two handles, keyed by edge id.
        QCOMPARE(handles.size(), 2);

        QAccessibleInterface* named = QAccessible::queryAccessibleInterface(handles.value("named"));
        QCOMPARE(named->role(), QAccessible::Button);
        // The Name carries the label and the Description the two ends, by node text. The blank
        // arrow falls back to the ends as its Name.
        QCOMPARE(named->text(QAccessible::Name), fr.canvasArrowLabelNamed("because"));
        QCOMPARE(named->text(QAccessible::Description), fr.canvasArrowLabelBetween("Alpha", "Beta"));
        QAccessibleInterface* blank = QAccessible::queryAccessibleInterface(handles.value("blank"));
        QCOMPARE(blank->text(QAccessible::Name), fr.canvasArrowLabelBetween("One", "Beta"));

        // Pressing it opens the label's editor, as a double click does.
        QSignalSpy edits(handles.value("named"), &EdgeLabelHandle::editRequested);
        // The accessibility press action must emit editRequested exactly once, just as a double
        // click does.
        named->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(edits.size(), 1);
    }
};

// Creates the QApplication and runs each slot, with the data rows for the two language-dependent
// tests.
QTEST_MAIN(TestEditorAccessibility)
#include "tst_editor_accessibility.moc"
