#pragma once

#include <QStringList>

// Starts the desktop application (window, event loop); returns the exit code.
int runApplication(int argc, char** argv);
