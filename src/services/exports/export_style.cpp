/*
 * Gives export nodes their fill colour, splits a node's box into an image area and a text area,
 * and works out how many text lines fit.
 */
#include "services/exports/export_style.h"

#include "services/exports/export_text.h"

#include <algorithm>
#include <array>

namespace ExportStyle {

QColor nodeFill(int colorIndex) {
    static const std::array<QRgb, 6> fills = {0xEFF6FF, 0xEAF7EF, 0xFFF6DF, 0xF4ECFF, 0xFFECEC, 0xEAF7F7};
    // An index outside 0..5 takes the nearest end, so -1 gives the first fill and 8 the last.
    return QColor::fromRgb(fills[std::clamp(colorIndex, 0, 5)]);
}

NodeGeometry nodeGeometry(const QRectF& box, bool hasImage) {
    NodeGeometry g;
    const double x = box.x();
    const double y = box.y();
    const double w = box.width();
    const double h = box.height();
    double textTop = y + kPaddingY;
    double textHeight = std::max(h - 2 * kPaddingY, 1.0);
    if (hasImage) {
        // Example: a box 200 high gets an image 104 high starting at y + 14, and text starting at
        // y + 130 that is 57 high; the text height never drops below 1.
        const double ih = std::max(0.52 * h, 40.0);
        g.imageArea = QRectF(x + kPaddingX, y + 14, w - 2 * kPaddingX, ih);
        textTop = y + ih + 26;
        textHeight = std::max(h - ih - 39, 1.0);
    }
    g.textArea = QRectF(x + kPaddingX, textTop, w - 2 * kPaddingX, textHeight);
    g.maxLines = ExportText::maxLines(textHeight);
    return g;
}

} // namespace ExportStyle
