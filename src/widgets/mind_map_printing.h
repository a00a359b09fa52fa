#pragma once

#include "services/exports/mind_map_print_export_service.h"

#include <QFuture>
#include <memory>

class QPrinter;
class QWidget;

// Shows the system print dialog over `parent` (window-modal, the event loop keeps running) and prints
// the map on the printer chosen there, with the PDF export's drawing. The future gives false when the
// user cancelled, true once the page was sent; a printer that cannot be used finishes it with
// ExportError.
QFuture<bool> printMindMap(QWidget* parent, const MindMapExportInput& input);

// Draws the page and sends it to `printer` on a worker thread, so the window keeps answering while a
// large map is drawn and the print job is written. Nothing else may use the printer until the future
// finishes (true once sent; ExportError when the printer cannot be used).
QFuture<bool> printMapPage(std::shared_ptr<QPrinter> printer, const MindMapExportInput& input);
