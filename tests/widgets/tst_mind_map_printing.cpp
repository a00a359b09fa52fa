#include "support/map_builder.h"
#include "widgets/mind_map_printing.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QtTest>

class TstMindMapPrinting : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cancellingTheDialogPrintsNothing() {
        const ZarnMap map = MapBuilder("m", QStringLiteral("Talk: part 1")).root("r", "Root").build();
        QFuture<bool> future = printMindMap(nullptr, {map.edges(), map, map.nodes(), false});
        QPrintDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) != nullptr);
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
        MindMapPrintExportService::paintPage({map.edges(), map, map.nodes(), false}, printer);
        QCOMPARE(printer.pageLayout().margins(QPageLayout::Point), QMarginsF(24, 24, 24, 24));
        QFile printed(path);
        QVERIFY(printed.open(QIODevice::ReadOnly));
        QVERIFY(printed.readAll().contains("LiberationSans-Bold"));
    }
};

QTEST_MAIN(TstMindMapPrinting)
#include "tst_mind_map_printing.moc"
