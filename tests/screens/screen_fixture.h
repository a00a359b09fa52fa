#pragma once

#include "l10n/app_localizations.h"
#include "state/import_fixture.h"
#include "widgets/page_stack.h"
#include "widgets/theme/color_scheme.h"
#include "widgets/ui_context.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <memory>

// A real controller over a temporary documents folder with scripted file dialogs, a page stack in
// a window, and the messages the screens show.
class ScreenFixture : public ImportFixture {
public:
    ScreenFixture() {
        context = std::make_unique<UiContext>(
            UiContext::Parts{.controller = controller.get(), .fileDialogs = &dialogs, .pages = nullptr},
            l10nEn, ColorScheme::fromSeed(ColorScheme::appSeed(), false));
        window = std::make_unique<QWidget>();
        pages = new PageStack(window.get());
        context->setPages(pages);
        QObject::connect(context.get(), &UiContext::messageRequested,
                         [this](const QString& text) { messages.append(text); });
    }

    ~ScreenFixture() {
        // Dialogs and menus may outlive a test; close them before the screens go.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<QDialog*>(widget) || qobject_cast<QMenu*>(widget))
                widget->close();
        }
        window.reset();
    }

    // Shows `page` as the base page of a window of the given size.
    template <typename Page> Page* show(Page* page, QSize size = {1100, 800}) {
        pages->push(page);
        window->resize(size);
        pages->resize(size);
        window->show();
        (void)QTest::qWaitForWindowExposed(window.get());
        return page;
    }

    void resize(QSize size) {
        window->resize(size);
        pages->resize(size);
        QApplication::processEvents();
    }

    // The dialog of this type open now (shown window-modal, not blocking), once it appears.
    template <typename Dialog> static Dialog* openDialog() {
        Dialog* found = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                for (QWidget* widget : QApplication::topLevelWidgets()) {
                    if (auto* dialog = qobject_cast<Dialog*>(widget); dialog && dialog->isVisible()) {
                        found = dialog;
                        return true;
                    }
                }
                return false;
            },
            3000);
        return found;
    }

    static QMenu* openMenu() { return openDialog<QMenu>(); }

    // Clicks the entry with this text in the open menu.
    static bool chooseInMenu(const QString& text) {
        QMenu* menu = openMenu();
        if (!menu)
            return false;
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                return true;
            }
        }
        return false;
    }

    // Presses a key on whatever has the focus inside `widget`.
    static void pressKey(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* target = widget->focusWidget() ? widget->focusWidget() : widget;
        QTest::keyClick(target, key, modifiers);
    }

    // Waits for the controller's saves to reach the disk.
    void settle() {
        QTest::qWait(20);
        QVERIFY(finish(controller->flushPendingChanges()));
    }

    void loadWith(const QList<ZarnMap>& maps) {
        writeLibrary(maps);
        load();
    }

    AppLocalizationsEn l10nEn;
    AppLocalizationsFr l10nFr;
    std::unique_ptr<UiContext> context;
    std::unique_ptr<QWidget> window;
    PageStack* pages = nullptr;
    QStringList messages;
};
