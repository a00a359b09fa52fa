#pragma once

#include "models/zarn_edge.h"
#include "models/zarn_map.h"
#include "models/zarn_node.h"

#include <QByteArray>
#include <QList>
#include <QPageLayout>
#include <QString>

class QIODevice;
class QPagedPaintDevice;

// What an export draws: the map as the editor shows it.
struct MindMapExportInput {
    QList<ZarnEdge> edges; // displayed edges
    ZarnMap map;           // for its title
    QList<ZarnNode> nodes; // displayed nodes (collapsed branches left out)
    bool rightAngleEdges = false;
};

// Draws a map on a white sheet with its title on top, as a printout, a PDF, a PNG or an SVG. Holds
// no state: everything is computed from the arguments on each call. Failures throw ExportError.
class MindMapPrintExportService {
public:
    // A4 landscape, the page of `exportPdf`.
    static QPageLayout a4Landscape();
    // PNG images are refused above this many pixels, or this many on one side.
    static constexpr qint64 maxPngPixels = qint64(1500) * 1000 * 1000;
    static constexpr int maxPngSide = 1000 * 1000;

    // One page of the given format (its margins replaced by 24 points), the sheet scaled to fit.
    QByteArray buildPdfBytes(const MindMapExportInput& input, const QPageLayout& pageFormat) const;
    QByteArray buildPngBytes(const MindMapExportInput& input) const;
    // Streams the PNG to `device`, band by band: memory stays bounded whatever the map's size.
    // `bandRows` 0 picks bands of about 24 MB.
    void writePng(const MindMapExportInput& input, QIODevice* device, int bandRows = 0) const;
    QString buildSvg(const MindMapExportInput& input) const;

    // Paints the page onto a printer (or any paged device) with the PDF's drawing. The device's page
    // size and orientation are kept; its margins become 24 points where the device allows it.
    void paintPage(const MindMapExportInput& input, QPagedPaintDevice& device) const;

    // The map title made safe for a file name, used for suggested names and the print job.
    static QString safeTitle(const ZarnMap& map);
};
