#pragma once

#include "utils/edge_connection.h"
#include "utils/edge_layout.h"

#include <QHash>
#include <QList>
#include <QRectF>
#include <QString>
#include <vector>

// The obstacles reference arrows keep clear of: every displayed node box except the arrow's own two
// nodes, and 22 x 22 squares at t = 3/18 … 15/18 along every displayed hierarchy edge.
// Candidates are scored together: their samples go into a grid, and each obstacle looks only at the
// samples it can reach, which gives exactly the scores of a full scan of `obstaclesFor`.
class EdgeObstacleField {
public:
    struct NodeBox {
        QString id;
        QRectF box;
    };
    // A candidate route of the arrow from one node to another.
    struct Candidate {
        EdgeConnection route;
        QString fromNodeId;
        QString toNodeId;
    };

    EdgeObstacleField() = default;
    EdgeObstacleField(const QList<NodeBox>& nodeBoxes, const QList<EdgeConnection>& hierarchyRoutes);

    // The field of a displayed map (hierarchy edges routed with the input's right-angle setting).
    static EdgeObstacleField forMap(const EdgeRoutingInput& input);

    // The full obstacle list for an arrow between these two node ids.
    QList<QRectF> obstaclesFor(const QString& fromNodeId, const QString& toNodeId) const;
    // For each candidate, EdgeLayout::referenceScore(route, obstaclesFor(fromNodeId, toNodeId)).
    QList<qint64> scores(const QList<Candidate>& candidates) const;
    // The route of a reference arrow between two node boxes, scored against this field.
    EdgeConnection referenceRoute(const QRectF& source, const QRectF& target, const QString& fromNodeId,
                                  const QString& toNodeId) const;

private:
    friend class EdgeLayout;

    // `keys` maps each node id to a key; `boxKeys[i]` is the key of the node of `boxes[i]`.
    EdgeObstacleField(QHash<QString, int> keys, QList<QRectF> boxes, QList<int> boxKeys,
                      QList<EdgeConnection> hierarchyRoutes);

    struct KeyedCandidate {
        EdgeConnection route;
        int fromKey = -1; // node keys whose boxes do not count; -2 for none
        int toKey = -1;
    };
    QList<qint64> scores(const QList<KeyedCandidate>& candidates) const;
    int keyOf(const QString& id) const { return m_keys.value(id, -2); }

    QHash<QString, int> m_keys;
    QList<QRectF> m_boxes;
    QList<int> m_boxKeys;
    QList<EdgeConnection> m_routes;
};
