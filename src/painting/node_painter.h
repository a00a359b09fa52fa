#pragma once

#include "models/zarn_node.h"
#include "utils/node_text_style.h"

#include <QColor>
#include <QRectF>

class PictureCache;
class QPainter;

// The theme colours a node box uses (the canvas fills them from its colour scheme).
struct NodeThemeColors {
    QColor primary{0x3F, 0x6F, 0x8F};
    QColor onPrimary{Qt::white};
    QColor tertiary{0x6B, 0x5C, 0x8F};
    QColor outlineVariant{0xC2, 0xC7, 0xCE};
    QColor surface{0xF8, 0xF9, 0xFC};
    QColor onSurface{0x1A, 0x1C, 0x1E};
    QColor onSurfaceVariant{0x42, 0x47, 0x4E};
};

struct NodePaintOptions {
    // Canvas: theme palette, state border, shadow, styled text, picture column, notes badge.
    // Sheet looks: the exported sheet's fixed colours, geometry and plain bold text; the PNG draws a
    // picture that does not decode as a text node, the PDF keeps its space empty.
    enum class Look { Canvas, SheetPng, SheetPdf };

    Look look = Look::Canvas;
    NodeTextStyle textStyle; // the node text style (sheets always use the layout style)
    bool dark = false;       // theme brightness: picks the palette and the shadow strength
    NodeThemeColors colors;
    QColor textColor;         // invalid: the theme's on-surface colour
    bool selected = false;    // 3-wide primary border
    bool highlighted = false; // drop target, or the selected node in stage mode: 3-wide tertiary border
    bool editing = false;     // the inline editor draws the content: only the box is painted
    bool stageMode = false;
    bool stageScaled = false; // stage mode with enlarged text: no line limit
    // The border while it changes between states (0 / invalid: the state's own).
    double borderWidth = 0;
    QColor borderColor;
    // Below this many device pixels per text line, text becomes a simplified mark (0: always text).
    double minLegibleLinePixels = 6;
    PictureCache* pictures = nullptr; // null: PictureCache::shared()
};

// Draws one node box into a given rectangle, the same way for the canvas, the PNG, the PDF and the
// printout. Text layouts are cached by text, styles, width and scale; pictures come from a cache.
// Safe to use from several threads at once (each with its own QPainter).
class NodePainter {
public:
    static constexpr double cornerRadius = 18;
    static constexpr double paddingX = 16;
    static constexpr double paddingY = 13;
    static constexpr double imageCornerRadius = 12;
    static constexpr double captionGap = 10;
    static constexpr double brokenImageIconSize = 42;
    static constexpr double notesAreaSize = 32;
    static constexpr int maxLines = 12;

    // Paints `node` with its body at `body` (painter coordinates; the painter's transform may scale).
    static void paint(QPainter& painter, const QRectF& body, const ZarnNode& node,
                      const NodePaintOptions& options);

    // Everything `paint` may touch for a body at `body` (shadow, border, badge), for update rects.
    static QRectF paintedBounds(const QRectF& body, const NodePaintOptions& options);
    // The 32 x 32 area of the notes badge (shown when not editing and the trimmed notes are not empty).
    static QRectF notesBadgeArea(const QRectF& body);
    static bool showsNotesBadge(const ZarnNode& node, const NodePaintOptions& options);

    // The canvas border of the state in `options` (selected, highlighted or neither).
    static double stateBorderWidth(const NodePaintOptions& options);
    static QColor stateBorderColor(const NodePaintOptions& options);

    // The lines of text that fit in an explicit node height: floor((h - 26) / (size x 1.18)), 1..12.
    // `fontSize` 0 or less stands for a style without size: 18 in stage mode, 16 otherwise.
    static int maxLinesForHeight(bool stage, double height, double fontSize);
    // The line limit of the node's text on the canvas; 0 for none (no explicit height, or enlarged
    // stage text, where text may overflow the box).
    static int canvasLineLimit(const ZarnNode& node, const QRectF& body, const NodePaintOptions& options);

    // The fold mark of a folded node (canvas only: a sheet shows what is unfolded, without marks): a
    // pill holding the number of hidden nodes beside the body on its branch's side, clear of the
    // add-child button, tied to the body by a short stub.
    static QRectF foldMarkRect(const QRectF& body, bool onLeft, int hiddenCount);
    static void paintFoldMark(QPainter& painter, const QRectF& body, bool onLeft, int hiddenCount,
                              const NodePaintOptions& options);
    // The number as the mark shows it ("9999+" past that).
    static QString foldMarkLabel(int hiddenCount);

    // The link mark of a node with a link (canvas and stage only, as the fold mark): a small round
    // badge with a chain in the body's top-left corner.
    static bool hasLink(const ZarnNode& node);
    static QRectF linkMarkRect(const QRectF& body);
    static void paintLinkMark(QPainter& painter, const QRectF& body, const NodePaintOptions& options);

    // Forgets the cached text layouts (tests, font changes).
    static void clearTextCache();
};
