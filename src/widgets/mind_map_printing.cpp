#include "widgets/mind_map_printing.h"

#include "l10n/app_localizations.h"
#include "services/exports/export_error.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPromise>
#include <memory>

QFuture<bool> printMindMap(QWidget* parent, const MindMapExportInput& input) {
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(MindMapPrintExportService::safeTitle(input.map));
    printer->setPageLayout(MindMapPrintExportService::a4Landscape());
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> future = promise->future();

    auto* dialog = new QPrintDialog(printer.get(), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [printer, promise, input](int result) {
        if (result == QDialog::Accepted) {
            try {
                MindMapPrintExportService::paintPage(input, *printer);
                promise->addResult(true);
            } catch (const ExportError&) {
                promise->setException(ExportError(systemL10n().exportPrintFailed()));
            }
        } else {
            promise->addResult(false);
        }
        promise->finish();
    });
    dialog->open();
    return future;
}
