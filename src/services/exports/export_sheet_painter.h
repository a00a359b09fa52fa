#pragma once

#include "models/zarn_edge.h"
#include "models/zarn_node.h"
#include "services/exports/export_layout.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

class QPainter;

// Paints the export sheet (white ground, title, edges, node boxes) with QPainter in sheet
// coordinates: the PNG paints it band by band, the PDF and the printer in one go.
class ExportSheetPainter {
public:
    enum class Target { Png, Pdf };

    ExportSheetPainter(Target target, const ExportLayout& layout, const QString& title,
                       const QList<ZarnNode>& nodes, const QList<ZarnEdge>& edges, bool rightAngle);

    // Paints what lies inside `visible` (sheet coordinates). Bands are expected top to bottom:
    // pictures of nodes above `visible` are released.
    void paint(QPainter& painter, const QRectF& visible);

    // The edge layer of the PDF as an SVG document.
    QString edgeLayerSvg() const;

    const ExportLayout& layout() const { return m_layout; }

private:
    struct NodeItem {
        ZarnNode node;
        QRectF box; // sheet coordinates
    };
    struct EdgeItem {
        ZarnEdge edge;
        EdgeConnection route; // drawing coordinates
        QRectF bounds;        // sheet coordinates, with room for stroke, arrowhead and label
    };

    void paintTitle(QPainter& painter) const;
    void paintPngEdges(QPainter& painter, const QRectF& visible) const;
    void paintPdfEdgeLayer(QPainter& painter) const;
    void paintNode(QPainter& painter, qsizetype index);
    void paintNodeText(QPainter& painter, const QString& text, const QRectF& area) const;
    const QImage& pictureFor(qsizetype index, const QSizeF& area);

    Target m_target;
    ExportLayout m_layout;
    QString m_title;
    QList<NodeItem> m_nodes;
    QList<EdgeItem> m_edges;
    QFont m_titleFont;
    QFont m_nodeFont;
    QFont m_labelFont;
    QHash<qsizetype, QImage> m_pictures; // by node index; a null image: does not decode
};
