#pragma once

#include <QIcon>

// The program's icon, drawn from its SVG at exactly the size asked for, so the window, the task bar
// and any screen scale show it crisp.
QIcon appIcon();
