// Real key presses on buttons and questions: Return presses the focused button like Space, the
// questions whose Enter answers yes keep that meaning, destructive choices are never the default,
// and a map moved to the trash can be taken back from the message.
#include "screen_fixture.h"

#include "screens/home_screen.h"
#include "support/map_builder.h"
#include "widgets/button_keys.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/home/home_top_bar.h"
#include "widgets/home/map_list_view.h"
#include "widgets/message_bar.h"
#include "widgets/settings/import_mode_dialog.h"

#include <QLabel>
#include <QToolButton>

namespace {

ZarnMap talk(const QString& id, const QString& title) {
    return MapBuilder(id, title).root(id + "-root", title).build();
}

// Opens a delete question with the given Enter behaviour. open() shows it window-modal and returns
// at once, so the test can keep sending keys. The wait makes sure the dialog is exposed before any
// key reaches it.
ConfirmDialog* question(ConfirmDialog::Enter enter, QWidget* parent) {
    auto* dialog = new ConfirmDialog({.title = "Delete this map?",
                                      .text = "The map will be moved to the trash.",
                                      .cancel = "Cancel",
                                      .confirm = "Delete",
                                      .enter = enter},
                                     ColorScheme::fromSeed(ColorScheme::appSeed(), false), parent);
    // The dialog deletes itself once it closes. This is why the Enter test holds its pointer in a
    // QPointer and replaces it with a new question each time.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    (void)QTest::qWaitForWindowExposed(dialog);
    return dialog;
}

} // namespace

class TestDialogKeys : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Installed once, before any slot runs, and left in place for the whole run. Every test below
    // depends on it for Return to press a focused button.
    void initTestCase() { ReturnActivatesButtons::install(); }

    // Each row gives a key, its modifiers and whether it should press. Keypad Enter arrives with
    // KeypadModifier and still presses. Shift+Return must press nothing.
    void returnPressesTheFocusedButton_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("presses");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
        QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier) << true;
        QTest::newRow("Shift+Return") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << false;
    }
    void returnPressesTheFocusedButton() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, presses);
        ScreenFixture f;
        f.loadWith({talk("1", "Keynote")});
        auto* home = f.show(new HomeScreen(*f.context), QSize(1100, 800));
        // The key clicks and setFocus calls below only take effect in the active window.
        QApplication::setActiveWindow(f.window.get());
        // A tool button of the top bar and a push button of a dialog.
        QToolButton* settings = home->topBar()->settingsButton();
        int clicks = 0;
        // The lambda captures `clicks` by reference. That is fine here because the connection dies
        // with the fixture's window, which goes before the test returns.
        connect(settings, &QToolButton::clicked, [&clicks] { ++clicks; });
        // Cuts every connection from the top bar to the home screen. The click the key causes is
        // then only counted and opens nothing that could take the focus.
        disconnect(home->topBar(), nullptr, home, nullptr);
        settings->setFocus();
        QTest::keyClick(settings, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(clicks, presses ? 1 : 0);

        // The same key, this time on a push button inside a dialog. Pressing merge accepts the
        // dialog with that mode. A key that does not press leaves the dialog unaccepted and the
        // mode empty.
        ImportModeDialog dialog(f.l10nEn, f.context->scheme(), home);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.button(MapsArchiveImportMode::merge)->setFocus();
        QTest::keyClick(dialog.button(MapsArchiveImportMode::merge), Qt::Key(key),
                        Qt::KeyboardModifiers(modifiers));
        // The dialog was shown, not exec'd, so its outcome is read from result() and mode() right
        // after the key.
        QCOMPARE(dialog.result() == QDialog::Accepted, presses);
        QCOMPARE(dialog.mode().has_value(), presses);
        if (presses)
            QCOMPARE(*dialog.mode(), MapsArchiveImportMode::merge);
    }

    void enterAnswersWhereTheQuestionSaysSo() {
        QWidget host;
        host.show();
        // Plain Enter answers yes wherever the focus is, Cancel included; Shift+Enter does not.
        QPointer<ConfirmDialog> dialog = question(ConfirmDialog::Enter::plainEnter, &host);
        QSignalSpy yes(dialog.data(), &QDialog::accepted);
        dialog->cancelButton()->setFocus();
        QTest::keyClick(dialog->cancelButton(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(yes.size(), 0);
        QTest::keyClick(dialog->cancelButton(), Qt::Key_Return);
        QCOMPARE(yes.size(), 1);

        // Any Enter, modifiers included.
        dialog = question(ConfirmDialog::Enter::anyEnter, &host);
        QSignalSpy anyYes(dialog.data(), &QDialog::accepted);
        // The key goes to the dialog itself, with Shift and keypad modifiers together, and still
        // accepts.
        QTest::keyClick(dialog, Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier);
        QCOMPARE(anyYes.size(), 1);

        // Without a meaning of its own, Enter presses the focused button and nothing else.
        dialog = question(ConfirmDialog::Enter::none, &host);
        QSignalSpy noneYes(dialog.data(), &QDialog::accepted);
        QSignalSpy noneNo(dialog.data(), &QDialog::rejected);
        // Sent to the dialog rather than a button, Return does nothing here: no answer at all,
        // since no button is the default. Sent to the focused Cancel, it rejects.
        QTest::keyClick(dialog, Qt::Key_Return);
        QCOMPARE(noneYes.size() + noneNo.size(), 0);
        dialog->cancelButton()->setFocus();
        QTest::keyClick(dialog->cancelButton(), Qt::Key_Return);
        QCOMPARE(noneNo.size(), 1);
        QCOMPARE(noneYes.size(), 0);
    }

    void destructiveChoicesAreNeverTheDefault() {
        QWidget host;
        host.show();
        ConfirmDialog* dialog = question(ConfirmDialog::Enter::plainEnter, &host);
        // The confirm button is marked destructive and is neither default, autoDefault nor
        // focused. With all three unset, no Return can fall on it by accident.
        QCOMPARE(dialog->confirmButton()->property("zarnRole").toString(), QStringLiteral("destructive"));
        QVERIFY(!dialog->confirmButton()->isDefault());
        QVERIFY(!dialog->confirmButton()->autoDefault());
        QVERIFY(!dialog->confirmButton()->hasFocus());
        dialog->close();

        // Importing all maps: the safe choice answers Enter, Overwrite is marked, and every choice
        // says what it does.
        AppLocalizationsEn en;
        ImportModeDialog import(en, ColorScheme::fromSeed(ColorScheme::appSeed(), true), &host);
        import.show();
        QVERIFY(QTest::qWaitForWindowExposed(&import));
        QPushButton* overwrite = import.button(MapsArchiveImportMode::overwrite);
        QCOMPARE(overwrite->property("zarnRole").toString(), QStringLiteral("destructive"));
        QVERIFY(!overwrite->isDefault());
        // Duplicate is both the default and the focused button, so the Return at the end picks it.
        QVERIFY(import.button(MapsArchiveImportMode::duplicate)->isDefault());
        QVERIFY(import.button(MapsArchiveImportMode::duplicate)->hasFocus());
        // Counts labels that have a buddy and text. There should be one description per choice,
        // three in all.
        int lines = 0;
        for (QLabel* label : import.findChildren<QLabel*>()) {
            if (label->buddy() && !label->text().isEmpty())
                ++lines;
        }
        QCOMPARE(lines, 3);
        QTest::keyClick(import.focusWidget(), Qt::Key_Return);
        QCOMPARE(*import.mode(), MapsArchiveImportMode::duplicate);
    }

    void movedToTheTrashOffersUndo() {
        ScreenFixture f;
        f.loadWith({talk("1", "Keynote"), talk("2", "Workshop")});
        // The bar listens alongside the fixture's message list, so the test can see both the text
        // and the Undo button.
        auto* bar = new MessageBar(f.window.get());
        connect(f.context.get(), &UiContext::messageRequested, bar, &MessageBar::showMessage);
        auto* home = f.show(new HomeScreen(*f.context));
        MapListView* list = home->listView();
        // Clicks the menu button of the first row. chooseInMenu waits for the menu to appear
        // before picking Delete.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->menuButtonRect(0).center());
        QVERIFY(ScreenFixture::chooseInMenu("Delete"));
        auto* confirm = ScreenFixture::openDialog<ConfirmDialog>();
        QVERIFY(confirm);
        QCOMPARE(confirm->confirmButton()->property("zarnRole").toString(), QStringLiteral("destructive"));
        // Return goes to whatever holds the focus in the question. The two maps drop to one once
        // the delete reaches the controller.
        ScreenFixture::pressKey(confirm, Qt::Key_Return);
        QTRY_COMPARE(f.controller->maps().size(), 1);
        QTRY_COMPARE(bar->text(), QStringLiteral("Map moved to trash."));
        QPushButton* undo = bar->actionButton();
        QVERIFY(undo->isVisible());
        QCOMPARE(undo->text(), QStringLiteral("Undo"));
        // Reached from the keyboard: the button takes the focus and Return presses it.
        undo->setFocus();
        QTest::keyClick(undo, Qt::Key_Return);
        // Undo brings the count back to two and empties the trash.
        QTRY_COMPARE(f.controller->maps().size(), 2);
        QVERIFY(f.controller->trashedMaps().isEmpty());
        QTRY_COMPARE(f.messages.last(), QStringLiteral("Map restored."));
        // The action acts once: a plain message has no button.
        QVERIFY(!bar->actionButton()->isVisible());
    }
};

// Creates the QApplication the widgets need and runs each private slot, with each *_data slot
// supplying its rows.
QTEST_MAIN(TestDialogKeys)
#include "tst_dialog_keys.moc"
