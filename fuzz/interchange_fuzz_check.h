#pragma once

// What the fuzz targets of other editors' files check: any bytes given to a reader either give maps whose
// nodes hang from existing parents and whose arrows join existing nodes, or a localised error; never a
// crash, hang or sanitizer report.
#include "services/formats/interchange_service.h"
#include "services/localized_error.h"

#include <QGuiApplication>
#include <QSet>
#include <cstdint>
#include <cstdlib>

inline int initializeInterchangeFuzzing(int* argc, char*** argv) {
    // Node sizes are measured with real fonts, which need a GUI application; it is never destroyed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
    return 0;
}

inline void checkInterchangeImport(const uint8_t* data, size_t size, const char* fileName) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const ImportedMaps imported = InterchangeService::parse(bytes, QString::fromLatin1(fileName));
        QList<ZarnMap> maps = imported.furtherMaps;
        maps.prepend(imported.map);
        for (const ZarnMap& map : std::as_const(maps)) {
            QSet<QString> ids;
            for (const ZarnNode& node : map.nodes())
                ids.insert(node.id());
            if (!ids.contains(map.rootNodeId()))
                std::abort();
            for (const ZarnNode& node : map.nodes()) {
                if (node.parentId() && !ids.contains(*node.parentId()))
                    std::abort();
            }
            for (const ZarnEdge& edge : map.edges()) {
                if (!ids.contains(edge.fromNodeId()) || !ids.contains(edge.toNodeId()))
                    std::abort();
            }
        }
    } catch (const LocalizedError&) {
    }
}
