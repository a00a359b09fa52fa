/*
 * Drives a whole ZarnMapApp in process, against a temporary documents folder that Library seeds
 * with two maps. It checks that the window title follows the top page and that pending autosaves
 * are flushed on deactivation, hiding, minimising or closing. It also covers language and theme
 * switching, the bottom message bar and its timing on a ManualClock, files handed over before
 * loading, and keyboard and mouse navigation between home, editor and stage. Most tests show the
 * app and wait with QTRY_ until the controller has finished loading before they act.
 */
#include "app/app_window.h"
#include "app/zarn_map_app.h"
#include "l10n/app_localizations.h"
#include "screens/editor_screen.h"
#include "screens/home_screen.h"
#include "screens/stage_screen.h"
#include "state/zarn_map_controller.h"
#include "support/manual_clock.h"
#include "support/map_builder.h"
#include "widgets/app_window_title.h"
#include "widgets/canvas/mind_map_canvas.h"
#include "widgets/editor/editor_toolbar.h"
#include "widgets/message_bar.h"
#include "widgets/page_stack.h"
#include "widgets/ui_context.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

class TstZarnMapApp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startsOnTheHomeScreen();
    void titleFollowsTheTopPage();
    void pendingEditsReachTheDisk_data();
    void pendingEditsReachTheDisk();
    void frenchIncludesTheToolkitTexts();
    void themeSwitchesLive();
    void messagesShowAtTheBottom();
    void messagesStayTheirTime_data();
    void messagesStayTheirTime();
    void openedFilesAreImportedAfterLoading();
    void keysAndTheBackButtonMoveBetweenPages();
};

namespace {

// A documents folder with two maps; "Recent" was changed last.
struct Library {
    // Holds zarn_maps.json for a single test and is removed when the Library goes out of scope.
    QTemporaryDir dir;
    // Writes both maps as one JSON array. Recent's second date is two months after Older's, which
    // makes it the most recently changed map.
    Library() {
        const ZarnMap older =
            MapBuilder("old", "Older")
                .root("r")
                .dates(QDateTime(QDate(2025, 1, 1), QTime(9, 0)), QDateTime(QDate(2025, 1, 2), QTime(9, 0)))
                .build();
        const ZarnMap recent =
            MapBuilder("new", "Recent")
                .root("r")
                .dates(QDateTime(QDate(2025, 1, 1), QTime(9, 0)), QDateTime(QDate(2025, 3, 1), QTime(9, 0)))
                .build();
        QFile out(dir.filePath(QStringLiteral("zarn_maps.json")));
        if (out.open(QIODevice::WriteOnly))
            out.write("[" + older.toJsonBytes() + "," + recent.toJsonBytes() + "]");
    }
    // Reads the library back from disk so a test sees what was really saved. Returns empty if the
    // file cannot be opened.
    QByteArray stored() const {
        QFile in(dir.filePath(QStringLiteral("zarn_maps.json")));
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
};

// Light theme and a single UI language, en-US unless one is given. The documents folder is the
// Library's own directory.
ZarnMapApp::Options optionsFor(const Library& library, const QString& language = QStringLiteral("en-US")) {
    return ZarnMapApp::Options{
        .documentsFolder = library.dir.path(), .uiLanguages = QStringList{language}, .dark = false};
}

// True once the controller's initial load has finished.
bool loaded(ZarnMapApp& app) {
    return !app.controller().isLoading();
}

} // namespace

void TstZarnMapApp::startsOnTheHomeScreen() {
    Library library;
    ZarnMapApp app(optionsFor(library));
    app.show();
    QTRY_VERIFY(loaded(app));
    // After loading, home is the top page and no map is selected.
    QCOMPARE(app.window().pages()->top(), app.home());
    QVERIFY(!app.controller().selectedMapId().has_value());
    QCOMPARE(app.window().windowTitle(), QStringLiteral("ZarnMap - Home"));

    // Opening a map from the home screen shows the editor over it; going back restores the title.
    app.controller().openMap(QStringLiteral("new"));
    // openMap selects the map first. The home's request signal is then emitted as a button would,
    // which pushes an editor titled after the selection, Recent.
    Q_EMIT app.home()->openEditorRequested(false);
    QVERIFY(qobject_cast<EditorScreen*>(app.window().pages()->top()));
    QCOMPARE(app.window().windowTitle(), QStringLiteral("ZarnMap - Recent"));
    // Popping the editor leaves home on top, and the title follows the new top page.
    app.window().pages()->pop();
    QCOMPARE(app.window().windowTitle(), QStringLiteral("ZarnMap - Home"));
}

void TstZarnMapApp::titleFollowsTheTopPage() {
    Library library;
    ZarnMapApp app(optionsFor(library));
    app.show();
    QTRY_VERIFY(loaded(app));
    PageStack* pages = app.window().pages();
    // A page wrapped in AppWindowTitle sets the window title when it reaches the top, and again
    // whenever setTitle changes it.
    pages->push(new AppWindowTitle(QStringLiteral("ZarnMap - Settings"), new QLabel));
    QCOMPARE(app.window().windowTitle(), QStringLiteral("ZarnMap - Settings"));
    auto* titled = qobject_cast<AppWindowTitle*>(pages->top());
    titled->setTitle(QStringLiteral("ZarnMap - Stage - Recent"));
    QCOMPARE(app.window().windowTitle(), QStringLiteral("ZarnMap - Stage - Recent"));
    pages->pop();
    QCOMPARE(app.window().windowTitle(), QStringLiteral("ZarnMap - Home"));
}

void TstZarnMapApp::pendingEditsReachTheDisk_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("inactive") << "inactive";
    QTest::newRow("hidden") << "hidden";
    QTest::newRow("minimised") << "minimised";
    QTest::newRow("closed") << "closed";
}

// Renaming leaves an autosave pending. Each way of leaving the app must write it at once instead
// of waiting for the timer.
void TstZarnMapApp::pendingEditsReachTheDisk() {
    QFETCH(QString, how);
    Library library;
    ZarnMapApp app(optionsFor(library));
    app.show();
    QTRY_VERIFY(loaded(app));
    app.controller().renameMap(QStringLiteral("old"), QStringLiteral("Renamed just now"));
    QVERIFY(app.controller().hasPendingAutoSave());

    // Inactive and hidden go straight through the app's state handler; minimised and closed go
    // through the real window.
    if (how == QLatin1String("inactive"))
        app.handleApplicationState(Qt::ApplicationInactive);
    else if (how == QLatin1String("hidden"))
        app.handleApplicationState(Qt::ApplicationHidden);
    else if (how == QLatin1String("minimised"))
        app.window().showMinimized();
    else
        app.window().close();
    // The flush happens within the call above, so no save is pending right after it.
    QVERIFY(!app.controller().hasPendingAutoSave());
    // Written well before the autosave delay would have passed.
    QTRY_VERIFY_WITH_TIMEOUT(library.stored().contains("Renamed just now"),
                             ZarnMapController::kAutoSaveDelayMs - 150);
}

void TstZarnMapApp::frenchIncludesTheToolkitTexts() {
    Library library;
    // fr-CA selects French, and Qt's own strings follow it, so QPlatformTheme's Cancel is
    // translated too.
    ZarnMapApp app(optionsFor(library, QStringLiteral("fr-CA")));
    // Checked before show, since the title is already set during construction.
    QCOMPARE(app.window().windowTitle(), QStringLiteral("ZarnMap - Accueil"));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Annuler"));
    // A list without a French entry leaves French, and the toolkit strings revert with it.
    app.setUiLanguages({QStringLiteral("es-ES"), QStringLiteral("en-GB")});
    QVERIFY(!app.context().l10n().isFrench());
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

void TstZarnMapApp::themeSwitchesLive() {
    Library library;
    ZarnMapApp app(optionsFor(library));
    app.show();
    int restyled = 0;
    // Counting schemeChanged shows that a switch fires once and that setting the same value again
    // fires nothing.
    connect(&app.context(), &UiContext::schemeChanged, this, [&] { ++restyled; });
    QVERIFY(!app.context().scheme().dark);
    // A window lightness above 0.5 means a light background. After switching it must be below 0.5,
    // with light text.
    QVERIFY(QApplication::palette().color(QPalette::Window).lightnessF() > 0.5);
    app.setDark(true);
    QCOMPARE(restyled, 1);
    QVERIFY(app.context().scheme().dark);
    QVERIFY(QApplication::palette().color(QPalette::Window).lightnessF() < 0.5);
    QVERIFY(app.window().palette().color(QPalette::WindowText).lightnessF() > 0.5);
    app.setDark(true);
    QCOMPARE(restyled, 1);
}

void TstZarnMapApp::messagesShowAtTheBottom() {
    Library library;
    ZarnMapApp app(optionsFor(library));
    app.show();
    app.context().showMessage(QStringLiteral("Map saved."));
    MessageBar* bar = app.window().messageBar();
    QCOMPARE(bar->text(), QStringLiteral("Map saved."));
    QVERIFY(bar->isVisible());
    // The bar's rectangle in window coordinates must lie inside the window, with its bottom past
    // three quarters of the height; in a 500 px tall window that means below 375.
    const QRect inWindow(bar->mapTo(&app.window(), QPoint()), bar->size());
    QVERIFY(inWindow.bottom() > app.window().height() * 3 / 4);
    QVERIFY(app.window().rect().contains(inWindow));
    // A newer message replaces the text in the same bar.
    app.context().showMessage(QStringLiteral("Import failed: damaged"));
    QCOMPARE(bar->text(), QStringLiteral("Import failed: damaged"));
    // Clicking the bar dismisses it.
    QTest::mouseClick(bar, Qt::LeftButton);
    QVERIFY(!bar->isVisible());
    // A save that fails in the background is told there too.
    Q_EMIT app.controller().saveFailed(QStringLiteral("The library could not be saved: disk full"));
    QCOMPARE(bar->text(), QStringLiteral("The library could not be saved: disk full"));
}

void TstZarnMapApp::messagesStayTheirTime_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("withAction");
    QTest::addColumn<int>("staysMs");
    // staysMs is how long each message must stay: 4000 for short text, more for longer text up to
    // 10000, and 6140 for a short message with an action.
    QTest::newRow("short") << QStringLiteral("Map saved.") << false << 4000;
    QTest::newRow("longer") << QString(80, QLatin1Char('x')) << false << 7800;
    QTest::newRow("very long") << QString(400, QLatin1Char('x')) << false << 10000;
    QTest::newRow("with an action") << QStringLiteral("Map moved to trash.") << true << 6140;
}

// A message goes by itself once its time has passed on the app's clock; a newer one starts again.
void TstZarnMapApp::messagesStayTheirTime() {
    QFETCH(QString, text);
    QFETCH(bool, withAction);
    QFETCH(int, staysMs);
    Library library;
    ManualClock clock;
    ZarnMapApp::Options options = optionsFor(library);
    options.clock = clock.source();
    ZarnMapApp app(options);
    app.show();
    MessageBar* bar = app.window().messageBar();
    // Advancing the manual clock hides nothing by itself; checkTimeout makes the bar compare
    // against the clock, so each step is checked immediately.
    auto advance = [&](int ms) {
        clock.advance(ms);
        bar->checkTimeout();
    };
    const MessageAction action{.label = QStringLiteral("Undo"), .run = [] {}};
    // A message that has already been shown for 3 s must not shorten the next one, whose time
    // starts from its own showMessage.
    app.context().showMessage(QStringLiteral("Earlier"));
    advance(3000);
    app.context().showMessage(text, withAction ? action : MessageAction{});
    // One ms before its time the message is still up, and one ms later it is gone; for the short
    // row, 3999 ms still shows it and 4000 hides it.
    advance(staysMs - 1);
    QCOMPARE(bar->text(), text);
    advance(1);
    QVERIFY(!bar->isVisible());
}

// Two files sit beside the library: a valid map and one whose bytes are not JSON.
void TstZarnMapApp::openedFilesAreImportedAfterLoading() {
    Library library;
    const QString good = library.dir.filePath(QStringLiteral("Given.zarnmap.json"));
    QFile out(good);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(MapBuilder("given", "Given").root("r").build().toJsonBytes());
    out.close();
    const QString damaged = library.dir.filePath(QStringLiteral("Broken.zarnmap.json"));
    QFile bad(damaged);
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("{ not json");
    bad.close();

    ZarnMapApp app(optionsFor(library));
    // Asked before the library has even started loading; the same file twice.
    app.home()->openHandedOverFiles({good, good, damaged});
    // The request waits for the library to load. The import then opens Given, so the title changes
    // to it.
    app.show();
    QTRY_COMPARE(app.window().windowTitle(), QStringLiteral("ZarnMap - Given"));
    QCOMPARE(app.controller().selectedMap()->title(), QStringLiteral("Given"));
    // The damaged file shows an import failure in the message bar and does not stop the other
    // import.
    QTRY_VERIFY(app.window().messageBar()->text().startsWith(QStringLiteral("Import failed: ")));
    // Two seeded maps plus one import: the repeated good path adds no second copy, and the damaged
    // file adds nothing.
    QCOMPARE(app.controller().maps().size(), 3);
}

QTEST_MAIN(TstZarnMapApp)
#include "tst_zarn_map_app.moc"

namespace {

// Presses a key where the keyboard is now, as a user would.
void pressKey(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    // Sends the key to the focused widget when there is one, so shortcuts and focus chains react
    // as they would to a real key. Falls back to the window otherwise.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    QTest::keyClick(target, key, modifiers);
}

// The mouse's Back button pressed and released over `widget`.
void pressBackButton(QWidget* widget) {
    // Press and release are delivered synchronously at the widget's centre, and the release
    // reports no buttons still held.
    const QPoint at = widget->rect().center();
    QMouseEvent down(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::BackButton, Qt::BackButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::BackButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(widget, &up);
}

} // namespace

void TstZarnMapApp::keysAndTheBackButtonMoveBetweenPages() {
    Library library;
    ZarnMapApp app(optionsFor(library));
    app.show();
    // The window must be active so that key events reach a focus widget.
    QVERIFY(QTest::qWaitForWindowActive(&app.window()));
    QTRY_VERIFY(loaded(app));
    PageStack* pages = app.window().pages();
    // The count before the shortcut, to show that Ctrl+N adds exactly one map.
    const int mapsBefore = int(app.controller().maps().size());

    // Ctrl+N on the home screen makes a new map and opens it.
    pressKey(&app.window(), Qt::Key_N, Qt::ControlModifier);
    QTRY_VERIFY(qobject_cast<EditorScreen*>(pages->top()));
    QCOMPARE(int(app.controller().maps().size()), mapsBefore + 1);
    auto* editor = qobject_cast<EditorScreen*>(pages->top());
    // The new root opens in inline editing. Committing it and refocusing the editor gives the keys
    // below a known starting point.
    QTRY_VERIFY(editor->canvas()->editingNodeId()); // the new root opens in the inline editor
    editor->canvas()->commitEditing();
    editor->takeKeyboardFocus();

    // The editor's place for the keyboard sits right after "Home".
    pressKey(&app.window(), Qt::Key_Backtab, Qt::ShiftModifier);
    // Shift+Backtab from the editor's focus place lands on the toolbar's Home button, which shows
    // where that place sits in the tab order.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(editor->toolbar()->homeButton()));
    // Focus goes back to the editor so that F5 is handled there and not by the Home button.
    editor->takeKeyboardFocus();

    // F5 opens the stage; Alt+Left goes back to the editor, and again to the home screen.
    pressKey(&app.window(), Qt::Key_F5);
    QTRY_VERIFY(qobject_cast<StageScreen*>(pages->top()));
    pressKey(&app.window(), Qt::Key_Left, Qt::AltModifier);
    // Each Alt+Left pops one page: from the stage to the editor, then from the editor to home.
    QTRY_COMPARE(pages->top(), static_cast<QWidget*>(editor));
    editor->takeKeyboardFocus();
    pressKey(&app.window(), Qt::Key_Left, Qt::AltModifier);
    QTRY_COMPARE(pages->top(), static_cast<QWidget*>(app.home()));
    // On the home screen there is nothing below: the key changes nothing.
    pressKey(&app.window(), Qt::Key_Left, Qt::AltModifier);
    // A plain QCOMPARE rather than QTRY, because the top page must not change at all.
    QCOMPARE(pages->top(), static_cast<QWidget*>(app.home()));

    // The mouse's Back button does the same from over the canvas.
    app.controller().openMap(QStringLiteral("new"));
    Q_EMIT app.home()->openEditorRequested(false);
    editor = qobject_cast<EditorScreen*>(pages->top());
    QVERIFY(editor);
    // A short wait lets pending events run before the synthetic button events are sent.
    QTest::qWait(20);
    // Sent to the canvas, a child of the editor, so the Back button must also work from inside the
    // page.
    pressBackButton(editor->canvas());
    QTRY_COMPARE(pages->top(), static_cast<QWidget*>(app.home()));
}
