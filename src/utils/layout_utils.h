#pragma once

#include "models/zarn_map.h"

#include <QPointF>
#include <QSet>
#include <QString>

// Automatic two-sided tree arrangement, smart moves, free placement and overlap avoidance.
// Pure functions: each takes a map and returns a new one (or a position) and never changes its input.
// Node sizes come from NodeLayout::sizeFor with the layout text style.
//
// Maps read from files may break every invariant (dangling parents, parent cycles, duplicate ids, a
// root id naming nothing, NaN or huge coordinates); every function here still ends, without recursion
// deep enough to exhaust the stack. Where ids repeat, the first node with an id is the one found.
class LayoutUtils {
public:
    // Tree arrangement.
    static constexpr double horizontalGap = 280; // parent box to its children's column
    static constexpr double siblingGap = 6;      // between stacked sibling subtrees
    static constexpr double treeGap = 82;        // between the bands of two top-level trees
    static constexpr double sideDeadBand = 140;  // half-width around the parent centre keeping the side
    static constexpr int separationPasses = 4;
    // Smart move thresholds: how far a drag must go to keep an offset, and the offset kept.
    static constexpr double keepOffsetDragX = 320;
    static constexpr double keptOffsetX = 48;
    static constexpr double keepOffsetDragY = 72;
    static constexpr double keptOffsetY = 2;
    static constexpr double keepTopLevelDrag = 320;
    // Free placement.
    static constexpr double clearance = 5;
    static constexpr double columnStep = 468;
    static constexpr int candidateColumns = 6;
    static constexpr double rowStep = 82;
    static constexpr int rowStepsEachWay = 63;
    static constexpr double extraPush = 5;
    static constexpr int overlapPasses = 18;

    // The tidy two-sided tree: the root keeps its place, children in columns beside their parents,
    // free-standing trees stacked below the main one.
    static ZarnMap arrangeHierarchically(const ZarnMap& map, bool applyManualOffsets = true);
    // Where the arrangement puts the node when manual offsets are ignored; (0, 0) for an unknown id.
    static QPointF automaticPositionFor(const ZarnMap& map, const QString& nodeId);
    // Reorders the node's same-side siblings by their current height on the canvas.
    static ZarnMap reorderSiblingsForSmartLayout(const ZarnMap& map, const QString& nodeId);
    // The same for every parent and side.
    static ZarnMap reorderAllSiblingsByCurrentPosition(const ZarnMap& map);
    // Whether moving the node's top-left corner to `requested` asks for the other side of its parent.
    static bool requestSwitchesChildSide(const ZarnMap& map, const QString& nodeId, const QPointF& requested);
    // A drag under automatic arrangement: reorders siblings, switches sides, or keeps a small manual
    // offset, then re-arranges. Unknown ids return the map unchanged.
    static ZarnMap moveNodeInSmartLayout(const ZarnMap& map, const QString& nodeId, const QPointF& requested);

    // A free spot to the right of the parent for a new child; (0, 0) for an unknown parent.
    static QPointF nextChildPosition(const ZarnMap& map, const QString& parentId);
    // Pushes overlapping nodes apart; the moved nodes push others and are pushed only by nodes
    // outside the moved set. Only positions change.
    static ZarnMap resolveOverlaps(const ZarnMap& map, const QSet<QString>& movedIds);
};
