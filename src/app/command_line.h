#pragma once

#include "app/command_context.h"

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>

// The command line beside the window: `zarnmap --list`, `--help`, `--version`. Each command is one
// row of a table (the option that starts it, the options that refine it, the function that runs
// it), so a new command is one more row. Messages are in the system's language.
//
// The library read is the one in the user's documents folder as the platform reports it (on Linux
// XDG_DOCUMENTS_DIR from $XDG_CONFIG_HOME/user-dirs.dirs, else $HOME/Documents), so running with
// HOME and XDG_CONFIG_HOME pointing at another folder redirects it, as the tests do.
class CommandLine {
public:
    struct Command {
        QCommandLineOption option;
        QList<QCommandLineOption> modifiers;
        std::function<int(CommandContext&)> run;
        // File names may follow the command's own value.
        bool takesArguments = false;
        // Draws text or pictures, so it needs a QGuiApplication (offscreen serves).
        bool needsGui = false;
    };

    // `documentsFolder` empty: the user's documents folder.
    explicit CommandLine(QString documentsFolder = {});
    // The commands refer back to it (the help lists them all).
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    // True when the arguments (program name first) ask for a command rather than the window: the
    // first argument is an option that is not one of the toolkit's own window options.
    static bool wantsCommandLine(const QStringList& arguments);

    // True when the command the arguments name measures or draws text.
    bool needsGuiApplication(const QStringList& arguments) const;

    // Runs the command the arguments name; returns the exit status.
    int run(const QStringList& arguments, QTextStream& out, QTextStream& err) const;

    const QList<Command>& commands() const { return m_commands; }

private:
    QString helpText(const QString& program) const;
    // The one command the parsed arguments name, or null.
    const Command* chosenCommand(const QCommandLineParser& parser) const;
    void addOptions(QCommandLineParser& parser) const;

    QString m_documentsFolder;
    QList<Command> m_commands;
};
