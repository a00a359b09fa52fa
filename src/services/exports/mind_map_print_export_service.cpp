/*
 * Exports a mind map as PDF, PNG or SVG, or paints it onto a printer page. Each export builds its
 * bytes on a pool thread from a copy of the input, then asks the file dialogs, on the thread of
 * m_uiContext, to save them; an ExportError thrown while building reaches the caller through the
 * returned future. Each format lays out the nodes afresh through ExportLayout. PDF and printing
 * scale one sheet to fit inside 24-point margins, PNG paints and encodes the sheet in horizontal
 * bands on two threads, and SVG joins text fragments.
 */
#include "services/exports/mind_map_print_export_service.h"

#include "l10n/app_localizations.h"
#include "painting/sheet_style.h"
#include "services/exports/export_error.h"
#include "services/exports/export_layout.h"
#include "services/exports/export_sheet_painter.h"
#include "services/exports/png_band_writer.h"
#include "services/exports/svg_export.h"
#include "services/file_dialogs.h"
#include "services/formats/export_import_service.h"
#include "utils/node_layout.h"
#include "utils/text_measurer.h"

#include <QBuffer>
#include <QObject>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QtConcurrent>
#include <cmath>
#include <future>

namespace {

// The margin on every page side, in points.
constexpr double kPageMargin = 24;

// Each call measures the nodes again, so every export works on its own layout.
ExportLayout layoutFor(const MindMapExportInput& input) {
    return ExportLayout::measured(input.nodes);
}

void paintSheetOnPage(const MindMapExportInput& input, QPagedPaintDevice& device) {
    const ExportLayout layout = layoutFor(input);
    ExportSheetPainter sheet(ExportSheetPainter::Target::Pdf, layout, input.map.title(), input.nodes,
                             input.edges, input.rightAngleEdges);
    QPainter painter;
    if (!painter.begin(&device))
        throw ExportError(systemL10n().exportPdfBuildFailed());
    // The painter's origin is the top-left corner inside the margins.
    const double availableWidth = device.width();
    const double availableHeight = device.height();
    const double sheetWidth = layout.width();
    const double sheetHeight = layout.sheetHeight();
    // Uniform fit. Example: 800x560 available for a 1600x800 sheet gives min(0.5, 0.7) = 0.5,
    // centred with (560 - 400) / 2 = 80 units above.
    const double scale = std::min(availableWidth / sheetWidth, availableHeight / sheetHeight);
    // A scale that is not finite or not positive, as with an empty sheet or device, leaves the
    // page blank, though the page is still ended.
    if (std::isfinite(scale) && scale > 0) {
        painter.translate((availableWidth - sheetWidth * scale) / 2,
                          (availableHeight - sheetHeight * scale) / 2);
        painter.scale(scale, scale);
        const QRectF sheetRect(0, 0, sheetWidth, sheetHeight);
        // Keeps anything drawn beyond the sheet off the margins.
        painter.setClipRect(sheetRect);
        sheet.paint(painter, sheetRect);
    }
    painter.end();
}

} // namespace

MindMapPrintExportService::MindMapPrintExportService(FileDialogs& dialogs)
    : m_dialogs(dialogs), m_uiContext(std::make_unique<QObject>()) {}

MindMapPrintExportService::~MindMapPrintExportService() = default;

// Runs build on the global thread pool. The continuation runs in m_uiContext's thread, where the
// dialog can be shown, and unwrap turns the dialog's own future into the result. If build throws,
// the continuation is skipped and the exception travels on in the future.
QFuture<std::optional<QString>> MindMapPrintExportService::saveBuilt(std::function<QByteArray()> build,
                                                                     const QString& title,
                                                                     const QString& extension,
                                                                     const QString& suggestedName) {
    // The continuation holds a pointer to the dialogs, not to the service.
    FileDialogs* dialogs = &m_dialogs;
    return QtConcurrent::run(std::move(build))
        .then(m_uiContext.get(),
              [dialogs, title, extension, suggestedName](const QByteArray& bytes) {
                  return dialogs->saveFile(title, {extension}, suggestedName, bytes);
              })
        .unwrap();
}

QFuture<std::optional<QString>> MindMapPrintExportService::exportPdf(const MindMapExportInput& input) {
    // The lambda copies input, so the job does not read the caller's data once this returns.
    return saveBuilt([input] { return buildPdfBytes(input, a4Landscape()); },
                     systemL10n().exportPdfDialogTitle(), QStringLiteral("pdf"),
                     safeTitle(input.map) + QStringLiteral(".pdf"));
}

QFuture<std::optional<QString>> MindMapPrintExportService::exportPng(const MindMapExportInput& input) {
    return saveBuilt([input] { return buildPngBytes(input); }, systemL10n().exportPngDialogTitle(),
                     QStringLiteral("png"), safeTitle(input.map) + QStringLiteral(".png"));
}

QFuture<std::optional<QString>> MindMapPrintExportService::exportSvg(const MindMapExportInput& input) {
    return saveBuilt([input] { return buildSvg(input).toUtf8(); }, systemL10n().exportSvgDialogTitle(),
                     QStringLiteral("svg"), safeTitle(input.map) + QStringLiteral(".svg"));
}

QPageLayout MindMapPrintExportService::a4Landscape() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                       QMarginsF(kPageMargin, kPageMargin, kPageMargin, kPageMargin), QPageLayout::Point);
}

QByteArray MindMapPrintExportService::buildPdfBytes(const MindMapExportInput& input,
                                                    const QPageLayout& pageFormat) {
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("ZarnMap"));
        writer.setTitle(input.map.title());
        // Only the size and orientation of pageFormat are used; the margins are always kPageMargin
        // points.
        const QPageLayout page(pageFormat.pageSize(), pageFormat.orientation(),
                               QMarginsF(kPageMargin, kPageMargin, kPageMargin, kPageMargin),
                               QPageLayout::Point);
        if (!writer.setPageLayout(page))
            throw ExportError(systemL10n().exportPdfBuildFailed());
        paintSheetOnPage(input, writer);
    }
    // An empty result counts as a failed build.
    if (bytes.isEmpty())
        throw ExportError(systemL10n().exportPdfBuildFailed());
    return bytes;
}

void MindMapPrintExportService::paintPage(const MindMapExportInput& input, QPagedPaintDevice& device) {
    // A printer may refuse margins inside its unprintable border; it then keeps its own.
    device.setPageMargins(QMarginsF(kPageMargin, kPageMargin, kPageMargin, kPageMargin), QPageLayout::Point);
    paintSheetOnPage(input, device);
}

QByteArray MindMapPrintExportService::buildPngBytes(const MindMapExportInput& input) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    writePng(input, &buffer);
    buffer.close();
    if (bytes.isEmpty())
        throw ExportError(systemL10n().exportPngEncodingFailed());
    return bytes;
}

void MindMapPrintExportService::writePng(const MindMapExportInput& input, QIODevice* device, int bandRows) {
    const ExportLayout layout = layoutFor(input);
    // Sizes are rounded up to whole pixels and checked as doubles before any int conversion, so
    // NaN, infinite or oversized sheets fail with the too-large message.
    const double widthUnits = std::ceil(layout.width());
    const double heightUnits = std::ceil(layout.sheetHeight());
    if (!std::isfinite(widthUnits) || !std::isfinite(heightUnits) || widthUnits > maxPngSide ||
        heightUnits > maxPngSide || widthUnits * heightUnits > static_cast<double>(maxPngPixels))
        throw ExportError(systemL10n().exportMapTooLargeForPng());
    // An empty layout still yields a 1x1 image.
    const int width = std::max(static_cast<int>(widthUnits), 1);
    const int height = std::max(static_cast<int>(heightUnits), 1);

    ExportSheetPainter sheet(ExportSheetPainter::Target::Png, layout, input.map.title(), input.nodes,
                             input.edges, input.rightAngleEdges);
    PngBandWriter writer(device, width, height, PngBandWriter::settingsFor(width, height));
    // bandRows of 0 or less lets the writer choose; a band never exceeds the image height.
    if (bandRows <= 0)
        bandRows = PngBandWriter::bandRowsFor(width, height);
    bandRows = std::min(bandRows, height);
    // One band is painted here while the band before it is filtered, checksummed and deflated on
    // its own thread: painting takes about as long as the rest.
    QImage bands[2] = {QImage(width, bandRows, QImage::Format_RGB32),
                       QImage(width, bandRows, QImage::Format_RGB32)};
    // Null images mean the allocation failed.
    if (bands[0].isNull() || bands[1].isNull())
        throw ExportError(systemL10n().exportPngEncodingFailed());
    std::future<bool> encoding;
    int current = 0;
    // Example: a height of 1000 with 300-row bands paints tops 0, 300, 600 and 900, alternating
    // between the two images.
    for (int top = 0; top < height; top += bandRows, current = 1 - current) {
        QImage& band = bands[current];
        band.fill(Qt::white);
        sheet.paintBand(band, top);
        // Waiting for the previous encode only after painting lets the two overlap, and it
        // releases the other image before the next pass repaints it. A band that fails to write
        // stops the loop.
        if (encoding.valid() && !encoding.get())
            break;
        // The task holds references to writer and this band; a std::async future waits in its
        // destructor, so an exception leaving the loop still waits for the task to end.
        encoding = std::async(std::launch::async, [&writer, &band] { return writer.writeBand(band); });
    }
    // Waits for the last band; its result is not checked here, and only finish decides the outcome
    // below.
    if (encoding.valid())
        encoding.get();
    if (!writer.finish())
        throw ExportError(systemL10n().exportPngEncodingFailed());
}

// Text is measured at the layout text style's natural width, scale 1, left to right. Nodes become
// concatenated fragments, and each routed edge is paired with its input edge through edgeIndex.
// The document height is the drawing height, not the sheet height that PDF and PNG use.
QString MindMapPrintExportService::buildSvg(const MindMapExportInput& input) {
    const ExportLayout layout = layoutFor(input);
    const NodeTextStyle style = NodeLayout::layoutTextStyle();
    const SheetText::Measure measure = [style](const QString& s) {
        return TextMeasurer::naturalWidth(s, style, 1, Qt::LeftToRight);
    };
    QString nodes;
    for (const ZarnNode& node : input.nodes)
        nodes += SvgExport::nodeFragment(node, layout.boxOf(node), measure);
    QList<SvgExport::Edge> edges;
    const QList<RoutedEdge> routes = layout.routes(input.edges, input.nodes, input.rightAngleEdges);
    edges.reserve(routes.size());
    for (const RoutedEdge& routed : routes)
        edges.append(SvgExport::edgeOf(input.edges.at(routed.edgeIndex), routed.route));
    return SvgExport::document(input.map.title(), layout.width(), layout.drawingHeight(),
                               SvgExport::edgesFragment(edges), nodes);
}

QString MindMapPrintExportService::safeTitle(const ZarnMap& map) {
    return ExportImportService::safeFileName(map.title());
}
