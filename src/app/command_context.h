#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QTextStream>

class AppLocalizations;

// What a command of the command line gets to work with.
struct CommandContext {
    const QCommandLineParser& parser;
    QTextStream& out;
    QTextStream& err;
    const AppLocalizations& l10n;
    // The program's name as it was called, for messages.
    QString program;
    // Where the library lives; empty for the user's documents folder.
    QString documentsFolder;
};

// Exit statuses of the command line.
namespace exit_status {
constexpr int ok = 0;
constexpr int failed = 1;
constexpr int usage = 2;
} // namespace exit_status
