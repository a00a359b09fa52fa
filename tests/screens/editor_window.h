#pragma once

#include "l10n/app_localizations.h"
#include "screens/editor_screen.h"
#include "services/exports/mind_map_print_export_service.h"
#include "state/editing_controller_fixture.h"
#include "support/manual_clock.h"
#include "widgets/canvas/mind_map_canvas.h"
#include "widgets/inline_editor/inline_node_editor.h"
#include "widgets/theme/color_scheme.h"
#include "widgets/ui_context.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <functional>

// The editor over a real controller, with scripted dialogs and print service, in a shown and active
// window, recording the messages it shows.
struct EditorWindow {
    EditingControllerFixture fixture;
    AppLocalizationsEn l10n;
    MindMapPrintExportService exports;
    UiContext context;
    EditorScreen screen;
    QSignalSpy messages;

    // `prepare` runs on the controller after the screen is built and before it is shown.
    EditorWindow(const ZarnMap& map, QSize size, bool autoArrange = false,
                 const std::function<void(ZarnMapController&)>& prepare = {})
        : fixture(map, autoArrange), exports(fixture.dialogs),
          context({.controller = fixture.controller.get(),
                   .fileDialogs = &fixture.dialogs,
                   .printExport = &exports},
                  l10n, ColorScheme::fromSeed(ColorScheme::appSeed(), false)),
          screen(context), messages(&context, &UiContext::messageRequested) {
        if (prepare)
            prepare(*fixture.controller);
        screen.resize(size);
        screen.show();
        QApplication::setActiveWindow(&screen);
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        QTRY_VERIFY(screen.hasFocus());
    }

    // The screen's time once useManualClock() hands it over: the canvas's glides and the panels'
    // slides move only when the test says.
    ManualClock clock;
    void useManualClock() { screen.setClock(clock.source()); }
    // Moves the manual clock by `ms` and applies the frames for that time.
    void advance(qint64 ms) {
        clock.advance(ms);
        screen.applyAnimationFrames();
    }
    // Moves the manual clock past every animation of the screen and applies their last frames.
    void settle() { advance(60'000); }

    ZarnMapController& controller() { return *fixture.controller; }
    QWidget* focused() { return QApplication::focusWidget() ? QApplication::focusWidget() : &screen; }
    void press(int key, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(focused(), Qt::Key(key), mods); }
    // The editor the canvas has open, if any (closed ones are deleted a little later).
    InlineNodeEditor* inlineEditor() {
        for (InlineNodeEditor* editor : screen.findChildren<InlineNodeEditor*>()) {
            if (!editor->isEnded())
                return editor;
        }
        return nullptr;
    }
};
