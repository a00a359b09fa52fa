/*
 * Width arithmetic for the editor's documents and outline panels, used both when the body resizes
 * and when a handle is dragged. Every panel width goes through clampedWidth, so it stays between
 * 240 and 640 and leaves the canvas 360 beside the other panel wherever the body is wide enough.
 */
#include "screens/editor_panel_widths.h"

#include <algorithm>
#include <cmath>

namespace editor_panels {

double clampedWidth(double width, double other, double bodyWidth) {
    // Example: body 1200 and other 320 give a maximum of clamp(520, 240, 640) = 520. A request of
    // 600 becomes 520, and one of 100 becomes 240. On a narrow body the maximum floors at 240, so
    // no result is below 240.
    const double max = std::clamp(bodyWidth - other - EditorPanelWidths::kMinCanvas,
                                  EditorPanelWidths::kMinPanel, EditorPanelWidths::kMaxPanel);
    return std::clamp(width, EditorPanelWidths::kMinPanel, max);
}

EditorPanelWidths constrained(EditorPanelWidths widths, double bodyWidth, bool documentsShown,
                              bool outlineShown) {
    // A non-finite body width returns the widths as given.
    if (!std::isfinite(bodyWidth))
        return widths;
    const double need = EditorPanelWidths::kMinCanvas +
                        EditorPanelWidths::kMinPanel * (int(documentsShown) + int(outlineShown));
    // When the body is too narrow, every shown panel drops to 240; with both shown, need is 840,
    // so a body 700 wide gives each 240. Otherwise the documents panel is fitted first against the
    // outline's old width, then the outline against the documents' new width.
    if (bodyWidth >= need) {
        if (documentsShown)
            widths.documents = clampedWidth(widths.documents, outlineShown ? widths.outline : 0, bodyWidth);
        if (outlineShown)
            widths.outline = clampedWidth(widths.outline, documentsShown ? widths.documents : 0, bodyWidth);
    } else {
        if (documentsShown)
            widths.documents = EditorPanelWidths::kMinPanel;
        if (outlineShown)
            widths.outline = EditorPanelWidths::kMinPanel;
    }
    return widths;
}

EditorPanelWidths resizedDocuments(EditorPanelWidths widths, double dx, double bodyWidth, bool outlineShown) {
    widths.documents = clampedWidth(widths.documents + dx, outlineShown ? widths.outline : 0, bodyWidth);
    return widths;
}

EditorPanelWidths resizedOutline(EditorPanelWidths widths, double dx, double bodyWidth, bool documentsShown) {
    // The outline sits on the right, so dragging its handle right, with a positive dx, narrows it.
    widths.outline = clampedWidth(widths.outline - dx, documentsShown ? widths.documents : 0, bodyWidth);
    return widths;
}

} // namespace editor_panels
