#pragma once

#include "services/exports/mind_map_print_export_service.h"

#include <QFuture>

class QWidget;

// Shows the system print dialog over `parent` (window-modal, the event loop keeps running) and prints
// the map on the printer chosen there, with the PDF export's drawing. The future gives false when the
// user cancelled, true once the page was sent; a printer that cannot be used finishes it with
// ExportError.
QFuture<bool> printMindMap(QWidget* parent, const MindMapExportInput& input);
