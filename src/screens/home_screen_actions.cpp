// The home screen's library actions and the import of files handed over by the system.
#include "screens/home_screen.h"

#include "l10n/app_localizations.h"
#include "screens/settings_screen.h"
#include "state/zarn_map_controller.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/home/edit_tags_dialog.h"
#include "widgets/home/rename_map_dialog.h"
#include "widgets/page_stack.h"
#include "widgets/ui_context.h"
#include "widgets/when_done.h"

#include <QMenu>
#include <QPointer>
#include <QTimer>

namespace {
// How often a handed-over file checks whether the library has finished loading.
constexpr int kLoadingPollMs = 50;
} // namespace

// The controller opens the map before the signal, so the editor shown next finds it already
// selected.
void HomeScreen::openMap(const ZarnMap& map, bool editSelectedNode) {
    m_context.controller().openMap(map.id());
    Q_EMIT openEditorRequested(editSelectedNode);
}

void HomeScreen::openMapById(const QString& mapId) {
    if (const std::optional<ZarnMap> map = findMap(mapId))
        openMap(*map);
}

// Settings are pushed on the page stack when there is one; otherwise the signal lets the owner
// show them.
void HomeScreen::openSettings() {
    if (PageStack* pages = m_context.pages())
        pages->push(new SettingsScreen(m_context));
    else
        Q_EMIT openSettingsRequested();
}

void HomeScreen::createMap() {
    ZarnMapController& controller = m_context.controller();
    // A created map opens with its selected node in editing at once (editSelectedNode true).
    whenDone<ZarnMap>(
        this, controller.createNewMap(), [this](const ZarnMap& map) { openMap(map, true); },
        [this](const QString& error) {
            // The map exists in memory and the next save retries; say why this one failed.
            m_context.showMessage(error);
            // The map still opens after a failed save, but only when the controller has a map
            // selected.
            if (const std::optional<ZarnMap> created = m_context.controller().selectedMap())
                openMap(*created, true);
        });
}

void HomeScreen::importMapFile() {
    whenDone<std::optional<ZarnMap>>(
        this, m_context.controller().importMap(),
        [this](const std::optional<ZarnMap>& map) {
            // An empty result opens nothing and shows no message.
            if (map)
                openMap(*map);
        },
        [this](const QString& error) { m_context.showMessage(m_context.l10n().homeImportFailed(error)); });
}

void HomeScreen::importWord() {
    whenDone<std::optional<ZarnMap>>(
        this, m_context.controller().importOfficialDocxOutline(),
        [this](const std::optional<ZarnMap>& map) {
            if (map)
                openMap(*map);
        },
        [this](const QString& error) {
            // Failures are wrapped in the message for this import kind.
            m_context.showMessage(m_context.l10n().homeWordImportFailed(error));
        });
}

void HomeScreen::importOpml() {
    whenDone<std::optional<ZarnMap>>(
        this, m_context.controller().importOpmlOutline(),
        [this](const std::optional<ZarnMap>& map) {
            if (map)
                openMap(*map);
        },
        [this](const QString& error) {
            m_context.showMessage(m_context.l10n().homeOpmlImportFailed(error));
        });
}

void HomeScreen::showMapActions(const QString& mapId, const QPoint& globalPos) {
    // The id may have left the library by the time the menu is requested, and then no menu
    // appears.
    const std::optional<ZarnMap> found = findMap(mapId);
    if (!found)
        return;
    // Copied by value so that each action's lambda keeps its own map.
    const ZarnMap map = *found;
    const AppLocalizations& l10n = m_context.l10n();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("mapActionsMenu"));
    // The menu deletes itself once closed, so repeated requests do not pile up menus.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAccessibleName(l10n.homeMapActions());
    const auto add = [menu](const QString& text, auto slot) {
        QAction* action = menu->addAction(text);
        // The menu is the connection's context, so the slot is dropped together with the menu.
        connect(action, &QAction::triggered, menu, slot);
    };
    // The trash view offers only Restore and Delete permanently; the library view offers the other
    // five actions.
    if (m_showingTrash) {
        add(l10n.homeRestore(), [this, map] { restoreMap(map); });
        add(l10n.homeDeletePermanently(), [this, map] { deleteMapPermanently(map); });
    } else {
        add(l10n.homeOpen(), [this, map] { openMap(map); });
        add(l10n.homeExport(), [this, map] { exportMap(map); });
        add(l10n.homeRename(), [this, map] { renameMap(map); });
        add(l10n.homeEditTags(), [this, map] { editTags(map); });
        add(l10n.deleteAction(), [this, map] { deleteMap(map); });
    }
    // popup returns at once and the chosen action runs later through its slot.
    menu->popup(globalPos);
}

void HomeScreen::exportMap(const ZarnMap& map) {
    whenDone<std::optional<QString>>(
        this, m_context.controller().exportMap(map),
        [this](const std::optional<QString>& path) {
            if (path)
                m_context.showMessage(m_context.l10n().homeMapExported());
        },
        [this](const QString& error) { m_context.showMessage(error); });
}

void HomeScreen::renameMap(const ZarnMap& map) {
    auto* dialog = new RenameMapDialog(map.title(), m_context.l10n(), m_context.scheme(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Only the id is captured, so the rename is applied by id when the dialog is accepted.
    const QString mapId = map.id();
    connect(dialog, &QDialog::accepted, this,
            [this, dialog, mapId] { m_context.controller().renameMap(mapId, dialog->text()); });
    // open() returns at once, and the new title arrives through the accepted connection.
    dialog->open();
}

void HomeScreen::editTags(const ZarnMap& map) {
    auto* dialog = new EditTagsDialog(map.tags(), m_context.controller().allTags(), m_context.l10n(),
                                      m_context.scheme(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QString mapId = map.id();
    connect(dialog, &QDialog::accepted, this,
            [this, dialog, mapId] { m_context.controller().updateMapTags(mapId, dialog->selection()); });
    dialog->open();
}

void HomeScreen::deleteMap(const ZarnMap& map) {
    const AppLocalizations& l10n = m_context.l10n();
    const QString mapId = map.id();
    // Nothing is deleted unless the dialog is confirmed; then the map is moved to the trash.
    ConfirmDialog::ask(this,
                       {.title = l10n.homeDeleteTitle(),
                        .text = l10n.homeDeleteText(map.title()),
                        .cancel = l10n.cancel(),
                        .confirm = l10n.deleteAction()},
                       m_context.scheme(), [this, mapId] {
                           whenDone(
                               this, m_context.controller().deleteMap(mapId),
                               [this, mapId] {
                                   // The map waits in the trash: Undo takes it out again.
                                   m_context.showMessage(m_context.l10n().homeMapMovedToTrash(),
                                                         {.label = m_context.l10n().messageUndo(),
                                                          .run = [self = QPointer<HomeScreen>(this), mapId] {
                                                              // The Undo action can run after this screen is
                                                              // destroyed, so it holds a QPointer and checks it
                                                              // first.
                                                              if (self)
                                                                  self->restoreMap(mapId);
                                                          }});
                               },
                               [this](const QString& error) { m_context.showMessage(error); });
                       });
}

void HomeScreen::restoreMap(const ZarnMap& map) {
    restoreMap(map.id());
}

// This id overload serves both the trash menu and the Undo action, which keeps only the id.
void HomeScreen::restoreMap(const QString& mapId) {
    whenDone(
        this, m_context.controller().restoreMap(mapId),
        [this] { m_context.showMessage(m_context.l10n().homeMapRestored()); },
        [this](const QString& error) { m_context.showMessage(error); });
}

void HomeScreen::deleteMapPermanently(const ZarnMap& map) {
    const AppLocalizations& l10n = m_context.l10n();
    const QString mapId = map.id();
    // Permanent deletion also asks first, with its own title, text and button.
    ConfirmDialog::ask(
        this,
        {.title = l10n.homeDeletePermanentlyTitle(),
         .text = l10n.homeDeletePermanentlyText(map.title()),
         .cancel = l10n.cancel(),
         .confirm = l10n.homeDeletePermanently()},
        m_context.scheme(), [this, mapId] {
            whenDone(
                this, m_context.controller().permanentlyDeleteMap(mapId),
                [this] { m_context.showMessage(m_context.l10n().homeMapPermanentlyDeleted()); },
                [this](const QString& error) { m_context.showMessage(error); });
        });
}

void HomeScreen::emptyTrash() {
    const AppLocalizations& l10n = m_context.l10n();
    ConfirmDialog::ask(this,
                       {.title = l10n.homeEmptyTrashTitle(),
                        .text = l10n.homeEmptyTrashText(),
                        .cancel = l10n.cancel(),
                        .confirm = l10n.homeEmptyTrash()},
                       m_context.scheme(), [this] {
                           // Emptying the trash runs only after the confirmation.
                           whenDone(
                               this, m_context.controller().emptyTrash(),
                               [this] { m_context.showMessage(m_context.l10n().homeTrashEmptied()); },
                               [this](const QString& error) { m_context.showMessage(error); });
                       });
}

void HomeScreen::openHandedOverFiles(const QStringList& paths) {
    for (const QString& path : paths) {
        // A path is imported once per run, even when its first import failed.
        if (m_handledFilePaths.contains(path))
            continue;
        m_handledFilePaths.insert(path);
        m_pendingFilePaths.enqueue(path);
    }
    // Processing starts at once; the call returns early if an import is already running or the
    // queue is empty.
    importNextHandedOverFile();
}

void HomeScreen::importNextHandedOverFile() {
    // One import at a time; each completion handler calls back here to take the next path.
    if (m_importingHandedOverFile || m_pendingFilePaths.isEmpty())
        return;
    ZarnMapController& controller = m_context.controller();
    if (controller.isLoading()) {
        // While the library loads, a single timer retries after kLoadingPollMs. The flag stops
        // later calls from arming a second timer while one is pending.
        if (!m_waitingForLibrary) {
            m_waitingForLibrary = true;
            QTimer::singleShot(kLoadingPollMs, this, [this] {
                m_waitingForLibrary = false;
                importNextHandedOverFile();
            });
        }
        return;
    }
    // Set before the import starts, so calls made meanwhile return at once; both completion
    // handlers clear it before moving on.
    m_importingHandedOverFile = true;
    const QString path = m_pendingFilePaths.dequeue();
    // Map files go the way they always did; every other importable file as if picked in the import menu.
    const QString lower = path.toLower();
    if (!lower.endsWith(QLatin1String(".zarnmap")) && !lower.endsWith(QLatin1String(".zarnmap.json"))) {
        whenDone<ImportedMaps>(
            this, controller.importFileFromPath(path),
            [this](const ImportedMaps& imported) {
                m_importingHandedOverFile = false;
                // Whatever the file produced is handed to openImported, and then the queue moves
                // on.
                openImported(imported);
                importNextHandedOverFile();
            },
            [this](const QString& error) {
                m_importingHandedOverFile = false;
                m_context.showMessage(m_context.l10n().homeImportFailed(error));
                importNextHandedOverFile();
            });
        return;
    }
    whenDone<ZarnMap>(
        this, controller.importMapFromPath(path),
        [this](const ZarnMap& map) {
            m_importingHandedOverFile = false;
            // A map file opens in the editor like any other opened map, and then the next path is
            // taken.
            openMap(map);
            importNextHandedOverFile();
        },
        [this](const QString& error) {
            m_importingHandedOverFile = false;
            m_context.showMessage(m_context.l10n().homeImportFailed(error));
            importNextHandedOverFile();
        });
}
