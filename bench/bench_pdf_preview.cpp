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
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <cstdio>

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

bool waitUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 20000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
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
        const bool shown = waitUntil([&] { return view->hasPicture(0); });
        view->viewport()->repaint();
        return shown;
    };

    // The helper's start, as the first document after the panel opens meets it.
    const double coldMs = elapsedMs([&] {
        if (!showFirstPage())
            std::printf("FAILED: the helper drew nothing\n");
    });
    const QSize pixels = view->pageRect(0).size() * view->viewport()->devicePixelRatioF();

    const double helperMs = medianMs(kRuns, [&](int) { showFirstPage(); });

    QPdfDocument warm; // the PDF library's one-time start is not part of showing a document
    {
        QBuffer buffer;
        buffer.setData(pdf);
        buffer.open(QIODevice::ReadOnly);
        warm.load(&buffer);
        warm.render(0, pixels);
    }
    const double inProcessMs = medianMs(kRuns, [&](int) {
        QBuffer buffer;
        buffer.setData(pdf);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument document;
        document.load(&buffer);
        const QImage page = document.render(0, pixels);
        if (page.isNull())
            std::printf("FAILED: in-process drawing failed\n");
    });

    const double ratio = helperMs / inProcessMs;
    std::printf("first page of a 20-page PDF (%d x %d px), median of %d\n", pixels.width(), pixels.height(),
                kRuns);
    std::printf("  in process %.1f ms, through the helper %.1f ms: %.2fx (limit %.1fx) %s\n", inProcessMs,
                helperMs, ratio, kLimit, ratio <= kLimit ? "ok" : "FAILED");
    std::printf("  with the helper's start, once per open panel: %.2fx the in-process time\n",
                coldMs / inProcessMs);
    return ratio <= kLimit ? 0 : 1;
}
