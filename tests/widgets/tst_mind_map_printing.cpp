#include "support/map_builder.h"
#include "widgets/mind_map_printing.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <QtTest>
#include <memory>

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

    void printingKeepsTheWindowAnswering() {
        // A map large enough that drawing and writing its page takes a while.
        MapBuilder builder("big", QStringLiteral("Big"));
        builder.root("n0", "Root");
        for (int i = 1; i < 3000; ++i)
            builder.child(QStringLiteral("n%1").arg(i), QStringLiteral("n%1").arg(i / 2),
                          QStringLiteral("An idea with a few words %1").arg(i), (i % 60) * 240.0,
                          (i / 60) * 100.0);
        const ZarnMap map = builder.build();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.pdf"));
        auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);

        QElapsedTimer clock;
        qint64 last = 0, longestGap = 0;
        QTimer ticker;
        ticker.setInterval(5);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, clock.elapsed() - last);
            last = clock.elapsed();
        });
        clock.start();
        ticker.start();
        QFuture<bool> printed = printMapPage(printer, {map.edges(), map, map.nodes(), false});
        QTRY_VERIFY_WITH_TIMEOUT(printed.isFinished(), 60000);
        const qint64 took = clock.elapsed();
        QVERIFY(printed.result());
        QVERIFY2(took > 300, qPrintable(QString::number(took))); // long enough to have blocked
        QVERIFY2(longestGap < 150, qPrintable(QString::number(longestGap)));
        QVERIFY(QFileInfo(path).size() > 0);
    }
};

QTEST_MAIN(TstMindMapPrinting)
#include "tst_mind_map_printing.moc"
