// Any bytes given to parseOpml either give a map whose nodes hang from existing parents, or a localised
// error; never a crash, hang or sanitizer report.
#include "services/formats/opml_import_service.h"
#include "services/localized_error.h"

#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Node heights are measured with real fonts, which need a GUI application. It is never destroyed:
    // at exit it would outlive the thread data Qt tears down first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const ZarnMap map = OpmlImportService::parseOpml(bytes, QStringLiteral("fuzz"));
        if (map.nodes().size() != map.edges().size() + 1 || map.nodes().first().id() != map.rootNodeId())
            std::abort();
        for (const ZarnNode& node : map.nodes().mid(1)) {
            if (node.text().isEmpty() || !map.findNode(node.parentId().value_or(QString())))
                std::abort();
        }
    } catch (const LocalizedError&) {
    }
    return 0;
}
