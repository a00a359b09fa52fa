#pragma once

#include "models/zarn_edge.h"
#include "models/zarn_node.h"
#include "painting/edge_painter.h"
#include "painting/picture_cache.h"
#include "services/exports/export_layout.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <vector>

class QPainter;

// Paints the export sheet (white ground, title, edges, node boxes) with QPainter in sheet
// coordinates, through the same node and edge painters as the canvas: the PNG paints it band by band,
// the PDF and the printer in one go. Bands look only at the nodes and edges that cross them.
// `paint` may be called from one thread at a time.
class ExportSheetPainter {
public:
    enum class Target { Png, Pdf };

    ExportSheetPainter(Target target, const ExportLayout& layout, const QString& title,
                       const QList<ZarnNode>& nodes, const QList<ZarnEdge>& edges, bool rightAngle);

    // Paints what lies inside `visible` (sheet coordinates) onto a painter already filled white there.
    void paint(QPainter& painter, const QRectF& visible);
    // The same for a PNG band, an image already filled white whose first row is the sheet's row `top`.
    // Long edges are cut into short pieces, so a band strokes only the pieces that cross it.
    void paintBand(QImage& band, int top);

    const ExportLayout& layout() const { return m_layout; }

private:
    struct NodeItem {
        ZarnNode node;
        QRectF box; // sheet coordinates
    };

    void paintTitle(QPainter& painter) const;
    void paintNodes(QPainter& painter, const QRectF& visible);
    // Indexes, in list order, of the nodes whose boxes meet `visible`.
    QList<qsizetype> nodesIn(const QRectF& visible) const;

    Target m_target;
    ExportLayout m_layout;
    QString m_title;
    QList<NodeItem> m_nodes;
    std::vector<qsizetype> m_byTop; // node indexes sorted by the top of their boxes
    double m_tallest = 0;
    EdgePainter m_edges;
    PictureCache m_pictures;
    QFont m_titleFont;
};
