/*
 * Lays out a map's speaker-script PDF on a worker thread, then asks on the owner's thread where to
 * save it. Everything the worker uses is gathered beforehand: rehearsal runs, page size, the
 * current time and a localization pointer. unwrap flattens the save step's future, so the caller
 * gets the saved path directly.
 */
#include "screens/editor_script_export.h"

#include "l10n/app_localizations.h"
#include "services/exports/mind_map_print_export_service.h"
#include "services/exports/speaker_script.h"
#include "services/file_dialogs.h"
#include "services/store/rehearsal_store.h"
#include "widgets/ui_context.h"

#include <QtConcurrent>

QFuture<std::optional<QString>> exportSpeakerScript(UiContext& context, const ZarnMap& map, QObject* owner) {
    // With no rehearsal store the script is built from an empty run list, not treated as a
    // failure.
    const QList<RehearsalRun> runs =
        context.rehearsals() ? context.rehearsals()->runs(map.id()) : QList<RehearsalRun>();
    const AppLocalizations* l10n = &context.l10n();
    const QPageSize page = SpeakerScript::pageSizeFor(QLocale::system());
    const QDateTime now = QDateTime::currentDateTime();
    FileDialogs* dialogs = &context.fileDialogs();
    const QString title = l10n->writingScriptDialogTitle();
    const QString name = MindMapPrintExportService::safeTitle(map) + QStringLiteral(".pdf");
    // Map and runs are copied into the task. l10n is a raw pointer, so the localizations must
    // outlive the worker.
    return QtConcurrent::run([map, runs, l10n, page, now] {
               return SpeakerScript::pdf(SpeakerScript::build(map, runs, now), *l10n, page);
           })
        .then(owner,
              [dialogs, title, name](const QByteArray& bytes) {
                  // Runs in owner's context once the bytes are ready, so the save dialog opens
                  // from that object's thread.
                  return dialogs->saveFile(title, {QStringLiteral("pdf")}, name, bytes);
              })
        .unwrap();
}
