/*
 * Builds the sheet's font, picks node fills from the light palette with clamping, and splits a
 * node box into a picture area and a text area, taking the text's line limit from SheetText.
 */
#include "painting/sheet_style.h"

#include "painting/node_palette.h"
#include "painting/sheet_text.h"
#include "utils/node_layout.h"

#include <algorithm>

namespace SheetStyle {

QFont font(double pixelSize, bool bold) {
    NodeLayout::ensureFontsLoaded();
    QFont font(NodeLayout::layoutTextStyle().family);
    font.setPixelSize(static_cast<int>(pixelSize));
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

QColor nodeFill(int colorIndex) {
    // Clamped to 0..5, so 7 gives entry 5 and -1 gives entry 0.
    return QColor::fromRgba(NodePalette::light()[static_cast<size_t>(std::clamp(colorIndex, 0, 5))]);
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
        // The picture takes 52% of the box height, but at least 40. Example: a box 150 high gives
        // a 78-high picture, and the text starts 104 below the top with 33 of height left.
        const double ih = std::max(0.52 * h, 40.0);
        g.imageArea = QRectF(x + kPaddingX, y + 14, w - 2 * kPaddingX, ih);
        textTop = y + ih + 26;
        textHeight = std::max(h - ih - 39, 1.0);
    }
    g.textArea = QRectF(x + kPaddingX, textTop, w - 2 * kPaddingX, textHeight);
    g.maxLines = SheetText::maxLines(textHeight);
    return g;
}

} // namespace SheetStyle
