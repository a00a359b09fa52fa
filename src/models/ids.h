#pragma once

#include <QString>

// A random UUID version 4 in its canonical lower-case 36-character form.
QString newZarnId();
