#pragma once

#include <QColor>
#include <array>

// The six node fills of the light and the dark theme. The canvas wraps a colour index into the
// palette (7 is entry 1, -1 is entry 5); the exported sheet clamps it instead (see SheetStyle).
class NodePalette {
public:
    static constexpr int size = 6;

    static const std::array<QRgb, size>& light();
    static const std::array<QRgb, size>& dark();

    // Entry colorIndex mod 6 (remainder taken non-negative) of the palette of that brightness.
    static QColor fill(int colorIndex, bool dark);
    static int wrappedIndex(int colorIndex);
};
