#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class ZarnMapApp;

// How the window is started; the defaults are the program's, tests change them.
struct WindowRunOptions {
    // Empty: the per-user, per-display socket.
    QString socketPath;
    // Empty: the user's documents folder.
    QString documentsFolder;
    // Called once the window is shown, before the event loop runs.
    std::function<void(ZarnMapApp&)> started;
};

// The application's name, desktop entry and icon, as the desktop sees them.
void setApplicationIdentity();

// Inside a running QApplication: hands the map files among `arguments` (program name excluded)
// to an instance already running and returns 0, or shows the window and runs the event loop.
int runWindow(const QStringList& arguments, const WindowRunOptions& options = {});

// Starts the desktop application (window, event loop); returns the exit code.
int runApplication(int argc, char** argv);

// The program's entry: the command line when the arguments name a command, else the window.
int runZarnMap(int argc, char** argv);
