#pragma once

#include <QStringList>

// Starts the desktop application (window, event loop); returns the exit code.
int runApplication(int argc, char** argv);

// The program's entry: the command line when the arguments name a command, else the window.
int runZarnMap(int argc, char** argv);
