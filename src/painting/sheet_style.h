#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>

// Colours and node box geometry shared by the printout and the PDF, PNG and SVG pictures, so all
// four show the same sheet.
namespace SheetStyle {

inline constexpr double kTitleBand = 44;
inline constexpr double kSheetMargin = 120;
inline constexpr double kTitleX = 24;
inline constexpr double kTitleY = 6;
inline constexpr double kTitleFontSize = 20;
inline constexpr double kCornerRadius = 18;
inline constexpr double kImageCornerRadius = 12;
inline constexpr double kPaddingX = 16;
inline constexpr double kPaddingY = 13;
inline constexpr double kNodeFontSize = 16;
inline constexpr double kLineHeight = 16 * 1.18;
inline constexpr double kEdgeWidth = 3;
inline constexpr double kBorderWidth = 1.2;
inline constexpr double kPdfBorderWidth = 1;
inline constexpr double kLabelFontSize = 12;
inline constexpr double kLabelMaxWidth = 220;
inline constexpr double kArrowHeadLength = 12;

inline QColor sheetColor() {
    return QColor(0xFF, 0xFF, 0xFF);
}
inline QColor titleColor() {
    return QColor(0x26, 0x32, 0x38);
}
inline QColor borderColor() {
    return QColor(0xB0, 0xBE, 0xC5);
}
inline QColor nodeTextColor() {
    return QColor(0x1F, 0x29, 0x33);
}
inline QColor edgeColor() {
    return QColor(0x90, 0xA4, 0xAE);
}
inline QColor labelColor() {
    return QColor(0x45, 0x5A, 0x64);
}

// The sheet's font (the layout text family) at a pixel size, unhinted so drawn widths match the
// widths the layout measured.
QFont font(double pixelSize, bool bold);

// The six node fills; indexes outside 0..5 are clamped, not wrapped as on the canvas.
QColor nodeFill(int colorIndex);

// Where a node's picture and text go inside its box.
struct NodeGeometry {
    QRectF imageArea; // empty for a text node
    QRectF textArea;
    int maxLines = 1;
};
NodeGeometry nodeGeometry(const QRectF& box, bool hasImage);

} // namespace SheetStyle
