/*
 * Implements `--import`: the file list is taken from every `--import` value followed by the
 * positional arguments, and every name is checked before the library is loaded. Each file is then
 * imported through the controller on its own session-wide library, and the ids of the maps it
 * added are printed at once. A failing file is reported through reportFailures without stopping
 * the rest. The exit status is that of the last failing file, or ok.
 */
#include "app/import_command.h"

#include "app/future_wait.h"
#include "app/library_session.h"
#include "l10n/app_localizations.h"

#include <QSet>

namespace {

enum class ImportKind { mapFile, opml, word, archive };

// Lower-cased suffix checks: "outline.OPML" is OPML and "maps.ZIP" is an archive.
std::optional<ImportKind> kindOf(const QString& path) {
    const QString lower = path.toLower();
    // ".zarnmap.json" ends in ".json" too.
    if (lower.endsWith(QLatin1String(".zarnmap")) || lower.endsWith(QLatin1String(".json")))
        return ImportKind::mapFile;
    if (lower.endsWith(QLatin1String(".opml")))
        return ImportKind::opml;
    if (lower.endsWith(QLatin1String(".docx")))
        return ImportKind::word;
    if (lower.endsWith(QLatin1String(".zip")))
        return ImportKind::archive;
    return std::nullopt;
}

int usage(CommandContext& context, const QString& message) {
    context.err << message << '\n' << context.l10n.cliSeeHelp(context.program) << '\n';
    context.err.flush();
    return exit_status::usage;
}

// Collects the ids of every map controller.library() returns, so before-and-after differences can
// be taken.
QSet<QString> libraryIds(const ZarnMapController& controller) {
    QSet<QString> ids;
    for (const ZarnMap& map : controller.library())
        ids.insert(map.id());
    return ids;
}

// The ids of the maps the import put into the library, in library order.
QStringList importOne(LibrarySession& session, const QString& path, ImportKind kind,
                      MapsArchiveImportMode mode) {
    ZarnMapController& controller = session.controller();
    // The controller's import reads from the dialogs, so the path is preset before each call.
    session.dialogs().setOpenPath(path);
    switch (kind) {
    case ImportKind::mapFile:
        // A map file always yields exactly one map, whose id is printed.
        return {waitForResult(controller.importMapFromPath(path)).id()};
    case ImportKind::opml:
    case ImportKind::word: {
        const std::optional<ZarnMap> map =
            waitForResult(kind == ImportKind::opml ? controller.importOpmlOutline()
                                                   : controller.importOfficialDocxOutline());
        // An OPML or Word import may yield no map. Then the list is empty and nothing is printed
        // for that file.
        return map ? QStringList{map->id()} : QStringList{};
    }
    case ImportKind::archive:
        break;
    }
    // The archive is read into a list of maps first; the controller then applies them according to
    // `mode`.
    const QList<ZarnMap> archived = waitForResult(session.exportImport().importMapsArchiveFromPath(path));
    QSet<QString> added;
    // In duplicate mode the added maps are found as the ids present after the import but not
    // before, rather than taken from the archive. In the other modes the archive's own ids count
    // as added, even when a map with that id was already in the library.
    if (mode == MapsArchiveImportMode::duplicate) {
        const QSet<QString> before = libraryIds(controller);
        waitForResult(controller.importAllMapsFromArchive(archived, mode));
        added = libraryIds(controller) - before;
    } else {
        for (const ZarnMap& map : archived)
            added.insert(map.id());
        waitForResult(controller.importAllMapsFromArchive(archived, mode));
    }
    // Walking the library keeps the output in library order rather than archive order, and drops
    // any collected id that the library does not hold.
    QStringList ids;
    for (const ZarnMap& map : controller.library()) {
        if (added.contains(map.id()))
            ids.append(map.id());
    }
    return ids;
}

} // namespace

int runImportCommand(CommandContext& context) {
    const AppLocalizations& l10n = context.l10n;
    // For example, `--import a.opml b.zip` yields a.opml, then b.zip.
    const QStringList files =
        context.parser.values(QStringLiteral("import")) + context.parser.positionalArguments();
    // Merge is the default. An unknown mode name is a usage error before anything is read.
    MapsArchiveImportMode mode = MapsArchiveImportMode::merge;
    if (context.parser.isSet(QStringLiteral("mode"))) {
        const QString name = context.parser.value(QStringLiteral("mode"));
        const std::optional<MapsArchiveImportMode> chosen = archive_import_mode::fromName(name);
        if (!chosen)
            return usage(context, l10n.cliUnknownImportMode(name));
        mode = *chosen;
    }
    // Every file is checked before the first one changes the library.
    QList<ImportKind> kinds;
    for (const QString& file : files) {
        const std::optional<ImportKind> kind = kindOf(file);
        if (!kind)
            return usage(context, l10n.cliUnsupportedImport(file));
        kinds.append(*kind);
    }

    LibrarySession session(context.documentsFolder);
    session.load();
    int status = exit_status::ok;
    // Each file gets its own reportFailures call, so one failure leaves the rest to run. A later
    // failure overwrites an earlier status.
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString& file = files[i];
        const int fileStatus = reportFailures(
            context, [&](const QString& message) { return l10n.cliImportFailed(file, message); },
            [&] {
                // Ids are printed and flushed per file, so the ids of files that succeeded appear
                // even if a later file fails.
                for (const QString& id : importOne(session, file, kinds[i], mode))
                    context.out << id << '\n';
                context.out.flush();
            });
        if (fileStatus != exit_status::ok)
            status = fileStatus;
    }
    return status;
}
