// Printing a large map keeps the window answering: the page is drawn and written away from the
// interface thread. Prints the longest pause of a 5 ms ticker on the interface thread while a
// 3,000-node page prints, against the pause a user notices, and how long the print took (it must be
// long enough to have blocked the window had it run there). Exits non-zero when a limit is missed.
#include "widgets/mind_map_printing.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int kNodes = 3000;
constexpr qint64 kLongestPauseMs = 150;
constexpr qint64 kShortestPrintMs = 300;

ZarnMap bigMap() {
    QList<ZarnNode> nodes;
    QList<ZarnEdge> edges;
    for (int i = 0; i < kNodes; ++i) {
        ZarnNodeFields fields{.id = QStringLiteral("n%1").arg(i),
                              .text = i == 0 ? QStringLiteral("Root")
                                             : QStringLiteral("An idea with a few words %1").arg(i),
                              .positionX = (i % 60) * 240.0,
                              .positionY = (i / 60) * 100.0};
        if (i > 0) {
            fields.parentId = QStringLiteral("n%1").arg(i / 2);
            edges << ZarnEdge(QStringLiteral("e%1").arg(i), *fields.parentId, fields.id);
        }
        nodes << ZarnNode(fields);
    }
    const QDateTime at(QDate(2025, 1, 1), QTime(0, 0));
    return ZarnMap({.id = "big",
                    .title = "Big",
                    .createdAt = at,
                    .updatedAt = at,
                    .nodes = nodes,
                    .edges = edges,
                    .rootNodeId = "n0"});
}

bool report(const char* what, qint64 value, const char* relation, qint64 limit, bool held) {
    std::printf("%-56s %6lld ms (%s %lld ms) %s\n", what, static_cast<long long>(value), relation,
                static_cast<long long>(limit), held ? "ok" : "FAILED");
    return held;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const ZarnMap map = bigMap();
    QTemporaryDir dir;
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(dir.filePath(QStringLiteral("big.pdf")));

    QElapsedTimer clock;
    qint64 last = 0, longestPause = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestPause = std::max(longestPause, clock.elapsed() - last);
        last = clock.elapsed();
    });
    clock.start();
    ticker.start();
    QFuture<bool> printed = printMapPage(printer, {map.edges(), map, map.nodes(), false});
    while (!printed.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const qint64 took = clock.elapsed();
    if (!printed.result()) {
        std::printf("printing failed\n");
        return 1;
    }
    bool ok = report("longest pause of the window while printing", longestPause, "limit", kLongestPauseMs,
                     longestPause < kLongestPauseMs);
    ok = report("time the print took", took, "at least", kShortestPrintMs, took > kShortestPrintMs) && ok;
    return ok ? 0 : 1;
}
