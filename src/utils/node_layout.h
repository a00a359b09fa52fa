#pragma once

#include "models/zarn_node.h"
#include "utils/node_text_style.h"

#include <QSizeF>
#include <QString>
#include <Qt>

#include <span>

// The one place that computes a node's box size. Stateless: every function depends only on its
// arguments (text measurements are cached, which does not change results). Safe to call from any
// thread once a QGuiApplication exists.
class NodeLayout {
public:
    static constexpr double horizontalPadding = 32; // 16 left + 16 right
    static constexpr double verticalPadding = 26;   // 13 top + 13 bottom
    static constexpr double minWidth = 188;
    static constexpr double minHeight = 76;
    static constexpr double maxAutoWidth = 560;
    static constexpr double maxImageHeight = 900;
    static constexpr double imageNodeWidth = 300;
    static constexpr double minImageNodeHeight = 220;
    static constexpr double imageAreaRatio = 0.58;
    static constexpr double minImageArea = 120;
    static constexpr double captionGap = 10;
    static constexpr int maxCaptionLines = 3;

    // The size used wherever a node is missing from a size table.
    static QSizeF defaultSize() { return {minWidth, minHeight}; }

    // Bold 16 with line height 1.18: what the arrangement, the importers and the exports measure with.
    static NodeTextStyle layoutTextStyle() { return NodeTextStyle(); }

    // The node's box. `text` is what a text node measures (the canvas passes the live editing text);
    // an image node always measures its stored text for its caption. `textScale` multiplies the font
    // size (the display's text scaler).
    static QSizeF sizeFor(const ZarnNode& node, const QString& text, Qt::LayoutDirection direction,
                          double textScale, const NodeTextStyle& style);
    // The node's own text, layout text style, left to right, no scaling.
    static QSizeF sizeFor(const ZarnNode& node);
    // The same for each node of `nodes`, into `sizes` (as long): an arrangement's whole map in one call.
    static void sizesFor(std::span<const ZarnNode> nodes, std::span<QSizeF> sizes);

    // Stage mode with enlarged text: never smaller than the stored size, and at least as large as the
    // enlarged text needs, so hand-sized nodes still fit their text.
    static QSizeF enlargedSizeFor(const ZarnNode& node, const QString& text, Qt::LayoutDirection direction,
                                  double textScale, const NodeTextStyle& style);

    // Forgets every remembered measurement (tests, or after fonts change).
    static void clearCaches();

    // Registers the bundled fonts with the font database; idempotent. sizeFor calls it itself.
    static void ensureFontsLoaded();
};
