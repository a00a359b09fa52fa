#pragma once

#include "models/zarn_edge.h"
#include "models/zarn_node.h"
#include "utils/edge_connection.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

// What the edge layer shows: the displayed nodes and edges as the canvas (or an export) holds them.
struct EdgePaintInput {
    QList<ZarnNode> nodes;                    // displayed nodes
    QList<ZarnEdge> edges;                    // displayed edges, painted in this order
    QHash<QString, QSizeF> sizes;             // node id -> size; missing ids count as 188 x 76
    QHash<QString, QPointF> displayPositions; // node id -> shown position when it differs from the stored one
    bool stageMode = false;
    double stageFontScale = 1;
    bool rightAngle = false; // hierarchy edges only; reference arrows stay curved
    QPointF sceneOffset;     // subtracted from every position
    QColor edgeColor;
};

// How the edges look. `canvas` gives the stroke of normal or stage mode; the exported sheet has its
// own fixed colour, arrowhead and reference labels, and routes without obstacles.
struct EdgeLook {
    double strokeWidth = 3;
    double opacity = 0.62;
    // Canvas arrowhead: an open V `arrowLength` long, wings `arrowHalfWidth` either side of the end.
    double arrowLength = 11;
    double arrowHalfWidth = 5.5;
    // Sheet arrowhead instead: wings 12 long at +-pi/7 around the direction from t = 0.92 to the end.
    bool sheetArrowHead = false;
    // Reference arrows with no control offset bow around the other nodes and hierarchy edges.
    bool avoidObstacles = true;
    // Reference labels (sheet only): one line, at most 220 wide, above-right of the midpoint.
    bool labels = false;
    QFont labelFont;
    QColor labelColor;
    // Routes longer than this (along their control polygon) are painted piece by piece. A sheet cut
    // into narrow bands takes short pieces: the rasterizer walks every row a stroked piece spans.
    double pieceLength = 512;

    // Normal: 3 wide at 0.62, arrowhead 11 / 5.5. Stage: 4 wide at 0.72, arrowhead 14s / 7s with s the
    // font scale when above 1.
    static EdgeLook canvas(bool stageMode, double stageFontScale);
};

// A stretch of a long route, painted only where it is exposed.
struct EdgePiece {
    QPointF start, control1, control2, end; // a cubic piece, or a straight one when `straight`
    bool straight = false;
    QRectF bounds; // grown by the stroke
};

// One routed edge as painted, in painting coordinates.
struct PaintedEdge {
    qsizetype edgeIndex = -1; // into EdgePaintInput::edges
    EdgeConnection route;
    QPainterPath head; // the arrowhead's strokes; empty for hierarchy edges
    QRectF bounds;     // of the route grown by the stroke (and the label box)
    // The stroke, made on first painting (most routes of a large map are never on screen): the
    // route's path, and for long routes fixed pieces, so a small exposed area strokes only the pieces
    // that cross it (the same pieces whatever the area, so painting in parts matches painting whole).
    bool strokeReady = false;
    QPainterPath path;
    QList<EdgePiece> pieces;
    // The bounds of each run of `kPieceRun` pieces, so that a long route's pieces far from the
    // exposed area are passed over a run at a time.
    static constexpr qsizetype kPieceRun = 32;
    QList<QRectF> pieceRuns;
};

// The routes of a map's edges, kept between inputs: an edge whose end boxes, kind, control offset and
// right-angle setting are unchanged is not routed again (arrows that avoid obstacles also need the
// obstacles unchanged). An update runs in four phases: boxes, tree edges, arrows, strokes. Paints
// nothing. Not thread-safe: one cache per view or export.
class EdgeRouteCache {
public:
    EdgeRouteCache() = default;
    explicit EdgeRouteCache(const EdgeLook& look) : m_look(look), m_lookSet(true) {}

    // Takes new input; routes are brought up to date on the next paint or `edges` call.
    void setInput(EdgePaintInput input);
    const EdgePaintInput& input() const { return m_input; }

    // True when painting `next` could differ from painting the current input: lists and tables
    // compared by identity, flags, scale, offset and colour by value.
    bool shouldRepaint(const EdgePaintInput& next) const;

    // How the edges look: the fixed look, or the canvas look of the input's mode.
    const EdgeLook& look();
    // The routed edges in edge order (edges with an end not displayed are left out); their strokes
    // are made on first painting by `prepareStroke`.
    QList<PaintedEdge>& edges();
    void prepareStroke(PaintedEdge& item) const;
    // Routes computed by the last update (the rest came from the cache).
    int routesComputedLastUpdate() const { return m_computedLastUpdate; }
    // Brings the routes up to date and returns the area (painting coordinates) whose drawing changed
    // since the previous call: old and new bounds of re-routed, added and removed edges.
    QRectF takeChangedArea();

    // The open V at the route's end; empty when the route arrives with no direction.
    static QPainterPath arrowHead(const EdgeConnection& route, double length, double halfWidth);
    static QPainterPath sheetArrowHead(const EdgeConnection& route);

    // Routes longer than this (along their control polygon) are painted piece by piece, unless the
    // look sets another length.
    static constexpr double pieceLength = 512;

    // A node box as the painter places it: display or stored position minus the scene offset.
    static QRectF nodeBox(const ZarnNode& node, const EdgePaintInput& input);
    // A sheet label's box: its top-left corner 8 right of and 24 above the route's midpoint.
    static QRectF labelBox(const EdgeConnection& route);

private:
    struct CachedRoute {
        QRectF source;
        QRectF target;
        QPointF controlOffset;
        bool reference = false;
        bool rightAngle = false;
        bool avoids = false;    // an arrow that bows around obstacles
        QRectF reach;           // where its candidate routes run (samples lie inside)
        quint32 generation = 0; // update that last routed or kept it; 0 for a new entry
        EdgeConnection route;
        bool paintedValid = false;
        PaintedEdge painted; // kept with the route: an unchanged route is not built again
    };
    struct KnownBox {
        QRectF box;
        quint32 generation = 0;
    };

    // Brings the routes up to date in four phases over one `Pass`: boxes (which obstacles changed),
    // tree edges, arrows, strokes.
    struct Pass;
    void update();
    void updateBoxes(Pass& pass);
    void routeTreeEdges(Pass& pass);
    void routeArrows(Pass& pass);
    void updateStrokes(const Pass& pass);
    // The box of a shown node at this update; null when it is hidden or missing.
    const QRectF* boxOf(const QString& nodeId) const;
    // Gives the entry `route`; its drawing is rebuilt (and its old place repainted) only when it moved.
    void setRoute(CachedRoute& entry, const EdgeConnection& route, bool known);
    PaintedEdge painted(qsizetype index, const ZarnEdge& edge, const EdgeConnection& route) const;

    EdgePaintInput m_input;
    EdgeLook m_look;
    bool m_lookSet = false;
    bool m_dirty = true;
    int m_computedLastUpdate = 0;
    QHash<QString, CachedRoute> m_routes; // by edge id
    QHash<QString, KnownBox> m_boxes;     // node id -> box at the last update
    quint32 m_generation = 0;
    QList<PaintedEdge> m_painted;
    QRectF m_changedArea;
};
