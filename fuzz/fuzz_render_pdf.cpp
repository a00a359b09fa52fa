// Any PDF bytes load in Qt's PDF module and render their first pages at a bounded size, or fail to load.
// The editor draws PDFs only in its render helper, so a fault found here costs that process alone.
#include <QBuffer>
#include <QGuiApplication>
#include <QPdfDocument>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv); // never destroyed, see fuzz_parse_opml
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char*>(data), qsizetype(size));
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready)
        return 0;
    for (int page = 0; page < std::min(document.pageCount(), 3); ++page) {
        // Whatever size a page claims, it is drawn into at most 600 by 600 pixels.
        const QSize size = document.pagePointSize(page).toSize().scaled(600, 600, Qt::KeepAspectRatio);
        if (size.isEmpty())
            continue;
        const QImage image = document.render(page, size);
        if (!image.isNull() && (image.width() > 600 || image.height() > 600))
            std::abort();
    }
    return 0;
}
