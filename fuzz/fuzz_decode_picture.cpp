// Any picture bytes decode to an image within the program's limits or to none, through every image
// plugin Qt has; never a crash, hang or sanitizer report in this process.
#include "painting/picture_decode.h"

#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv); // never destroyed, see fuzz_parse_opml
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // Drawn small (a node) and at full size (an export).
    for (const QSize target : {QSize(160, 120), QSize()}) {
        const QImage image = PictureDecode::decode(bytes, target);
        if (!image.isNull() && !PictureDecode::withinLimits(image.size()))
            std::abort();
    }
    return 0;
}
