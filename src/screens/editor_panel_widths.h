#pragma once

// Widths of the editor's two side panels and the rules that keep the canvas usable between them.
struct EditorPanelWidths {
    double documents = 440;
    double outline = 320;

    static constexpr double kMinPanel = 240;
    static constexpr double kMaxPanel = 640;
    static constexpr double kMinCanvas = 360;
    static constexpr double kHandle = 10;

    bool operator==(const EditorPanelWidths&) const = default;
};

namespace editor_panels {

// `width` kept between 240 and a maximum that leaves the canvas 360 next to `other` (the maximum itself
// between 240 and 640).
double clampedWidth(double width, double other, double bodyWidth);
// The widths fitted to a body `bodyWidth` wide with the shown panels; hidden panels keep theirs.
EditorPanelWidths constrained(EditorPanelWidths widths, double bodyWidth, bool documentsShown,
                              bool outlineShown);
// A drag of the documents handle by dx widens the documents panel; of the outline handle, narrows it.
EditorPanelWidths resizedDocuments(EditorPanelWidths widths, double dx, double bodyWidth, bool outlineShown);
EditorPanelWidths resizedOutline(EditorPanelWidths widths, double dx, double bodyWidth, bool documentsShown);

} // namespace editor_panels
