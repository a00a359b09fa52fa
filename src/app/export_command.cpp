/*
 * Turns `--export` and `--backup` into the same controller and exporter calls the window makes.
 * Arguments are checked before the library is read, so a usage error never loads or touches it.
 * For `--export`, the output's extension picks the kind and the map is looked up by id or title.
 * The output path is then handed to the dialogs object that every save goes through, and the work
 * runs inside reportFailures, which turns a thrown error into a message and the exit status.
 */
#include "app/export_command.h"

#include "app/future_wait.h"
#include "app/library_session.h"
#include "l10n/app_localizations.h"
#include "services/exports/mind_map_print_export_service.h"
#include "services/exports/speaker_script.h"
#include "services/formats/interchange_service.h"
#include "services/store/rehearsal_store.h"
#include "state/zarn_map_controller.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Used only for bad arguments: the message and a pointer to the help go to standard error, flushed
// before the command returns the usage status.
int usage(CommandContext& context, const QString& message) {
    context.err << message << '\n' << context.l10n.cliSeeHelp(context.program) << '\n';
    context.err.flush();
    return exit_status::usage;
}

enum class ExportKind { mapFile, pdf, png, svg, otherEditor };

// Suffixes are compared in lower case, so "Talk.SVG" lowers to "talk.svg" and is drawn as SVG.
// Only when none of the four own suffixes match is the interchange service asked whether another
// editor's format fits the name.
std::optional<ExportKind> kindOf(const QString& path) {
    const QString lower = path.toLower();
    if (lower.endsWith(QLatin1String(".zarnmap")))
        return ExportKind::mapFile;
    if (lower.endsWith(QLatin1String(".pdf")))
        return ExportKind::pdf;
    if (lower.endsWith(QLatin1String(".png")))
        return ExportKind::png;
    if (lower.endsWith(QLatin1String(".svg")))
        return ExportKind::svg;
    if (InterchangeService::exportFormatFor(path))
        return ExportKind::otherEditor;
    return std::nullopt;
}

// The map with this id (trashed ones too), else the one map outside the trash with this exact title.
std::optional<ZarnMap> findMap(CommandContext& context, const ZarnMapController& controller,
                               const QString& key, int& status) {
    // An id match wins before any title is looked at, so a map whose title equals another map's id
    // still resolves to the map with that id.
    for (const ZarnMap& map : controller.library()) {
        if (map.id() == key)
            return map;
    }
    // Titles must match exactly, case included. Two maps outside the trash titled "Plan" give the
    // ambiguous-map error, and none gives the no-such-map error.
    QList<ZarnMap> titled;
    for (const ZarnMap& map : controller.maps()) {
        if (map.title() == key)
            titled.append(map);
    }
    if (titled.size() == 1)
        return titled.first();
    context.err << (titled.isEmpty() ? context.l10n.cliNoSuchMap(key) : context.l10n.cliAmbiguousMap(key))
                << '\n';
    context.err.flush();
    // The failure is passed back through `status` because the key itself was well formed, so the
    // caller exits with `failed` rather than `usage`.
    status = exit_status::failed;
    return std::nullopt;
}

// `--script`: the speaker's script as PDF or Markdown, with the rehearsals kept beside the library.
void writeScript(CommandContext& context, LibrarySession& session, const ZarnMap& map, const QString& output,
                 bool markdown) {
    const AppLocalizations& l10n = context.l10n;
    // An empty documents folder means the platform's documents location, so the rehearsals are
    // read from beside the library the session loaded.
    const QString folder = context.documentsFolder.isEmpty()
                               ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                               : context.documentsFolder;
    RehearsalStore rehearsals(folder);
    // The store is allowed to settle first so that `runs()` sees the rehearsals on disk rather
    // than an empty list.
    waitForResult(rehearsals.settled());
    const SpeakerScript::Script script =
        SpeakerScript::build(map, rehearsals.runs(map.id()), QDateTime::currentDateTime());
    // Markdown carries no pictures: they go as files in a folder beside it.
    const QString pictures = SpeakerScript::picturesFolderFor(output);
    const QByteArray bytes =
        markdown ? SpeakerScript::markdown(script, l10n, pictures).toUtf8()
                 : SpeakerScript::pdf(script, l10n, SpeakerScript::pageSizeFor(QLocale::system()));
    // `saved` is the path the dialogs actually wrote, or empty when nothing was saved. Picture
    // files are written only after a Markdown save succeeds, into the pictures folder next to that
    // saved file.
    const std::optional<QString> saved = waitForResult(
        session.dialogs().saveFile(l10n.writingScriptDialogTitle(),
                                   {markdown ? QStringLiteral("md") : QStringLiteral("pdf")}, output, bytes));
    if (markdown && saved)
        SpeakerScript::writePictureFiles(SpeakerScript::pictureFiles(script),
                                         QFileInfo(*saved).dir().filePath(pictures), l10n);
}

} // namespace

int runExportCommand(CommandContext& context) {
    const AppLocalizations& l10n = context.l10n;
    // The value of `--export` is either a map id or a map title; findMap decides which.
    const QString key = context.parser.value(QStringLiteral("export"));
    if (!context.parser.isSet(QStringLiteral("output")))
        return usage(context, l10n.cliExportNeedsOutput());
    const QString output = context.parser.value(QStringLiteral("output"));
    const bool script = context.parser.isSet(QStringLiteral("script"));
    const QString lower = output.toLower();
    const bool markdownScript =
        lower.endsWith(QLatin1String(".md")) || lower.endsWith(QLatin1String(".markdown"));
    const std::optional<ExportKind> kind = kindOf(output);
    // With `--script`, the output must be Markdown or PDF: "notes.md" passes, while "notes.png" is
    // a usage error. A Markdown output has no kind, and the script branch below never reads it.
    if (script && !markdownScript && kind != ExportKind::pdf)
        return usage(context, l10n.writingScriptNeedsPdfOrMarkdown());
    // Without `--script`, any output kindOf recognises is accepted; anything else is a usage error
    // before the library is read.
    if (!script && !kind)
        return usage(context, l10n.cliUnsupportedExport(output));

    LibrarySession session(context.documentsFolder);
    session.load();
    int status = exit_status::ok;
    const std::optional<ZarnMap> map = findMap(context, session.controller(), key, status);
    if (!map)
        return status;

    // Set before any export runs, so whichever exporter saves through the dialogs writes to
    // `output`.
    session.dialogs().setSavePath(output);
    return reportFailures(
        context, [&l10n](const QString& message) { return l10n.cliExportFailed(message); },
        [&] {
            if (script) {
                writeScript(context, session, *map, output, markdownScript);
                return;
            }
            // Without `--script`, `kind` always holds a value here, because the check above
            // returned otherwise.
            if (*kind == ExportKind::mapFile) {
                waitForResult(session.controller().exportMap(*map));
                return;
            }
            if (*kind == ExportKind::otherEditor) {
                waitForResult(
                    session.controller().exportMapAs(*map, *InterchangeService::exportFormatFor(output)));
                return;
            }
            // Only the visible nodes and edges are passed, together with the controller's
            // right-angle setting, so the drawing matches what the editor displays.
            const MindMapExportInput input{.edges = ZarnMapController::visibleEdges(*map),
                                           .map = *map,
                                           .nodes = ZarnMapController::visibleNodes(*map),
                                           .rightAngleEdges = session.controller().rightAngleEdges()};
            MindMapPrintExportService exporter(session.dialogs());
            switch (*kind) {
            case ExportKind::pdf:
                waitForResult(exporter.exportPdf(input));
                break;
            case ExportKind::png:
                waitForResult(exporter.exportPng(input));
                break;
            case ExportKind::svg:
                waitForResult(exporter.exportSvg(input));
                break;
            // These two kinds already returned above. They are listed so the switch names every
            // enumerator.
            case ExportKind::mapFile:
            case ExportKind::otherEditor:
                break;
            }
        });
}

// The backup must end in ".zip" in any case, so "Backup.ZIP" is accepted. Any other name is a
// usage error before the library is loaded.
int runBackupCommand(CommandContext& context) {
    const AppLocalizations& l10n = context.l10n;
    const QString output = context.parser.value(QStringLiteral("backup"));
    if (!output.toLower().endsWith(QLatin1String(".zip")))
        return usage(context, l10n.cliBackupNeedsZip(output));
    LibrarySession session(context.documentsFolder);
    session.load();
    // Like `--export`, the archive is written through the dialogs to the preset path, and failures
    // are reported with the same export-failed wording.
    session.dialogs().setSavePath(output);
    return reportFailures(
        context, [&l10n](const QString& message) { return l10n.cliExportFailed(message); },
        [&] { waitForResult(session.controller().exportAllMaps()); });
}
