/*
 * Tests the print export's PNG, PDF and SVG outputs, along with the parts underneath them:
 * ExportLayout's sheet measure, SheetStyle's node geometry, ExportSheetPainter's banded painting
 * and PngBandWriter's row-by-row encoding. Maps come from MapBuilder, inputOf pairs them with
 * their edges, and pngOf decodes buildPngBytes to RGB32 so pixels compare as opaque colours. Most
 * expected numbers follow from one default node 188 × 76, set 120 from each sheet edge under a
 * 44-high title band: 120 + 188 + 120 = 428 wide and 44 + 120 + 76 + 120 = 360 high. Saving to
 * disk goes through ScriptedFileDialogs, whose queued replies answer the save dialogs in order.
 */
#include "l10n/app_localizations.h"
#include "painting/sheet_style.h"
#include "services/exports/export_error.h"
#include "services/exports/export_layout.h"
#include "services/exports/export_sheet_painter.h"
#include "services/exports/mind_map_print_export_service.h"
#include "services/exports/png_band_writer.h"
#include "services/file_dialogs.h"
#include "support/await_future.h"
#include "support/map_builder.h"
#include "support/png_row_reader.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

using Service = MindMapPrintExportService;

// Takes the map's own edges and nodes; a caller may filter the nodes afterwards and leave the
// edges whole. rightAngle selects the elbow-shaped hierarchy edges checked in the SVG test.
MindMapExportInput inputOf(const ZarnMap& map, bool rightAngle = false) {
    return {map.edges(), map, map.nodes(), rightAngle};
}

// Converting to RGB32 lets pixel() be compared with opaque 0xFF… constants.
QImage pngOf(const MindMapExportInput& input) {
    QImage image = QImage::fromData(Service::buildPngBytes(input), "PNG");
    return image.convertToFormat(QImage::Format_RGB32);
}

// Returns a solid 30 × 20 picture as base64 PNG, the form a node's imageData takes in these tests.
QByteArray pngPicture(QColor color) {
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes.toBase64();
}

// A sheet with one node at (100, 50): O = (-20, -70), the node drawn at (120, 164).
ZarnMap oneNodeMap(ZarnNodeFields fields) {
    // With the 120 margin, 100 − 120 and 50 − 120 give the origin's −20 and −70.
    fields.positionX = 100;
    fields.positionY = 50;
    return MapBuilder().node(fields).build();
}

} // namespace

class TstMindMapPrintExportService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sheetFollowsTheContentBounds() {
        // Even an empty map gets the 428 × 360 sheet of a single default node.
        const ExportLayout empty = ExportLayout::measured({});
        QCOMPARE(empty.width(), 428.0);
        QCOMPARE(empty.sheetHeight(), 360.0);
        QCOMPARE(pngOf(inputOf(MapBuilder().build())).size(), QSize(428, 360));

        const ZarnMap map = oneNodeMap({.id = QStringLiteral("n"), .text = QStringLiteral("Idea")});
        const ExportLayout layout = ExportLayout::measured(map.nodes());
        QCOMPARE(layout.origin(), QPointF(-20, -70));
        // boxOf gives 100 − (−20) = 120 and 50 − (−70) = 120 in sheet terms. Adding the title band
        // moves y to 164, and 188 × 76 is the default node size.
        QCOMPARE(layout.boxOf(map.nodes().first()).translated(0, SheetStyle::kTitleBand),
                 QRectF(120, 164, 188, 76));
        QCOMPARE(pngOf(inputOf(map)).size(), QSize(428, 360));

        // Boxes of all sizes count, explicit sizes as they stand.
        const ZarnMap two =
            MapBuilder()
                .node({.id = "a", .positionX = -50, .positionY = 10, .width = 100, .height = 40})
                .node({.id = "b", .positionX = 300, .positionY = 500, .width = 20, .height = 30})
                .build();
        // Explicit sizes are used as given: from a's left edge −50 to b's right edge 300 + 20 =
        // 320, and from a's top 10 to b's bottom 500 + 30 = 530, giving 370 × 520.
        QCOMPARE(ExportLayout::measured(two.nodes()).contentBounds(), QRectF(-50, 10, 370, 520));
    }

    void nodeGeometry_data() {
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("image");
        QTest::addColumn<double>("imageHeight");
        QTest::addColumn<double>("textHeight");
        QTest::addColumn<int>("lines");
        QTest::newRow("text node 76 high") << 76.0 << false << 0.0 << 50.0 << 2;
        QTest::newRow("image node 220 high") << 220.0 << true << 114.4 << 66.6 << 3;
        // A 60-high box still gives the picture its 40 minimum, which leaves a text area 1 high
        // and a single line.
        QTest::newRow("image area at least 40") << 60.0 << true << 40.0 << 1.0 << 1;
    }
    void nodeGeometry() {
        QFETCH(double, height);
        QFETCH(bool, image);
        QFETCH(double, imageHeight);
        QFETCH(double, textHeight);
        QFETCH(int, lines);
        // Every row uses a 300-wide box, so the text area width of 268 is the same in all three.
        const SheetStyle::NodeGeometry g = SheetStyle::nodeGeometry(QRectF(10, 20, 300, height), image);
        QCOMPARE(g.imageArea.height(), imageHeight);
        QCOMPARE(g.textArea.height(), textHeight);
        QCOMPARE(g.maxLines, lines);
        QCOMPARE(g.textArea.width(), 268.0);
    }

    void pngFillClampsTheColourIndex_data() {
        QTest::addColumn<int>("colorIndex");
        QTest::addColumn<QRgb>("fill");
        QTest::newRow("0") << 0 << 0xFFEFF6FFu;
        QTest::newRow("3") << 3 << 0xFFF4ECFFu;
        // Indices outside 0 to 5 take the nearest end's colour.
        QTest::newRow("9 clamps to 5") << 9 << 0xFFEAF7F7u;
        QTest::newRow("-1 clamps to 0") << -1 << 0xFFEFF6FFu;
    }
    void pngFillClampsTheColourIndex() {
        QFETCH(int, colorIndex);
        QFETCH(QRgb, fill);
        const QImage png = pngOf(inputOf(oneNodeMap({.id = "n", .text = "x", .colorIndex = colorIndex})));
        // (150, 170) lies inside the node box drawn at (120, 164) with size 188 × 76, and (60,
        // 100) lies in the left margin.
        QCOMPARE(png.pixel(150, 170), fill);
        QCOMPARE(png.pixel(60, 100), 0xFFFFFFFFu); // the sheet around it
    }

    void pngPictures_data() {
        QTest::addColumn<QByteArray>("imageData");
        QTest::addColumn<QRgb>("atImageArea");
        QTest::newRow("decodes") << pngPicture(Qt::red) << 0xFFFF0000u;
        // Drawn as a text node: the fill shows where the picture would be.
        QTest::newRow("not base64") << QByteArray("%%%") << 0xFFEFF6FFu;
        // Valid base64 whose bytes no image format reads. Like "%%%", it leaves the colour-0 fill
        // where the picture would be.
        QTest::newRow("base64 of no image") << QByteArray("aGVsbG8=") << 0xFFEFF6FFu;
    }
    void pngPictures() {
        QFETCH(QByteArray, imageData);
        QFETCH(QRgb, atImageArea);
        const ZarnMap map =
            oneNodeMap({.id = "n", .text = "Caption", .width = 300, .height = 220, .imageData = imageData});
        const QImage png = pngOf(inputOf(map));
        QCOMPARE(png.size(), QSize(540, 504)); // 300 × 220 plus margins and band
        // Image area from (136, 178), 268 × 114.4.
        QCOMPARE(png.pixel(150, 182), atImageArea);
        // (150, 182) sits near the image area's top-left, and (390, 285) sits near its
        // bottom-right corner at 136 + 268 = 404 and 178 + 114.4 = 292.4, so both points sample
        // the picture.
        QCOMPARE(png.pixel(390, 285), atImageArea);
    }

    void realPicturesNeverBreakAnExport() {
        const QDir dir(QStringLiteral(ZARNMAP_CORPUS_DIR "/images"));
        // The test is skipped rather than failed where the corpus folder is absent.
        if (!dir.exists())
            QSKIP("corpus not present");
        MapBuilder builder;
        double x = 0;
        for (const QString& name : dir.entryList(QDir::Files)) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            // One node per file, placed 320 apart along x. The file name serves as both id and
            // text, and the raw bytes go in as base64 whether or not they decode.
            builder.node({.id = name, .text = name, .positionX = x, .imageData = file.readAll().toBase64()});
            x += 320;
        }
        const MindMapExportInput input = inputOf(builder.build());
        QVERIFY(!pngOf(input).isNull());
        QVERIFY(Service::buildPdfBytes(input, Service::a4Landscape()).startsWith("%PDF-"));
        // Node text appears in the SVG, so a corpus file name shows up there.
        QVERIFY(Service::buildSvg(input).contains(QStringLiteral("pillow_hopper.png")));
    }

    void pngBandsJoinSeamlessly() {
        const ZarnMap map =
            MapBuilder()
                .root("r", "Root with a label", 0, 0)
                .child("a", "r", "Child", 300, 90)
                .child("b", "r", "Another child that is long enough to wrap", -320, 180)
                .reference("ref", "a", "b", "crosses bands")
                .node({.id = "p", .positionX = 50, .positionY = 300, .imageData = pngPicture(Qt::blue)})
                .build();
        const MindMapExportInput input = inputOf(map);
        QByteArray thin;
        QBuffer buffer(&thin);
        buffer.open(QIODevice::WriteOnly);
        // The stream written by writePng, given 7 as its third argument, must decode to exactly
        // the pixels of buildPngBytes.
        Service::writePng(input, &buffer, 7);
        const QImage whole = pngOf(input);
        QCOMPARE(QImage::fromData(thin, "PNG").convertToFormat(QImage::Format_RGB32), whole);
        // Something is drawn besides the white sheet.
        QCOMPARE(whole.pixel(450, 44 + 120 + 5), 0xFFEFF6FFu);
    }

    void sheetBandsPaintAsTheWholeSheet() {
        // The title, a long edge cut into pieces, a labelled arrow and nodes across band borders: a
        // band painted for the PNG is the same part of the sheet painted whole.
        const ZarnMap map = MapBuilder()
                                .root("r", "Root", 0, 0)
                                .child("a", "r", "Far below", 90, 3000)
                                .child("b", "r", "Near", 260, 61)
                                .reference("ref", "a", "b", "back up")
                                .build();
        const MindMapExportInput input = inputOf(map);
        const ExportLayout layout = ExportLayout::measured(input.nodes);
        ExportSheetPainter sheet(ExportSheetPainter::Target::Png, layout, map.title(), input.nodes,
                                 input.edges, false);
        // Layout sizes may be fractional; rounding up covers the last partial row and column.
        const QSize size(int(std::ceil(layout.width())), int(std::ceil(layout.sheetHeight())));
        QImage whole(size, QImage::Format_RGB32);
        whole.fill(Qt::white);
        {
            // The painter lives in its own scope, so painting on whole has ended before banding
            // starts and before the comparison.
            QPainter painter(&whole);
            sheet.paint(painter, QRectF(QPointF(0, 0), QSizeF(size)));
        }
        // banded is never filled, because the bands below cover every one of its rows.
        QImage banded(size, QImage::Format_RGB32);
        // Bands are 150 rows high, and the last is cut to whatever remains. paintBand gets each
        // band's top, so it paints that slice of the sheet into a band-sized image.
        for (int top = 0; top < size.height(); top += 150) {
            QImage band(size.width(), std::min(150, size.height() - top), QImage::Format_RGB32);
            band.fill(Qt::white);
            sheet.paintBand(band, top);
            QPainter(&banded).drawImage(0, top, band);
        }
        QCOMPARE(banded, whole);
    }

    void pngFailuresAreReported() {
        // Two free nodes 2e6 apart make a sheet too large for the PNG export. The failure arrives
        // as an ExportError carrying the localized message.
        const ZarnMap huge = MapBuilder().free("a", "", 0, 0).free("b", "", 2e6, 0).build();
        try {
            Service::buildPngBytes(inputOf(huge));
            QFAIL("a map too large for a PNG was accepted");
        } catch (const ExportError& error) {
            QCOMPARE(error.message(), systemL10n().exportMapTooLargeForPng());
        }
        // A buffer open only for reading makes the encoding step fail with its own message.
        QBuffer readOnly;
        readOnly.open(QIODevice::ReadOnly);
        try {
            Service::writePng(inputOf(MapBuilder().build()), &readOnly);
            QFAIL("writing to a read-only device succeeded");
        } catch (const ExportError& error) {
            QCOMPARE(error.message(), systemL10n().exportPngEncodingFailed());
        }
    }

    void bandWriterChecksItsInput() {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImage band(4, 3, QImage::Format_RGB32);
        band.fill(QColor(10, 20, 30));
        {
            // Declared as 4 × 5 but given a single 3-row band, so finish reports the missing rows.
            PngBandWriter incomplete(&buffer, 4, 5);
            QVERIFY(incomplete.writeBand(band));
            QVERIFY(!incomplete.finish()); // two rows missing
        }
        // Declared 5 wide against a 4-wide band: writeBand refuses it and the writer stays failed.
        PngBandWriter wrongWidth(&buffer, 5, 3);
        QVERIFY(!wrongWidth.writeBand(band));
        QVERIFY(wrongWidth.failed());

        // Cleared and rewound so the bytes read back hold only exact's output, without the earlier
        // writers' output.
        bytes.clear();
        buffer.seek(0);
        PngBandWriter exact(&buffer, 4, 5);
        QVERIFY(exact.writeBand(band));
        // Two bands of 3 rows for a 5-row image; the sixth row is ignored.
        QVERIFY(exact.writeBand(band)); // the extra row is dropped
        QVERIFY(exact.finish());
        const QImage image = QImage::fromData(bytes, "PNG");
        QCOMPARE(image.size(), QSize(4, 5));
        // The bottom-right pixel comes from the second band.
        QCOMPARE(image.pixel(3, 4), qRgb(10, 20, 30));
    }

    void bandWriterKeepsEveryPixel_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("isal");
        QTest::addColumn<int>("level");
        // Level numbers as zlib uses them: −1 asks for its default and 0 for stored blocks.
        QTest::newRow("one column") << 1 << false << -1;
        QTest::newRow("odd width") << 37 << false << 3;
        QTest::newRow("wide, stored") << 1031 << false << 0;
        QTest::newRow("ISA-L, one column") << 1 << true << 1;
        QTest::newRow("ISA-L, odd width") << 37 << true << 1;
        QTest::newRow("ISA-L, wide, its best level") << 1031 << true << 3;
    }
    void bandWriterKeepsEveryPixel() {
        QFETCH(int, width);
        QFETCH(bool, isal);
        QFETCH(int, level);
        const PngBandWriter::Settings settings{
            isal ? PngBandWriter::Deflater::isal : PngBandWriter::Deflater::zlib, level};
        // Flat runs (which take a shortcut), noise, and alpha that must be dropped, over several bands.
        QImage image(width, 90, QImage::Format_ARGB32);
        image.fill(Qt::white);
        quint32 seed = 7;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < width; ++x)
                if ((x / 9 + y / 5) % 3 == 0) {
                    // The same LCG step as elsewhere. The full 32-bit value becomes the pixel,
                    // alpha included, and both images are compared as RGB32.
                    seed = seed * 1664525u + 1013904223u;
                    image.setPixel(x, y, seed);
                }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        PngBandWriter writer(&buffer, width, image.height(), settings);
        // 90 rows in bands of 40: the third copy asks for rows 80 to 119, of which only 10 lie in
        // the image, and the writer keeps only the declared 90.
        for (int top = 0; top < image.height(); top += 40)
            QVERIFY(writer.writeBand(image.copy(0, top, width, 40)));
        QVERIFY(writer.finish());
        const QImage decoded = QImage::fromData(bytes, "PNG");
        QVERIFY(!decoded.isNull());
        QCOMPARE(decoded.convertToFormat(QImage::Format_RGB32), image.convertToFormat(QImage::Format_RGB32));
    }

    void hugeSheetsGoThroughIsal() {
        // Just past the size where the export changes deflater; decoded row by row, as decoding the
        // whole picture at once would take 270 MB.
        constexpr int width = 9000;
        // 9000 × 7500 pixels at 4 bytes each is the 270 MB named above.
        constexpr int height = 7500;
        const PngBandWriter::Settings huge = PngBandWriter::settingsFor(width, height);
        QCOMPARE(huge.deflater, PngBandWriter::Deflater::isal);
        // So the switch to ISA-L falls between 9000 × 7400 = 66.6 million and 67.5 million pixels.
        QCOMPARE(PngBandWriter::settingsFor(width, 7400).deflater, PngBandWriter::Deflater::zlib);
        // A sheet: white, boxes in a few colours, and some noise in every band.
        constexpr int bandRows = 700;
        const auto paintBand = [](QImage& band, int top) {
            band.fill(Qt::white);
            QPainter painter(&band);
            // Shifting by −top lets one routine paint any band in sheet coordinates.
            painter.translate(0, -top);
            for (int y = 150; y < height; y += 400)
                painter.fillRect(QRect((y * 7) % (width - 400), y, 380, 120),
                                 QColor::fromHsv((y / 400 * 40) % 360, 40, 250));
            painter.end();
            // The noise is seeded from top, so repainting a band for the check reproduces it
            // exactly; the OR with 0xFF000000 keeps those pixels opaque.
            quint32 seed = quint32(top) + 1;
            for (int y = 0; y < std::min(60, band.height()); ++y)
                for (int x = 4000; x < 4300; ++x) {
                    seed = seed * 1664525u + 1013904223u;
                    band.setPixel(x, y, seed | 0xFF000000u);
                }
        };
        QByteArray files[2];
        // The same bands are also written with default settings, so the two files' sizes can be
        // logged and their rows compared.
        const PngBandWriter::Settings settings[2] = {huge, PngBandWriter::Settings{}};
        for (int i = 0; i < 2; ++i) {
            QBuffer buffer(&files[i]);
            buffer.open(QIODevice::WriteOnly);
            PngBandWriter writer(&buffer, width, height, settings[i]);
            QImage band(width, bandRows, QImage::Format_RGB32);
            // 7500 / 700 gives ten full bands and an eleventh at top 7000. That band image still
            // has 700 rows, 200 more than the sheet has left.
            for (int top = 0; top < height; top += bandRows) {
                paintBand(band, top);
                QVERIFY(writer.writeBand(band));
            }
            QVERIFY(writer.finish());
        }
        qInfo("%d x %d pixels: ISA-L %lld bytes, zlib %lld bytes", width, height, qint64(files[0].size()),
              qint64(files[1].size()));
        PngRowReader isal(files[0]);
        PngRowReader zlib(files[1]);
        QVERIFY(isal.isValid() && zlib.isValid());
        QCOMPARE(isal.width(), width);
        QCOMPARE(isal.height(), height);
        std::vector<unsigned char> isalRow;
        std::vector<unsigned char> zlibRow;
        // One RGB triple per pixel, the row layout PngRowReader gives back.
        std::vector<unsigned char> expected(size_t(width) * 3);
        QImage band(width, bandRows, QImage::Format_RGB32);
        for (int top = 0; top < height; top += bandRows) {
            paintBand(band, top);
            // Only rows inside the sheet's height are compared, which skips the last band's 200
            // extra rows.
            for (int y = 0; y < std::min(bandRows, height - top); ++y) {
                const auto* pixels = reinterpret_cast<const QRgb*>(band.constScanLine(y));
                for (int x = 0; x < width; ++x) {
                    expected[size_t(x) * 3] = uchar(qRed(pixels[x]));
                    expected[size_t(x) * 3 + 1] = uchar(qGreen(pixels[x]));
                    expected[size_t(x) * 3 + 2] = uchar(qBlue(pixels[x]));
                }
                QVERIFY(isal.nextRow(isalRow) && zlib.nextRow(zlibRow));
                if (isalRow != expected || zlibRow != expected)
                    QFAIL(qPrintable(QStringLiteral("row %1 differs").arg(top + y)));
            }
        }
        QVERIFY(isal.finish());
        QVERIFY(zlib.finish());
    }

    void edgesFollowTheDisplayedNodesAndTheRightAngleSetting() {
        const ZarnMap map = MapBuilder()
                                .root("r", "Root", 0, 0)
                                .child("a", "r", "A", 400, 0)
                                .child("hidden", "a", "Hidden", 800, 0)
                                .reference("ref", "r", "a", "")
                                .build();
        MindMapExportInput input = inputOf(map, true);
        // The node is removed but its edge stays, so one edge points at a node that is not drawn.
        input.nodes.removeIf([](const ZarnNode& n) { return n.id() == QLatin1String("hidden"); });
        const QString svg = Service::buildSvg(input);
        // The edge to the hidden node is skipped.
        QCOMPARE(svg.count(QStringLiteral("stroke-width=\"3\"")), 2);
        // With rightAngle, a hierarchy edge is one move followed by three line segments.
        static const QRegularExpression hierarchy(
            QStringLiteral("<path d=\"M [^\"]* L [^\"]* L [^\"]* L [^\"]*\" "
                           "fill=\"none\" stroke=\"#90A4AE\" stroke-width=\"3\" "
                           "stroke-linecap=\"round\"/>"));
        // A reference is drawn as a cubic curve that ends in an arrow marker.
        static const QRegularExpression reference(
            QStringLiteral("<path d=\"M [^\"]* C [^\"]*\"[^>]*marker-end"));
        QVERIFY(hierarchy.match(svg).hasMatch());
        QVERIFY(reference.match(svg).hasMatch());
        // Without rightAngle, no elbow path appears.
        QVERIFY(!hierarchy.match(Service::buildSvg(inputOf(map, false))).hasMatch());
    }

    void svgIsAWellFormedSheet() {
        ZarnMap map = oneNodeMap({.id = "n", .text = "Idea & <more>"});
        // Both the title and the node text carry & and angle brackets, so the escaping of each is
        // checked.
        map = map.copyWith({.title = QStringLiteral("R&D <beta>")});
        const QString svg = Service::buildSvg(inputOf(map));
        QVERIFY(svg.startsWith(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" "
                                              "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"428.00\" "
                                              "height=\"360.00\" viewBox=\"0 0 428.00 360.00\">\n")));
        // The same 188 × 76 box at the 120 margin, with the colour-0 fill.
        QVERIFY(svg.contains(
            QStringLiteral("<rect x=\"120.00\" y=\"120.00\" width=\"188.00\" height=\"76.00\" rx=\"18\" "
                           "fill=\"#EFF6FF\"")));
        QVERIFY(svg.contains(QStringLiteral(">R&amp;D &lt;beta&gt;</text>")));
        QXmlStreamReader xml(svg);
        // Reading to the end makes any XML error show up in hasError.
        while (!xml.atEnd())
            xml.readNext();
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QVERIFY(QSvgRenderer(svg.toUtf8()).isValid());
    }

    void pdfPageFormatAndFont_data() {
        QTest::addColumn<QPageLayout>("format");
        QTest::addColumn<QString>("mediaBox");
        // 842 and 595 are A4's long and short sides in points; only the digits before the decimal
        // point are matched.
        QTest::newRow("A4 landscape") << Service::a4Landscape() << "0 0 842";
        QTest::newRow("A4 portrait") << QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, {})
                                     << "0 0 595";
    }
    void pdfPageFormatAndFont() {
        QFETCH(QPageLayout, format);
        QFETCH(QString, mediaBox);
        const QByteArray pdf =
            Service::buildPdfBytes(inputOf(oneNodeMap({.id = "n", .text = "Idea"})), format);
        QVERIFY(pdf.startsWith("%PDF-"));
        // The writer rounds A4 to whole points.
        QVERIFY(pdf.contains("/MediaBox [" + mediaBox.toLatin1() + "."));
        QVERIFY(pdf.contains("/FontFile2")); // the bundled TrueType font is embedded
        QVERIFY(pdf.contains("LiberationSans-Bold"));
    }

    void pdfScalesAWideMapToThePageWidth() {
        // pdftoppm renders the PDF so positions on the page can be measured; the test is skipped
        // where it is missing.
        const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        if (pdftoppm.isEmpty())
            QSKIP("pdftoppm is not installed");
        // W = 5428, sheet 360 high: scale 793.89 / 5428, so the sheet is 52.65 points high, centred.
        const ZarnMap map =
            MapBuilder()
                .node({.id = "a", .colorIndex = 4, .width = 188, .height = 76})
                .node({.id = "b", .positionX = 5000, .colorIndex = 4, .width = 188, .height = 76})
                .build();
        // 5428 is b's right edge 5000 + 188 plus the 120 margin on both sides. 793.89 is A4
        // landscape's 841.89 less 24 on each side.
        QTemporaryDir dir;
        QFile pdf(dir.filePath(QStringLiteral("wide.pdf")));
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        pdf.write(Service::buildPdfBytes(inputOf(map), Service::a4Landscape()));
        pdf.close();
        // At 72 dpi one pixel is one point, so the page comes out 842 × 595 pixels.
        QCOMPARE(QProcess::execute(pdftoppm, {QStringLiteral("-r"), QStringLiteral("72"),
                                              QStringLiteral("-png"), QStringLiteral("-singlefile"),
                                              pdf.fileName(), dir.filePath(QStringLiteral("page"))}),
                 0);
        const QImage page(dir.filePath(QStringLiteral("page.png")));
        QCOMPARE(page.size(), QSize(842, 595));
        int top = page.height(), bottom = -1, left = page.width(), right = -1;
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                // colorIndex 4's fill. The bounds found are the union of the two node boxes, which
                // the checks below hold against the worked positions to within 2 pixels.
                if (QColor(page.pixel(x, y)) == QColor(0xFF, 0xEC, 0xEC)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        // Node boxes: from y 24 + (547.28 - 52.65) / 2 + (44 + 120) × 0.1463 = 295.3, 11.1 high; the
        // first from x 24 + 120 × 0.1463 = 41.6, the second ending at 818 - 17.6 = 800.4.
        QVERIFY2(std::abs(top - 296) <= 2 && std::abs(bottom - 306) <= 2,
                 qPrintable(QStringLiteral("%1..%2").arg(top).arg(bottom)));
        QVERIFY2(std::abs(left - 42) <= 2 && std::abs(right - 800) <= 2,
                 qPrintable(QStringLiteral("%1..%2").arg(left).arg(right)));
    }

    void exportsSaveThroughTheDialog_data() {
        QTest::addColumn<QString>("format");
        QTest::newRow("pdf") << "pdf";
        QTest::newRow("png") << "png";
        QTest::newRow("svg") << "svg";
    }
    void exportsSaveThroughTheDialog() {
        QFETCH(QString, format);
        ScriptedFileDialogs dialogs;
        Service service(dialogs);
        const ZarnMap map = MapBuilder("m", QStringLiteral(" R&D: <beta> ")).root("r", "Root").build();
        const auto run = [&] {
            if (format == QLatin1String("pdf"))
                return service.exportPdf(inputOf(map));
            if (format == QLatin1String("png"))
                return service.exportPng(inputOf(map));
            return service.exportSvg(inputOf(map));
        };
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.") + format);
        // Replies are used in order: the first export is cancelled and the second saves to path.
        dialogs.replyToSave(std::nullopt);
        dialogs.replyToSave(path);
        // A cancelled dialog yields an empty optional, and no file is written.
        QCOMPARE(await(run()), std::optional<QString>());
        QVERIFY(!QFile::exists(path));
        QCOMPARE(await(run()), std::optional<QString>(path));

        // The last call is the dialog of the export that saved.
        const ScriptedFileDialogs::Call& call = dialogs.calls().last();
        const QMap<QString, QString> titles{{"pdf", systemL10n().exportPdfDialogTitle()},
                                            {"png", systemL10n().exportPngDialogTitle()},
                                            {"svg", systemL10n().exportSvgDialogTitle()}};
        QCOMPARE(call.title, titles.value(format));
        QCOMPARE(call.extensions, QStringList{format});
        // The title " R&D: <beta> " is trimmed, and its ':', '<' and '>' each become '-', giving
        // "R&D- -beta-" followed by the format's extension.
        QCOMPARE(call.suggestedName, QStringLiteral("R&D- -beta-.") + format);
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        // Checks each format's opening bytes: the PDF header, the PNG signature, or the svg
        // element.
        const QByteArray magic = format == QLatin1String("pdf")   ? QByteArray("%PDF-")
                                 : format == QLatin1String("png") ? QByteArray("\x89PNG")
                                                                  : QByteArray("<svg ");
        QVERIFY(bytes.startsWith(magic));
    }
};

QTEST_MAIN(TstMindMapPrintExportService)
#include "tst_mind_map_print_export_service.moc"
