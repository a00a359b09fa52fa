#pragma once

#include "utils/canvas_geometry.h"
#include "utils/node_text_style.h"
#include "widgets/canvas/canvas_edge_layer.h"
#include "widgets/canvas/canvas_inputs.h"
#include "widgets/canvas/canvas_node_item.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <memory>
#include <optional>
#include <unordered_map>

// The shown geometry of one map: node sizes, display positions, the scene rectangle, one item per
// visible node (kept by id across rebuilds) and the routed edges. Rebuilds measure only nodes that
// changed and re-route only when some box moved or resized.
class CanvasScene {
public:
    struct Draft {
        QString nodeId;
        QString text;
    };
    struct UpdateResult {
        bool geometryChanged = false; // some box moved, resized, appeared or vanished
        bool everything = false;      // the whole view must be drawn again (origin or text style)
        QSet<QString> changedIds;     // items whose data or box changed (added ones included)
        QSet<QString> removedIds;
        QRectF dirty;        // scene-view area to repaint (old and new places, edges included)
        QPointF originShift; // new origin minus old
    };

    // Rebuilds from the inputs. `draft` is the live text of the node being edited.
    UpdateResult update(const CanvasInputs& inputs, const std::optional<Draft>& draft);
    // Only the draft of the node being edited changed: measures that one node again and, when its
    // box changed, re-routes the edges that touch it. Nothing else is visited.
    UpdateResult updateDraft(const Draft& draft);
    // Nodes drawn away from their place while they glide there (scene-view positions of the bodies):
    // the edges follow them. An empty table puts every edge back on the nodes' places. Returns the
    // area whose edges changed.
    QRectF setGlidingPositions(const QHash<QString, QPointF>& positions);

    const CanvasGeometry::Sizes& sizes() const { return m_sizes; }
    const CanvasGeometry::Positions& displayPositions() const { return m_displayPositions; }
    // Display positions when the stage spreads nodes, else null (stored positions apply).
    const CanvasGeometry::Positions* displayPositionsOrNull() const {
        return m_displayPositions.isEmpty() ? nullptr : &m_displayPositions;
    }
    QRectF sceneRect() const { return m_sceneRect; }
    QPointF origin() const { return m_sceneRect.topLeft(); }
    const NodeTextStyle& textStyle() const { return m_style; }
    const QList<CanvasNodeItem*>& items() const { return m_order; }
    CanvasNodeItem* item(const QString& id) const {
        const auto it = m_items.find(id);
        return it == m_items.end() ? nullptr : it->second.get();
    }
    CanvasEdgeLayer& edges() { return m_edges; }
    // Content bounds (scene-view coordinates).
    QRectF contentBounds(bool padded) const;
    const QList<ZarnNode>& nodes() const { return m_nodes; }

private:
    struct Measured {
        ZarnNode node;
        QString text;
        QSizeF size;
    };

    QList<ZarnNode> m_nodes;
    QList<ZarnEdge> m_edgeList;
    CanvasGeometry::Sizes m_sizes;
    CanvasGeometry::Sizes m_baseSizes;
    CanvasGeometry::Positions m_displayPositions;
    QHash<QString, Measured> m_measured;
    // The steps of update(). True when the text style changed (every node is measured again).
    bool updateTextStyle(const CanvasInputs& inputs);
    void measureNodes(const CanvasInputs& inputs, const std::optional<Draft>& draft);
    void updateItems(UpdateResult& result);
    void shiftGliding(QPointF originShift);
    // Edge positions: the display positions plus the gliding nodes (scene coordinates).
    CanvasGeometry::Positions edgePositions() const;
    void routeEdges();
    QHash<QString, QPointF> m_gliding;
    QRectF m_sceneRect = CanvasGeometry::fixedExtent();
    NodeTextStyle m_style;
    bool m_stageMode = false;
    double m_stageFontScale = 1;
    bool m_rightAngle = false;
    std::unordered_map<QString, std::unique_ptr<CanvasNodeItem>> m_items;
    QList<CanvasNodeItem*> m_order;
    CanvasEdgeLayer m_edges;
    bool m_routed = false;
};
