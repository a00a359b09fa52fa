/*
 * Builds a 21 by 21 grid map spanning 20,000 units square, exports it as PNG bytes and checks that
 * the process's peak resident memory stays under 300 MB. The peak is the kernel's high-water mark,
 * which only rises, so the map built before the first reading is counted inside the limit too. The
 * picture's size is read from its header rather than by decoding it.
 */
#include "services/exports/mind_map_print_export_service.h"
#include "support/map_builder.h"

#include <QFile>
#include <QtEndian>
#include <QtTest>

namespace {

// Peak resident memory of this process so far, in MB (Linux), or -1.
double peakResidentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // VmHWM is given in kB, so dividing by 1024 yields MB; mid(6) skips the six characters of
        // the "VmHWM:" key before the number.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return -1;
}

} // namespace

// Its own process, so the peak measured is the export's alone.
class TstPngExportMemory : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hugeMapStaysWithinBoundedMemory() {
        // A 20,000 × 20,000 map: a grid of nodes with hierarchy edges and reference arrows.
        MapBuilder builder;
        builder.root(QStringLiteral("n-0-0"), QStringLiteral("Root"), 0, 0);
        constexpr int steps = 20;
        // spacingX = 19812 / 20 = 990.6, so column 20 starts at 19812 and a node 188 wide there
        // ends at 20,000; rows do the same with a height of 76.
        constexpr double spacingX = (20000.0 - 188) / steps;
        constexpr double spacingY = (20000.0 - 76) / steps;
        for (int row = 0; row <= steps; ++row) {
            for (int column = 0; column <= steps; ++column) {
                if (row == 0 && column == 0)
                    continue;
                const QString id = QStringLiteral("n-%1-%2").arg(row).arg(column);
                // Each node hangs off its left neighbour, and column 0 hangs off the node above
                // it, so all 441 nodes form one tree.
                const QString parent = column > 0 ? QStringLiteral("n-%1-%2").arg(row).arg(column - 1)
                                                  : QStringLiteral("n-%1-0").arg(row - 1);
                builder.child(id, parent, QStringLiteral("Idea %1 of row %2").arg(column).arg(row),
                              column * spacingX, row * spacingY);
                // Cells whose row plus column is a multiple of 7, such as (1, 6) or (3, 11), also
                // get a reference arrow back to the root.
                if ((row + column) % 7 == 0)
                    builder.reference(QStringLiteral("r-") + id, id, QStringLiteral("n-0-0"),
                                      QStringLiteral("back"));
            }
        }
        const ZarnMap map = builder.build();
        const double before = peakResidentMb();
        if (before < 0)
            QSKIP("no /proc/self/status on this system");

        const QByteArray png =
            MindMapPrintExportService::buildPngBytes({map.edges(), map, map.nodes(), false});

        const double peak = peakResidentMb();
        qInfo("PNG of %d nodes, 20240 x 20284 pixels: %.1f MB; peak resident memory %.1f MB (%.1f MB before)",
              int(map.nodes().size()), png.size() / 1048576.0, peak, before);
        // The size from the header; decoding the whole picture here would itself need 1.6 GB.
        QVERIFY(png.startsWith("\x89PNG\r\n\x1a\n"));
        // Under the PNG standard, width and height are the first two big-endian 32-bit fields of
        // the IHDR chunk, at bytes 16 and 20, after the 8-byte signature and the chunk's length
        // and type.
        QCOMPARE(qFromBigEndian<quint32>(png.constData() + 16), 20240u);
        QCOMPARE(qFromBigEndian<quint32>(png.constData() + 20), 20284u);
        QVERIFY2(peak < 300, qPrintable(QStringLiteral("peak %1 MB").arg(peak)));
    }
};

QTEST_MAIN(TstPngExportMemory)
#include "tst_png_export_memory.moc"
