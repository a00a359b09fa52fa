/*
 * Hands out two fixed six-colour node palettes, one per theme, and picks a fill by theme, wrapping
 * any integer index into 0..5 so that negative and oversized indexes still land on an entry.
 */
#include "painting/node_palette.h"

const std::array<QRgb, NodePalette::size>& NodePalette::light() {
    static constexpr std::array<QRgb, size> colors = {0xFFEFF6FF, 0xFFEAF7EF, 0xFFFFF6DF,
                                                      0xFFF4ECFF, 0xFFFFECEC, 0xFFEAF7F7};
    return colors;
}

const std::array<QRgb, NodePalette::size>& NodePalette::dark() {
    static constexpr std::array<QRgb, size> colors = {0xFF183247, 0xFF173725, 0xFF463814,
                                                      0xFF34234B, 0xFF4A2424, 0xFF173B3D};
    return colors;
}

int NodePalette::wrappedIndex(int colorIndex) {
    const int r = colorIndex % size;
    // C++ % keeps the dividend's sign: -7 % 6 is -1, and adding 6 gives entry 5.
    return r < 0 ? r + size : r;
}

QColor NodePalette::fill(int colorIndex, bool dark) {
    const auto& palette = dark ? NodePalette::dark() : light();
    return QColor::fromRgba(palette[static_cast<size_t>(wrappedIndex(colorIndex))]);
}
