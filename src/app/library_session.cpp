/*
 * Assembles the store, the format services and the controller the way the window does, all of them
 * saving and opening through one dialogs object. reportFailures maps the errors the commands meet
 * onto messages and exit statuses.
 */
#include "app/library_session.h"

#include "app/future_wait.h"
#include "l10n/app_localizations.h"
#include "services/localized_error.h"
#include "services/store/storage_error.h"

// The initialisers depend on member declaration order: the dialogs are built before the services
// that take them, and the controller is built last, from pointers to the others.
LibrarySession::LibrarySession(const QString& documentsFolder)
    : m_storage(documentsFolder), m_exportImport(m_dialogs), m_opml(m_dialogs), m_docx(m_dialogs),
      m_interchange(m_dialogs), m_controller(ZarnMapController::Services{.storage = &m_storage,
                                                                         .exportImport = &m_exportImport,
                                                                         .opml = &m_opml,
                                                                         .docx = &m_docx,
                                                                         .interchange = &m_interchange}) {}

// Blocks, running the event loop, until the controller has finished loading.
void LibrarySession::load() {
    waitForResult(m_controller.loadMaps());
}

// Only errors derived from std::exception are caught. Each one caught is written and flushed, then
// `failed` is returned.
int reportFailures(CommandContext& context, const std::function<QString(const QString&)>& failed,
                   const std::function<void()>& work) {
    try {
        work();
        return exit_status::ok;
    } catch (const LocalizedError& error) {
        context.err << failed(error.message()) << '\n';
    } catch (const StorageError& error) {
        // A store error is not passed through `failed`; it prints the library-not-saved message
        // with the reason and path, e.g. "reason (path)".
        context.err << context.l10n.cliLibraryNotSaved(
                           QStringLiteral("%1 (%2)").arg(error.reason(), error.path()))
                    << '\n';
    } catch (const std::exception&) {
        context.err << failed(context.l10n.cliUnexpectedError()) << '\n';
    }
    context.err.flush();
    return exit_status::failed;
}
