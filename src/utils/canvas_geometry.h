#pragma once

#include "models/zarn_map.h"
#include "models/zarn_node.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QTransform>
#include <memory>
#include <optional>

class MapIndex;

// Uniform scale plus translation: viewport = scene-view point * scale + translation.
struct CanvasViewMatrix {
    double scale = 1;
    QPointF translation;

    bool isFinite() const;
    QTransform toTransform() const { return {scale, 0, 0, scale, translation.x(), translation.y()}; }
    QPointF map(QPointF sceneView) const { return sceneView * scale + translation; }
    // Viewport point back to scene-view coordinates (a zero or non-finite scale counts as 1).
    QPointF inverted(QPointF viewport) const;
    bool operator==(const CanvasViewMatrix&) const = default;
};

// Pure geometry of the map canvas: scene extent, content bounds, stage spreading, view fitting,
// hit testing and the re-parenting rule. Shared by the canvas, its tests and the benchmarks.
class CanvasGeometry {
public:
    static constexpr double defaultNodeWidth = 188;
    static constexpr double defaultNodeHeight = 76;
    static constexpr double sceneExtent = 100000; // the scene always spans ±this on both axes
    static constexpr double sceneMargin = 2400;
    static constexpr double contentPaddingX = 180;
    static constexpr double contentPaddingY = 160;
    static constexpr double editorMinScale = 0.2;
    static constexpr double editorMaxScale = 2.8;
    static constexpr double stageMinScale = 0.25;
    static constexpr double stageMaxScale = 2.4;
    static constexpr double resetFillFactor = 0.82;
    static constexpr double resetMaxScale = 1.25;
    static constexpr double zoomThreshold = 0.01;
    static constexpr double visibilityMargin = 80;
    static constexpr int placementAnimationMs = 170;
    static constexpr int decorationAnimationMs = 140; // a node's border changing state
    static constexpr int keyboardRecentreDelayMs = 320;
    static constexpr int stageOverlapPasses = 120;
    static constexpr double stageOverlapMargin = 14;
    static constexpr double addChildShift = 36; // room for the add-child button on the left
    static constexpr double editingLift = 46;   // room for the format toolbar above the node
    static constexpr double dropCatchMargin = 24;
    static constexpr double wheelScaleDivisor = 200;
    static constexpr double panFriction = 0.0000135;
    static constexpr double minResizeWidth = 132;
    static constexpr double maxResizeWidth = 560;
    static constexpr double minResizeHeight = 64;
    static constexpr double maxResizeHeight = 900;

    using Sizes = QHash<QString, QSizeF>;
    using Positions = QHash<QString, QPointF>;

    static QSizeF defaultSize() { return {defaultNodeWidth, defaultNodeHeight}; }
    static QSizeF sizeOf(const Sizes& sizes, const QString& id) { return sizes.value(id, defaultSize()); }
    // Display position when one is given, else the stored position.
    static QPointF positionOf(const ZarnNode& node, const Positions* display);
    static QRectF nodeRect(const ZarnNode& node, const Sizes& sizes, const Positions* display = nullptr) {
        return {positionOf(node, display), sizeOf(sizes, node.id())};
    }

    static QRectF fixedExtent() { return {-sceneExtent, -sceneExtent, 2 * sceneExtent, 2 * sceneExtent}; }
    // Smallest rectangle holding every node (188 x 76 around the origin for none), padded if asked.
    // Non-finite coordinates are skipped so one damaged node cannot poison the whole view.
    static QRectF contentBounds(const QList<ZarnNode>& nodes, const Sizes& sizes,
                                const Positions* display = nullptr, bool includePadding = true);
    // The fixed extent, grown to hold the padded content plus the scene margin.
    static QRectF sceneRect(const QList<ZarnNode>& nodes, const Sizes& sizes,
                            const Positions* display = nullptr);

    // Stage mode with enlarged text: nodes spread apart around the content centre, then pushed off
    // each other. Empty outside stage mode or at a scale of 1 or below (stored positions apply).
    static Positions displayPositions(const QList<ZarnNode>& nodes, const Sizes& baseSizes,
                                      const Sizes& displaySizes, bool stageMode, double stageFontScale);
    static double stageSpreadFactor(double stageFontScale) { return (stageFontScale - 1) * 0.5 + 1; }
    // Pushes overlapping display rectangles (grown by the stage margin) apart; at most 120 passes.
    static void resolveStageOverlaps(const QList<ZarnNode>& nodes, const Sizes& displaySizes,
                                     Positions& positions);

    // The view fitting `bounds` (scene-view coordinates) into a viewport, centred; identity for an
    // empty viewport. No lower scale limit.
    static CanvasViewMatrix resetView(QSizeF viewport, const QRectF& bounds);
    // Keeps `scale` and brings `point` (scene-view) to the middle of the viewport above the keyboard.
    static CanvasViewMatrix centredOn(QSizeF viewport, QPointF point, double scale, double keyboardInset = 0);
    // The view at t (0..1) of a glide from `from` to `to`: the scale changes geometrically and the
    // scene point under the viewport's middle moves in a straight line, so a pan with a zoom reads as
    // one motion.
    static CanvasViewMatrix viewBetween(const CanvasViewMatrix& from, const CanvasViewMatrix& to,
                                        QSizeF viewport, double t);
    // Zooms by `factor` about a viewport point, keeping the result within the limits, or at the
    // current scale when that already lies beyond one.
    static CanvasViewMatrix zoomedAbout(const CanvasViewMatrix& view, QPointF viewportPoint, double factor,
                                        double minScale, double maxScale);
    // The scale of a finite positive matrix, else 1.
    static double safeScale(const CanvasViewMatrix& view);
    // The unpadded content (scene-view), grown by the visibility margin, overlaps the viewport.
    static bool contentIntersectsViewport(const CanvasViewMatrix& view, QSizeF viewport,
                                          const QRectF& content);

    // Topmost visible node whose half-open rectangle holds `p`.
    static std::optional<QString> nodeAt(const QList<ZarnNode>& nodes, const Sizes& sizes,
                                         const Positions* display, QPointF p);
    // True unless `p` lies in the closed rectangle of some node (stored positions).
    static bool isEmptyCanvasPosition(const QList<ZarnNode>& nodes, const Sizes& sizes, QPointF p);
    // Drop target: topmost node within the catch margin of `p`, skipping `excluded`.
    static std::optional<QString> catchingNodeAt(const QList<ZarnNode>& nodes, const Sizes& sizes,
                                                 const Positions* display, QPointF p,
                                                 const QSet<QString>& excluded);

    // The node and all its descendants (cycle-safe).
    static QSet<QString> subtreeIds(const ZarnMap& map, const QString& nodeId);
    static bool canLinkNodeToParent(const ZarnMap& map, const QString& childId, const QString& parentId);
    using NodeIndex = std::shared_ptr<const MapIndex>;
    // The map's shared index (models/map_index.h).
    static NodeIndex indexNodes(const ZarnMap& map);
    // Whether a node's add-child button sits on its left (it grows away from the root).
    static bool addChildButtonShouldBeOnLeft(const NodeIndex& index, const QString& rootId,
                                             const ZarnNode& node, const Sizes& sizes);
    static bool addChildButtonShouldBeOnLeft(const ZarnMap& map, const ZarnNode& node, const Sizes& sizes) {
        return addChildButtonShouldBeOnLeft(indexNodes(map), map.rootNodeId(), node, sizes);
    }
    // New size for a resize by `delta` screen units at `scale`, within the resize limits.
    static QSizeF resizedSize(QSizeF current, QPointF delta, double scale);
};
