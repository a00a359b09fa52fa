/*
 * Prints a map in two stages: printMindMap opens a window-modal print dialog and, once it is
 * accepted, hands the printer to printMapPage, which paints the page on a pool thread. Both report
 * through a QPromise that is started before its future is returned, so callers wait on the future
 * rather than on the dialog.
 */
#include "widgets/mind_map_printing.h"

#include "l10n/app_localizations.h"
#include "services/exports/export_error.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPromise>
#include <QThreadPool>

QFuture<bool> printMapPage(std::shared_ptr<QPrinter> printer, const MindMapExportInput& input) {
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> future = promise->future();
    // Painting onto a printer is allowed off the interface thread; the shared drawing code is QtGui only.
    QThreadPool::globalInstance()->start([printer = std::move(printer), promise, input] {
        try {
            MindMapPrintExportService::paintPage(input, *printer);
            promise->addResult(true);
        } catch (...) {
            promise->setException(ExportError(systemL10n().exportPrintFailed()));
        }
        promise->finish();
    });
    return future;
}

QFuture<bool> printMindMap(QWidget* parent, const MindMapExportInput& input) {
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(MindMapPrintExportService::safeTitle(input.map));
    printer->setPageLayout(MindMapPrintExportService::a4Landscape());
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> future = promise->future();

    auto* dialog = new QPrintDialog(printer.get(), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog keeps only a raw pointer; the copy captured here keeps the printer alive as long
    // as the dialog and its connection exist.
    QObject::connect(dialog, &QDialog::finished, dialog, [printer, promise, input](int result) {
        if (result != QDialog::Accepted) {
            promise->addResult(false);
            promise->finish();
            return;
        }
        // A failure in the page stage is rethrown by result() and passed on: an ExportError as it
        // is, anything else as a print-failed ExportError.
        printMapPage(printer, input).then([promise](QFuture<bool> printed) {
            try {
                promise->addResult(printed.result());
            } catch (const ExportError& error) {
                promise->setException(error);
            } catch (...) {
                promise->setException(ExportError(systemL10n().exportPrintFailed()));
            }
            promise->finish();
        });
    });
    dialog->open();
    return future;
}
