/*
 * Turns the arguments into exactly one command. The constructor lists each command's option with
 * its modifier options, its run function and its flags. addOptions registers all of them with a
 * QCommandLineParser, and run parses, checks the combination and calls the chosen command.
 * wantsCommandLine decides from the first argument alone whether to skip the window, and
 * needsGuiApplication lets the caller choose the application type before run is reached.
 */
#include "app/command_line.h"

#include "app/export_command.h"
#include "app/import_command.h"
#include "app/list_command.h"
#include "l10n/app_localizations.h"

#include <QFileInfo>
#include <QSet>

namespace {

// Options the toolkit reads for its window; they never start a command.
const QSet<QString>& windowOptions() {
    // Compared after dashes and any "=value" are stripped, so "--style=fusion" or "-platform"
    // still opens the window.
    static const QSet<QString> names = {
        QStringLiteral("platform"),
        QStringLiteral("platformpluginpath"),
        QStringLiteral("platformtheme"),
        QStringLiteral("plugin"),
        QStringLiteral("qwindowgeometry"),
        QStringLiteral("qwindowicon"),
        QStringLiteral("qwindowtitle"),
        QStringLiteral("reverse"),
        QStringLiteral("session"),
        QStringLiteral("style"),
        QStringLiteral("stylesheet"),
        QStringLiteral("widgetcount"),
        QStringLiteral("display"),
        QStringLiteral("geometry"),
        QStringLiteral("title"),
        QStringLiteral("name"),
        QStringLiteral("visual"),
        QStringLiteral("ncols"),
        QStringLiteral("cmap"),
        QStringLiteral("nograb"),
        QStringLiteral("dograb"),
        QStringLiteral("sync"),
        QStringLiteral("qmljsdebugger"),
        QStringLiteral("testability"),
    };
    return names;
}

// One letter gets one dash and longer names two: "h" gives "-h" and "help" gives "--help".
QString dashed(const QString& name) {
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// The last name is taken, so a help option named {"h", "help"} shows as "--help".
QString longName(const QCommandLineOption& option) {
    return dashed(option.names().last());
}

// Joins every name and appends the value name, giving for example "-h, --help" or "--import <value
// name>".
QString optionLabel(const QCommandLineOption& option) {
    QStringList names;
    for (const QString& name : option.names())
        names.append(dashed(name));
    QString label = names.join(QStringLiteral(", "));
    if (!option.valueName().isEmpty())
        label += QStringLiteral(" <%1>").arg(option.valueName());
    return label;
}

// Prints the message and a pointer to the help on the error stream, and returns the usage status
// 2.
int usageError(const CommandContext& context, const QString& message) {
    context.err << message << '\n' << context.l10n.cliSeeHelp(context.program) << '\n';
    context.err.flush();
    return exit_status::usage;
}

} // namespace

CommandLine::CommandLine(QString documentsFolder) : m_documentsFolder(std::move(documentsFolder)) {
    const AppLocalizations& l10n = systemL10n();
    // The order here is the order of the help rows and of the names listed when several commands
    // are given.
    m_commands = {
        {QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")}, l10n.cliHelpOption()),
         {},
         [this](CommandContext& context) {
             context.out << helpText(context.program);
             return exit_status::ok;
         }},
        {QCommandLineOption({QStringLiteral("v"), QStringLiteral("version")}, l10n.cliVersionOption()),
         {},
         [](CommandContext& context) {
             context.out << QStringLiteral("ZarnMap %1\n").arg(QStringLiteral(ZARNMAP_VERSION));
             return exit_status::ok;
         }},
        {QCommandLineOption(QStringLiteral("list"), l10n.cliListOption()),
         {QCommandLineOption(QStringLiteral("trash"), l10n.cliTrashOption()),
          QCommandLineOption(QStringLiteral("json"), l10n.cliJsonOption())},
         &runListCommand},
        {QCommandLineOption(QStringLiteral("import"), l10n.cliImportOption(), l10n.cliFileValueName()),
         {QCommandLineOption(QStringLiteral("mode"), l10n.cliModeOption(), l10n.cliModeValueName())},
         &runImportCommand,
         true,
         true},
        {QCommandLineOption(QStringLiteral("export"), l10n.cliExportOption(), l10n.cliMapValueName()),
         {QCommandLineOption(QStringLiteral("output"), l10n.cliOutputOption(), l10n.cliFileValueName()),
          QCommandLineOption(QStringLiteral("script"), l10n.writingScriptOption())},
         &runExportCommand,
         false,
         true},
        {QCommandLineOption(QStringLiteral("backup"), l10n.cliBackupOption(), l10n.cliFileValueName()),
         {},
         &runBackupCommand},
    };
}

// Only the first argument after the program name counts. Fewer than two arguments, a first one
// without a dash, or a lone "-" keep the window. Otherwise every leading dash and anything after
// "=" are dropped: "--list" gives "list", which is not a window option, so the command line is
// wanted.
bool CommandLine::wantsCommandLine(const QStringList& arguments) {
    if (arguments.size() < 2 || !arguments[1].startsWith(QLatin1Char('-')) ||
        arguments[1] == QLatin1String("-"))
        return false;
    QString name = arguments[1];
    while (name.startsWith(QLatin1Char('-')))
        name.remove(0, 1);
    return !windowOptions().contains(name.section(QLatin1Char('='), 0, 0));
}

void CommandLine::addOptions(QCommandLineParser& parser) const {
    // "-list" is read as the long option "list", not as the letters l, i, s and t.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const Command& command : m_commands) {
        parser.addOption(command.option);
        for (const QCommandLineOption& modifier : command.modifiers)
            parser.addOption(modifier);
    }
}

// Null both when no command is set and when more than one is, so callers cannot tell these cases
// apart.
const CommandLine::Command* CommandLine::chosenCommand(const QCommandLineParser& parser) const {
    const Command* chosen = nullptr;
    for (const Command& command : m_commands) {
        if (parser.isSet(command.option)) {
            if (chosen)
                return nullptr;
            chosen = &command;
        }
    }
    return chosen;
}

// A parse failure gives a plain core application, and run then reports the error itself.
bool CommandLine::needsGuiApplication(const QStringList& arguments) const {
    QCommandLineParser parser;
    addOptions(parser);
    if (!parser.parse(arguments))
        return false;
    const Command* chosen = chosenCommand(parser);
    return chosen && chosen->needsGui;
}

int CommandLine::run(const QStringList& arguments, QTextStream& out, QTextStream& err) const {
    const AppLocalizations& l10n = systemL10n();
    // Messages use only the file name of the program path, or "zarnmap" when there are no
    // arguments.
    const QString program =
        arguments.isEmpty() ? QStringLiteral("zarnmap") : QFileInfo(arguments.first()).fileName();
    QCommandLineParser parser;
    addOptions(parser);
    CommandContext context{parser, out, err, l10n, program, m_documentsFolder};

    // An unknown option is reported by its dashed name; any other parse failure uses the parser's
    // own error text.
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        return usageError(context, unknown.isEmpty() ? l10n.cliInvalidArguments(parser.errorText())
                                                     : l10n.cliUnknownOption(dashed(unknown.first())));
    }
    // Every command that is set is collected, not just the first, so the error can name them all.
    const Command* chosen = nullptr;
    QStringList given;
    for (const Command& command : m_commands) {
        if (parser.isSet(command.option)) {
            chosen = &command;
            given.append(longName(command.option));
        }
    }
    if (given.size() > 1)
        return usageError(context, l10n.cliOneCommandOnly(given.join(QStringLiteral(", "))));
    // A modifier used without its own command is refused, for example "--json" with "--export"
    // names "--json" and "--list".
    for (const Command& command : m_commands) {
        for (const QCommandLineOption& modifier : command.modifiers) {
            if (parser.isSet(modifier) && chosen != &command)
                return usageError(context,
                                  l10n.cliOptionNeedsCommand(longName(modifier), longName(command.option)));
        }
    }
    // Positional arguments are refused unless the chosen command takes them; this check comes
    // before the one for no command.
    if (!parser.positionalArguments().isEmpty() && (!chosen || !chosen->takesArguments))
        return usageError(context, l10n.cliUnexpectedArgument(parser.positionalArguments().first()));
    if (!chosen)
        return usageError(context, l10n.cliNoCommand());

    // Both streams are flushed before returning, so the output is complete when the process exits
    // with the status.
    const int status = chosen->run(context);
    out.flush();
    err.flush();
    return status;
}

// Builds two columns, with each modifier indented two spaces under its command. The width of the
// longest label is found before any row is written, so every description starts in the same
// column.
QString CommandLine::helpText(const QString& program) const {
    const AppLocalizations& l10n = systemL10n();
    QList<QPair<QString, QString>> rows;
    qsizetype width = 0;
    for (const Command& command : m_commands) {
        rows.append({optionLabel(command.option), command.option.description()});
        for (const QCommandLineOption& modifier : command.modifiers)
            rows.append({QStringLiteral("  ") + optionLabel(modifier), modifier.description()});
    }
    for (const auto& row : rows)
        width = std::max(width, row.first.size());

    QString text = l10n.cliUsage(program) + QStringLiteral("\n") + l10n.cliDescription() +
                   QStringLiteral("\n\n") + l10n.cliOptionsHeading() + QLatin1Char('\n');
    for (const auto& row : rows)
        text += QStringLiteral("  %1  %2\n").arg(row.first.leftJustified(width), row.second);
    text += QLatin1Char('\n') + l10n.cliWindowNote() + QLatin1Char('\n');
    return text;
}
