// The first page of a 20-page PDF shown in the documents panel, drawn by the render helper, against
// the same page drawn by Qt's PDF module in this process. The helper is running, as it is while the
// panel is open; its start is printed too. Limit: 1.5x the in-process time.
#include "common/bench_timing.h"
#include "services/pdf/pdf_render_client.h"
#include "widgets/documents/pdf_page_view.h"
#include "widgets/documents/pdf_preview.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QTimer>
#include <cstdio>
#include <sched.h>

namespace {

constexpr double kLimit = 1.5;
constexpr int kRuns = 15;

// Twenty pages of text and shapes, like a handout.
QByteArray handout() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(300);
    QPainter painter(&writer);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSize(11);
    painter.setFont(font);
    for (int page = 0; page < 20; ++page) {
        if (page > 0)
            writer.newPage();
        painter.setPen(Qt::black);
        for (int line = 0; line < 45; ++line)
            painter.drawText(QPoint(150, 200 + line * 65),
                             QStringLiteral("Page %1, line %2: the quick brown fox jumps over the lazy dog, "
                                            "again and again, until the line is full.")
                                 .arg(page + 1)
                                 .arg(line + 1));
        painter.setPen(QPen(QColor(40, 90, 160), 6));
        painter.setBrush(QColor(200, 220, 240));
        painter.drawRoundedRect(QRect(300, 3200, 1800, 300), 40, 40);
    }
    painter.end();
    return bytes;
}

// Sleeps in the event loop until the page's picture has arrived, as the window would.
bool waitForPicture(PdfRenderClient* client) {
    QEventLoop loop;
    bool shown = false;
    QObject::connect(client, &PdfRenderClient::pageRendered, &loop, [&](int page) {
        if (page == 0) {
            shown = true;
            loop.quit();
        }
    });
    QObject::connect(client, &PdfRenderClient::failed, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    return shown;
}

} // namespace

int main(int argc, char** argv) {
    // Both sides on one processor: the helper inherits it. On a virtual machine the processors can
    // differ in speed by half, which a comparison across two processes would measure instead.
    const int processor = sched_getcpu();
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(processor, &one);
    const bool pinned = processor >= 0 && sched_setaffinity(0, sizeof one, &one) == 0;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    PdfRenderClient::setProgramPath(QStringLiteral(ZARNMAP_BINARY_DIR "/zarnmap-pdf-render"));
    const QByteArray pdf = handout();

    PdfPreview preview;
    preview.resize(400, 700);
    preview.show();
    QCoreApplication::processEvents();
    PdfPageView* view = preview.view();
    auto showFirstPage = [&] {
        preview.load(pdf);
        const bool shown = waitForPicture(preview.client());
        view->viewport()->repaint();
        return shown;
    };

    // The helper's start, as the first document after the panel opens meets it.
    const double coldMs = elapsedMs([&] {
        if (!showFirstPage())
            std::printf("FAILED: the helper drew nothing\n");
    });
    const QSize pixels = view->pageRect(0).size() * view->viewport()->devicePixelRatioF();

    // Between two documents the reader looks at the page; the pages drawn ahead meanwhile are not in
    // the way of the next document.
    auto settle = [&] {
        QElapsedTimer waited;
        waited.start();
        while (!preview.client()->isIdle() && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    };
    QPdfDocument warm; // the PDF library's one-time start is not part of showing a document
    {
        QBuffer buffer;
        buffer.setData(pdf);
        buffer.open(QIODevice::ReadOnly);
        warm.load(&buffer);
        warm.render(0, pixels);
    }
    // As the preview did it in this process: open, measure every page for the layout, draw the first.
    auto inProcess = [&] {
        QBuffer buffer;
        buffer.setData(pdf);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument document;
        document.load(&buffer);
        for (int page = 0; page < document.pageCount(); ++page)
            document.pagePointSize(page);
        if (document.render(0, pixels).isNull())
            std::printf("FAILED: in-process drawing failed\n");
    };

    // Taken in turns, so that a change in the machine's load weighs on both alike.
    std::vector<double> helperTimes, inProcessTimes;
    for (int run = 0; run < kRuns; ++run) {
        settle();
        helperTimes.push_back(elapsedMs([&] { showFirstPage(); }));
        settle();
        inProcessTimes.push_back(elapsedMs(inProcess));
    }
    const double helperMs = median(helperTimes);
    const double inProcessMs = median(inProcessTimes);

    const double ratio = helperMs / inProcessMs;
    std::printf("first page of a 20-page PDF (%d x %d px), median of %d, %s\n", pixels.width(),
                pixels.height(), kRuns, pinned ? "both on one processor" : "on any processor");
    std::printf("  in process %.1f ms, through the helper %.1f ms: %.2fx (limit %.1fx) %s\n", inProcessMs,
                helperMs, ratio, kLimit, ratio <= kLimit ? "ok" : "FAILED");
    std::printf("  with the helper's start, once per open panel: %.2fx the in-process time\n",
                coldMs / inProcessMs);
    return ratio <= kLimit ? 0 : 1;
}
