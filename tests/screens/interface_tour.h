/*
 * Drives the application through its screens in a fixed order. runInterfaceTour first shows an app
 * over an empty temporary folder, then writes the generated library as a JSON array into a second
 * folder and opens a new app over it, so the home stops, the dialogs, the settings and both
 * editorStops calls share one loaded controller. Every stop waits through settle, which sleeps and
 * then processes pending events, before the visitor gets its widget. Dialogs are built directly,
 * shown, visited and closed with delete-on-close set, and open menus and dialogs are closed
 * between stops so each visit sees only its own popup.
 */
#pragma once

// A walk through every screen and dialog of the real application, in one theme, one language and
// one window width: the home screen empty and full (and its trash), the settings, the editor on a
// small map and on a 1,329-item outline with its menus and dialogs, the stage and the presenter
// window. Each stop hands its top-level widget to a visitor, which looks at it (the contrast and
// clipping audit) or takes its picture (scripts/shots.sh).
#include "app/app_window.h"
#include "app/zarn_map_app.h"
#include "l10n/app_localizations.h"
#include "screens/editor_screen.h"
#include "screens/home_screen.h"
#include "screens/settings_screen.h"
#include "screens/stage_screen.h"
#include "services/file_dialogs.h"
#include "services/formats/opml_import_service.h"
#include "state/zarn_map_controller.h"
#include "support/map_builder.h"
#include "widgets/canvas/mind_map_canvas.h"
#include "widgets/canvas_menus/node_color_sheet.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/editor/preflight_dialog.h"
#include "widgets/home/edit_tags_dialog.h"
#include "widgets/home/rename_map_dialog.h"
#include "widgets/page_stack.h"
#include "widgets/settings/import_mode_dialog.h"
#include "widgets/ui_context.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

// One look of the tour; name() joins its parts, so dark, French and width 1280 give
// "dark-fr-1280".
struct TourLook {
    bool dark = false;
    bool french = false;
    int width = 1600;

    QString name() const {
        return QStringLiteral("%1-%2-%3").arg(dark ? "dark" : "light", french ? "fr" : "en").arg(width);
    }
};

using TourVisitor = std::function<void(const QString& stop, QWidget* topLevel)>;

namespace interface_tour {

// An outline of talk notes, 1,329 items up to 13 levels deep, with texts of varied length.
inline QByteArray outlineOpml(int items = 1329) {
    static const char* const words[] = {"argument", "example",    "evidence", "question",
                                        "summary",  "transition", "detail",   "audience",
                                        "timing",   "slide",      "quote",    "figure"};
    QByteArray opml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<opml version=\"2.0\"><head><title>"
                      "Conference talk notes</title></head><body>\n";
    // A fixed seed gives the same outline on every run.
    quint32 seed = 12345;
    // A linear congruential step; the result, in 0..n-1, is taken from the state's higher bits by
    // dropping the low eight.
    const auto next = [&seed](quint32 n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    // Counts the outline elements still open, which is also the depth the next item is written at.
    int open = 0;
    for (int i = 0; i < items; ++i) {
        // The parent depth stays near the current one: open - 1 plus 0 to 2, minus one about a
        // quarter of the time, clamped to 0..min(open, 12). With open 3, next(3) = 2 and next(4) =
        // 1 this is 4, clamped to 3, so the item nests under the previous one. An item is never
        // more than one level deeper than the last, and never deeper than 13.
        int parentDepth = std::clamp(open - 1 + int(next(3)) - (next(4) == 0 ? 1 : 0), 0, std::min(open, 12));
        // Item 0 and every 97th item after it start again at the top level.
        if (i % 97 == 0)
            parentDepth = 0;
        // Closes open elements until the parent depth is reached, e.g. from open 5 down to parent
        // depth 2 writes three closing tags.
        for (; open > parentDepth; --open)
            opml += "</outline>\n";
        QByteArray text = "Point " + QByteArray::number(i);
        // Every 11th item gets up to 39 extra words, the others up to 11.
        const int count = int(next(i % 11 == 0 ? 40 : 12));
        for (int w = 0; w < count; ++w)
            text += QByteArray(" ") + words[next(12)];
        // The tag is left open and counted in `open`, so later items can nest inside it until the
        // loops above or below close it.
        opml += "<outline text=\"" + text + "\">";
        ++open;
    }
    for (; open > 0; --open)
        opml += "</outline>\n";
    return opml + "</body></opml>\n";
}

// Every date falls in one month at the same time of day, so maps differ only by the day passed.
inline QDateTime day(int d) {
    return QDateTime(QDate(2026, 3, d), QTime(9, 7));
}

// A library with a few talks, long titles and tags, one map in the trash, and the large outline.
inline QList<ZarnMap> fullLibrary() {
    QList<ZarnMap> maps;
    maps.append(MapBuilder("talk", "Keynote: the crazy ones and the long road to a finished interface")
                    .root("r", "Why interfaces age", 0, 0)
                    .child("a", "r", "Contrast in both themes", 320, -160)
                    .child("b", "r", "Nothing cut at 700 pixels wide", 320, 0)
                    .child("c", "r", "Keyboard all the way", -360, -80)
                    .child("d", "c", "Return presses the focused button", -700, -80)
                    .node({.id = "n",
                           .text = "Questions",
                           .positionX = -360,
                           .positionY = 120,
                           .colorIndex = 4,
                           .notes = QString("Leave ten minutes."),
                           .parentId = QString("r")})
                    .edge(ZarnEdge("e-r-n", "r", "n"))
                    .reference("ref", "a", "d", "see also")
                    .tags({"conference", "design", "accessibility"})
                    .dates(day(1), day(5))
                    .build());
    maps.append(MapBuilder("workshop", "Workshop")
                    .root("w", "Hands on")
                    .tags({"teaching"})
                    .dates(day(2), day(4))
                    .build());
    maps.append(MapBuilder("old", "Old draft").root("o").trashed(day(3)).dates(day(1), day(2)).build());
    // The parsed outline gets the fixed id "outline", which editorStops opens by name.
    ZarnMap outline = OpmlImportService::parseOpml(outlineOpml(), QStringLiteral("Outline"));
    maps.append(outline.copyWith({.id = QString("outline"), .updatedAt = day(3)}));
    return maps;
}

// Sleeps `ms` and then handles the events still queued, so the visitor sees the widget after its
// layout and repaint.
inline void settle(int ms = 60) {
    QTest::qWait(ms);
    QApplication::processEvents();
}

// Closes every visible top-level dialog and menu, leaving the windows of the app open.
inline void closePopups() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && (qobject_cast<QDialog*>(widget) || qobject_cast<QMenu*>(widget)))
            widget->close();
    }
    settle(20);
}

// Returns the first visible top-level menu, or null when the click opened none.
inline QMenu* openMenu() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible())
            return menu;
    }
    return nullptr;
}

// Shows `dialog` (deleted afterwards) and visits it.
inline void visitDialog(const QString& stop, QDialog* dialog, const TourVisitor& visit) {
    // The dialog is deleted when closed, so callers pass a new one and keep no pointer to it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    (void)QTest::qWaitForWindowExposed(dialog);
    settle();
    visit(stop, dialog);
    dialog->close();
    settle(20);
}

// Points the app at the temporary folder and sets its language to fr-FR or en-US.
inline ZarnMapApp::Options options(const QTemporaryDir& dir, const TourLook& look, FileDialogs* dialogs) {
    return ZarnMapApp::Options{
        .documentsFolder = dir.path(),
        .uiLanguages = QStringList{look.french ? QStringLiteral("fr-FR") : QStringLiteral("en-US")},
        .dark = look.dark,
        .fileDialogs = dialogs,
    };
}

inline void showApp(ZarnMapApp& app, const TourLook& look) {
    // Only the width depends on the look; the height is always 900.
    app.window().resize(look.width, 900);
    app.show();
    (void)QTest::qWaitForWindowExposed(&app.window());
    (void)QTest::qWaitFor([&app] { return !app.controller().isLoading(); }, 10000);
    // Waits up to ten seconds for loading to end; the tour goes on even if it has not.
    settle(200);
}

// Writes the maps as one JSON array, comma-separated, into zarn_maps.json; when the file cannot be
// opened nothing is written.
inline void writeLibrary(const QTemporaryDir& dir, const QList<ZarnMap>& maps) {
    QByteArray json = "[";
    for (int i = 0; i < maps.size(); ++i)
        json += (i ? "," : "") + maps[i].toJsonBytes(false);
    QFile out(dir.filePath(QStringLiteral("zarn_maps.json")));
    if (out.open(QIODevice::WriteOnly))
        out.write(json + "]");
}

inline void editorStops(ZarnMapApp& app, const TourLook& look, const QString& mapId, const QString& stop,
                        const TourVisitor& visit, bool withMenus) {
    UiContext& context = app.context();
    app.controller().openMap(mapId);
    // openMap selects the map first; the request then pushes the editor as a page.
    Q_EMIT app.home()->openEditorRequested(false);
    settle(400);
    // When the editor is not the top page, no editor stop is visited.
    auto* editor = qobject_cast<EditorScreen*>(app.window().pages()->top());
    if (!editor)
        return;
    visit(stop, &app.window());
    // Without menus only the editor itself is visited before returning to the home page.
    if (!withMenus) {
        app.window().pages()->pop();
        settle();
        return;
    }
    MindMapCanvas* canvas = editor->canvas();
    // The node menu, then the canvas menu on an empty spot.
    const QPoint node = canvas->nodeRectInViewport(QStringLiteral("a")).center().toPoint();
    QTest::mouseClick(canvas, Qt::RightButton, {}, node);
    settle(150);
    if (QMenu* menu = openMenu())
        visit(QStringLiteral("node-menu"), menu);
    closePopups();
    QTest::mouseClick(canvas, Qt::RightButton, {}, QPoint(12, canvas->height() - 12));
    settle(150);
    if (QMenu* menu = openMenu())
        visit(QStringLiteral("canvas-menu"), menu);
    closePopups();

    const AppLocalizations& l10n = context.l10n();
    const ColorScheme& scheme = context.scheme();
    auto* sheet = new NodeColorSheet(4, l10n, scheme, editor);
    visitDialog(QStringLiteral("color-sheet"), sheet, visit);
    visitDialog(QStringLiteral("delete-node"),
                new ConfirmDialog({.title = l10n.editorDeleteNodeTitle(),
                                   .text = l10n.editorDeleteNodeText(),
                                   .cancel = l10n.cancel(),
                                   .confirm = l10n.deleteAction(),
                                   .enter = ConfirmDialog::Enter::anyEnter},
                                  scheme, editor),
                visit);
    auto* preflight = new PreflightDialog(l10n, scheme, editor);
    // A local copy whose address the preflight dialog gets; it lives until this function returns,
    // past the dialog's visit and close.
    const ZarnMap map = *app.controller().selectedMap();
    preflight->setFindings(
        {{PreflightKind::linkWithoutScheme, QStringLiteral("a"), l10n.editorMapTitleHint()},
         {PreflightKind::emptyNode, QStringLiteral("b"), l10n.editorMapTitleHint()}},
        &map);
    visitDialog(QStringLiteral("preflight"), preflight, visit);

    // The stage over the editor, and the presenter window.
    Q_EMIT editor->stageRequested();
    settle(600);
    // When the stage does not become the top page, the stage and presenter stops are skipped.
    if (auto* stage = qobject_cast<StageScreen*>(app.window().pages()->top())) {
        visit(QStringLiteral("stage"), &app.window());
        stage->openPresenterView();
        settle(300);
        if (QWidget* presenter = stage->presenterWindow()) {
            presenter->resize(look.width, 800);
            settle(100);
            visit(QStringLiteral("presenter"), presenter);
            presenter->close();
        }
        // Pops the stage here and the editor below, so the next editorStops call starts from the
        // home page.
        app.window().pages()->pop();
        settle(100);
    }
    app.window().pages()->pop();
    settle();
}

} // namespace interface_tour

// The dialogs object outlives both apps, which both use it.
inline void runInterfaceTour(const TourLook& look, const TourVisitor& visit) {
    using namespace interface_tour;
    ScriptedFileDialogs dialogs;
    {
        QTemporaryDir empty;
        // Inside its own block, so this app over the empty folder is destroyed before the full one
        // is built.
        ZarnMapApp app(options(empty, look, &dialogs));
        showApp(app, look);
        visit(QStringLiteral("home-empty"), &app.window());
    }
    QTemporaryDir dir;
    writeLibrary(dir, fullLibrary());
    ZarnMapApp app(options(dir, look, &dialogs));
    showApp(app, look);
    UiContext& context = app.context();
    const AppLocalizations& l10n = context.l10n();
    const ColorScheme& scheme = context.scheme();
    HomeScreen* home = app.home();
    visit(QStringLiteral("home-full"), &app.window());
    home->setShowingTrash(true);
    settle();
    visit(QStringLiteral("home-trash"), &app.window());
    home->setShowingTrash(false);
    settle();

    // Rebuilds the library only to read the first map's title and tags for the home dialogs.
    const ZarnMap talk = fullLibrary().first();
    visitDialog(QStringLiteral("delete-map"),
                new ConfirmDialog({.title = l10n.homeDeleteTitle(),
                                   .text = l10n.homeDeleteText(talk.title()),
                                   .cancel = l10n.cancel(),
                                   .confirm = l10n.deleteAction()},
                                  scheme, home),
                visit);
    visitDialog(QStringLiteral("rename"), new RenameMapDialog(talk.title(), l10n, scheme, home), visit);
    visitDialog(QStringLiteral("tags"),
                new EditTagsDialog(talk.tags(), app.controller().allTags(), l10n, scheme, home), visit);
    visitDialog(QStringLiteral("import-mode"), new ImportModeDialog(l10n, scheme, home), visit);

    // Settings is pushed as a page and popped again before the editor stops.
    app.window().pages()->push(new SettingsScreen(context));
    settle(200);
    visit(QStringLiteral("settings"), &app.window());
    app.window().pages()->pop();
    settle();

    editorStops(app, look, QStringLiteral("talk"), QStringLiteral("editor-small"), visit, true);
    editorStops(app, look, QStringLiteral("outline"), QStringLiteral("editor-outline"), visit, false);
    // Closes anything the editor stops left open before the apps go out of scope.
    closePopups();
}
