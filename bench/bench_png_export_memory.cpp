// A PNG of a 20,000 × 20,000 map is written in bands, so memory stays bounded whatever the size of
// the picture. Its own process, so the peak resident memory measured is the export's alone; prints
// the peak against the bound and exits non-zero when it is exceeded or the picture is wrong.
#include "services/exports/mind_map_print_export_service.h"

#include <QFile>
#include <QGuiApplication>
#include <QtEndian>
#include <cstdio>

namespace {

constexpr double kPeakLimitMb = 300;

// Peak resident memory of this process so far, in MB (Linux), or -1.
double peakResidentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return -1;
}

// A grid of nodes with hierarchy edges and reference arrows spanning 20,000 × 20,000.
ZarnMap gridMap() {
    constexpr int steps = 20;
    constexpr double spacingX = (20000.0 - 188) / steps;
    constexpr double spacingY = (20000.0 - 76) / steps;
    QList<ZarnNode> nodes{ZarnNode({.id = "n-0-0", .text = "Root"})};
    QList<ZarnEdge> edges;
    for (int row = 0; row <= steps; ++row) {
        for (int column = 0; column <= steps; ++column) {
            if (row == 0 && column == 0)
                continue;
            const QString id = QStringLiteral("n-%1-%2").arg(row).arg(column);
            const QString parent = column > 0 ? QStringLiteral("n-%1-%2").arg(row).arg(column - 1)
                                              : QStringLiteral("n-%1-0").arg(row - 1);
            nodes << ZarnNode({.id = id,
                               .text = QStringLiteral("Idea %1 of row %2").arg(column).arg(row),
                               .positionX = column * spacingX,
                               .positionY = row * spacingY,
                               .parentId = parent});
            edges << ZarnEdge(QStringLiteral("e-%1-%2").arg(parent, id), parent, id);
            if ((row + column) % 7 == 0)
                edges << ZarnEdge(QStringLiteral("r-") + id, id, QStringLiteral("n-0-0"), true,
                                  QStringLiteral("back"));
        }
    }
    const QDateTime at(QDate(2025, 1, 1), QTime(0, 0));
    return ZarnMap({.id = "grid",
                    .title = "Grid",
                    .createdAt = at,
                    .updatedAt = at,
                    .nodes = nodes,
                    .edges = edges,
                    .rootNodeId = "n-0-0"});
}

} // namespace

int main(int argc, char** argv) {
    // Text is measured with the bundled font, which needs the GUI side of Qt, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const ZarnMap map = gridMap();
    const double before = peakResidentMb();
    if (before < 0) {
        std::printf("no /proc/self/status on this system: nothing measured\n");
        return 0;
    }
    const QByteArray png = MindMapPrintExportService::buildPngBytes({map.edges(), map, map.nodes(), false});
    const double peak = peakResidentMb();
    // The size from the header; decoding the whole picture here would itself need 1.6 GB.
    const bool picture = png.startsWith("\x89PNG\r\n\x1a\n") &&
                         qFromBigEndian<quint32>(png.constData() + 16) == 20240u &&
                         qFromBigEndian<quint32>(png.constData() + 20) == 20284u;
    std::printf("PNG of %d nodes, 20240 x 20284 pixels: %.1f MB, %s\n", int(map.nodes().size()),
                png.size() / 1048576.0, picture ? "ok" : "FAILED (wrong picture)");
    const bool bounded = peak < kPeakLimitMb;
    std::printf("%-56s %8.1f MB (limit %.0f MB, %.1f MB before) %s\n", "peak resident memory of the export",
                peak, kPeakLimitMb, before, bounded ? "ok" : "FAILED");
    return picture && bounded ? 0 : 1;
}
