#pragma once

#include "utils/edge_connection.h"
#include "utils/edge_layout.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <vector>

// The obstacles reference arrows keep clear of: every displayed node box except the arrow's own two
// nodes, and 22 x 22 squares at t = 3/18 … 15/18 along every displayed hierarchy edge. Built once for
// a whole map and shared by all its arrows. Scoring looks only at obstacles near each sample through
// a uniform grid, which gives exactly the score of a full scan of `obstaclesFor`.
class EdgeObstacleField {
public:
    struct NodeBox {
        QString id;
        QRectF box;
    };

    EdgeObstacleField() = default;
    EdgeObstacleField(const QList<NodeBox>& nodeBoxes, const QList<EdgeConnection>& hierarchyRoutes);

    // The field of a displayed map (hierarchy edges routed with the input's right-angle setting).
    static EdgeObstacleField forMap(const EdgeRoutingInput& input);

    // The full obstacle list for an arrow between these two node ids.
    QList<QRectF> obstaclesFor(const QString& fromNodeId, const QString& toNodeId) const;
    // Same result as EdgeLayout::referenceScore(candidate, obstaclesFor(fromNodeId, toNodeId)).
    qint64 score(const EdgeConnection& candidate, const QString& fromNodeId, const QString& toNodeId) const;
    // The route of a reference arrow between two boxes, scored against this field.
    EdgeConnection referenceRoute(const QRectF& source, const QRectF& target, const QString& fromNodeId,
                                  const QString& toNodeId) const;

private:
    // One node box, or a run of neighbouring squares along one hierarchy edge.
    struct Item {
        QRectF reach;        // grown obstacles widened by the near distance: nothing outside costs
        bool bounded = true; // false when a rectangle is not finite: then it is scored everywhere
        int firstRect = 0;   // range in m_rects / m_grownRects
        int rectCount = 0;
        int nodeKey = -1; // for node boxes: key of the node id, to leave out an arrow's own nodes
    };

    int keyOf(const QString& id) const;
    void addSquares(const EdgeConnection& route);
    void buildGrid();
    int column(double x) const;
    int row(double y) const;
    void scoreItem(const Item& item, QPointF sample, int skipKey1, int skipKey2, qint64& total) const;

    QList<NodeBox> m_nodeBoxes;
    QHash<QString, int> m_keys;
    std::vector<QRectF> m_rects;      // as given: node boxes, then the squares
    std::vector<QRectF> m_grownRects; // the same grown by the scoring margin
    std::vector<Item> m_items;
    // Uniform grid over the finite items; items too large or not finite are checked for every sample.
    std::vector<int> m_unindexed;
    std::vector<int> m_cellStart; // cell c holds m_cellItems[m_cellStart[c] … m_cellStart[c + 1])
    std::vector<int> m_cellItems;
    double m_originX = 0;
    double m_originY = 0;
    double m_cellSize = 1;
    int m_columns = 0;
    int m_rows = 0;
};
