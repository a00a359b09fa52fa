/*
 * Checks printing of a mind map: printMindMap opens a print dialog and reports through a
 * QFuture<bool> whether a page was printed, paintPage draws the map onto any QPrinter, and
 * printMapPage draws that page on a pool thread rather than the interface thread.
 */
#include "support/map_builder.h"
#include "widgets/mind_map_printing.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QSemaphore>
#include <QThreadPool>
#include <QtTest>
#include <memory>

class TstMindMapPrinting : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cancellingTheDialogPrintsNothing() {
        const ZarnMap map = MapBuilder("m", QStringLiteral("Talk: part 1")).root("r", "Root").build();
        // The call returns before the user answers; the dialog only appears once the event loop
        // runs, hence the polling for the active modal widget.
        QFuture<bool> future = printMindMap(nullptr, {map.edges(), map, map.nodes(), false});
        QPrintDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) != nullptr);
        // The map title "Talk: part 1" becomes the document name with its colon turned into a
        // hyphen, and the page is already set to landscape when the user sees it.
        QCOMPARE(dialog->printer()->docName(), QStringLiteral("Talk- part 1"));
        QCOMPARE(dialog->printer()->pageLayout().orientation(), QPageLayout::Landscape);
        dialog->reject();
        QTRY_VERIFY(future.isFinished());
        QCOMPARE(future.result(), false);
    }

    void printerGetsThePdfDrawing() {
        const ZarnMap map = MapBuilder().root("r", "Root").child("a", "r", "Child", 300, 0).build();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("printed.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        // A PDF printer stands in for a real device; the file is expected to carry 24 pt margins
        // on every side and the bold font name in its contents.
        MindMapPrintExportService::paintPage({map.edges(), map, map.nodes(), false}, printer);
        QCOMPARE(printer.pageLayout().margins(QPageLayout::Point), QMarginsF(24, 24, 24, 24));
        QFile printed(path);
        QVERIFY(printed.open(QIODevice::ReadOnly));
        QVERIFY(printed.readAll().contains("LiberationSans-Bold"));
    }

    void printingLeavesTheInterfaceThread() {
        const ZarnMap map = MapBuilder().root("r", "Root").child("a", "r", "Child", 300, 0).build();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("page.pdf"));
        auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
        // Every worker of the pool is held: a page drawn on the interface thread would be done at once.
        QThreadPool* pool = QThreadPool::globalInstance();
        const int workers = pool->maxThreadCount();
        QSemaphore held, released;
        // Each task signals held and then blocks on released, so once held reaches the worker
        // count no pool thread is free.
        for (int i = 0; i < workers; ++i)
            pool->start([&] {
                held.release();
                released.acquire();
            });
        held.acquire(workers);
        QFuture<bool> printed = printMapPage(printer, {map.edges(), map, map.nodes(), false});
        QCoreApplication::processEvents();
        // Read before releasing the workers: only a job queued on the pool can still be unfinished
        // at this point.
        const bool waitedForAWorker = !printed.isFinished();
        // Released before QVERIFY, since a failed check returns at once and would leave every pool
        // worker blocked.
        released.release(workers);
        QVERIFY(waitedForAWorker);
        QTRY_VERIFY_WITH_TIMEOUT(printed.isFinished(), 60000);
        QVERIFY(printed.result());
        QVERIFY(QFileInfo(path).size() > 0);
    }
};

QTEST_MAIN(TstMindMapPrinting)
#include "tst_mind_map_printing.moc"
