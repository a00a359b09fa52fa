#pragma once

#include "models/zarn_edge.h"
#include "models/zarn_map.h"
#include "models/zarn_node.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QPageLayout>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class FileDialogs;
class QIODevice;
class QObject;
class QPagedPaintDevice;

// What an export draws: the map as the editor shows it.
struct MindMapExportInput {
    QList<ZarnEdge> edges; // displayed edges
    ZarnMap map;           // for its title
    QList<ZarnNode> nodes; // displayed nodes (collapsed branches left out)
    bool rightAngleEdges = false;
};

// Draws a map on a white sheet with its title on top, as a printout, a PDF, a PNG or an SVG. Holds
// no state besides the dialogs it asks: everything is computed from the arguments on each call.
// Failures throw ExportError (the futures carry it, or the LocalizedError of a failed file write).
// The print dialog needs widgets and lives beside the canvas; it paints through `paintPage`.
class MindMapPrintExportService {
public:
    // `dialogs` must outlive the service; dialogs are shown on the thread that created it.
    explicit MindMapPrintExportService(FileDialogs& dialogs);
    ~MindMapPrintExportService();

    // The file is built off the calling thread, then saved through the dialog. The path written, or
    // nullopt when the user cancelled.
    QFuture<std::optional<QString>> exportPdf(const MindMapExportInput& input);
    QFuture<std::optional<QString>> exportPng(const MindMapExportInput& input);
    QFuture<std::optional<QString>> exportSvg(const MindMapExportInput& input);

    // A4 landscape, the page of `exportPdf`.
    static QPageLayout a4Landscape();
    // PNG images are refused above this many pixels, or this many on one side.
    static constexpr qint64 maxPngPixels = qint64(1500) * 1000 * 1000;
    static constexpr int maxPngSide = 1000 * 1000;

    // One page of the given format (its margins replaced by 24 points), the sheet scaled to fit.
    static QByteArray buildPdfBytes(const MindMapExportInput& input, const QPageLayout& pageFormat);
    static QByteArray buildPngBytes(const MindMapExportInput& input);
    // Streams the PNG to `device`, band by band: memory stays bounded whatever the map's size.
    // `bandRows` 0 picks bands of about 12 MB.
    static void writePng(const MindMapExportInput& input, QIODevice* device, int bandRows = 0);
    static QString buildSvg(const MindMapExportInput& input);

    // Paints the page onto a printer (or any paged device) with the PDF's drawing. The device's page
    // size and orientation are kept; its margins become 24 points where the device allows it.
    static void paintPage(const MindMapExportInput& input, QPagedPaintDevice& device);

    // The map title made safe for a file name, used for suggested names and the print job.
    static QString safeTitle(const ZarnMap& map);

private:
    QFuture<std::optional<QString>> saveBuilt(std::function<QByteArray()> build, const QString& title,
                                              const QString& extension, const QString& suggestedName);

    FileDialogs& m_dialogs;
    std::unique_ptr<QObject> m_uiContext; // continuations that show dialogs run in its thread
};
