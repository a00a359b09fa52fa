/*
 * Tests NodePainter and its helpers by painting single nodes into images and reading pixels. It
 * checks the palette wrap, border colour and width per state, line limits from height, cutting of
 * long text, and styled span merging. It also checks the notes badge, picture decoding with
 * PictureCache, the cache's size bound and fit modes, and the simplified text drawn at tiny scale.
 * Shared helpers build nodes with a default id, paint them onto a white canvas, count pixels near
 * a colour and craft a PNG header that claims a large size.
 */
#include "painting/node_painter.h"
#include "painting/node_palette.h"
#include "painting/picture_cache.h"
#include "painting/styled_text.h"
#include "support/plain_png.h"

#include <QImage>
#include <QPainter>
#include <QtEndian>
#include <QtTest>
#include <zlib.h>

namespace {

// The default node box, 188 by 76, placed 20 units in so borders can be sampled at its edge.
const QRectF kBody(20, 20, 188, 76);

QImage painted(const ZarnNode& node, const NodePaintOptions& options, const QRectF& body = kBody) {
    // The canvas reaches 40 units past the box on the right and bottom, so text overflowing the
    // box still lands in the image.
    QImage image(int(body.right()) + 40, int(body.bottom()) + 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    NodePainter::paint(painter, body, node, options);
    return image;
}

ZarnNode nodeOf(ZarnNodeFields fields) {
    // Tests may leave the id out; every node then gets "n".
    if (fields.id.isEmpty())
        fields.id = QStringLiteral("n");
    return ZarnNode(std::move(fields));
}

// A PNG whose header claims `side` x `side` pixels, with no real image data after it.
QByteArray claimedPngBase64(quint32 side) {
    // The IHDR data is 13 bytes: width and height as big-endian 32-bit values, bit depth 8, colour
    // type 2 (RGB), and zeros for compression, filter and interlace. No image data chunk follows.
    QByteArray ihdr("IHDR");
    char fields[13] = {};
    qToBigEndian(side, fields);
    qToBigEndian(side, fields + 4);
    fields[8] = 8; // bit depth
    fields[9] = 2; // RGB
    ihdr.append(fields, 13);
    // The standard 8-byte PNG signature.
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    char length[4];
    qToBigEndian(quint32(13), length);
    png.append(length, 4).append(ihdr);
    char crc[4];
    // The chunk CRC covers the chunk type and its data but not the length, computed with zlib's
    // crc32.
    qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(ihdr.constData()), uInt(ihdr.size()))), crc);
    png.append(crc, 4);
    return png.toBase64();
}

// Counts pixels in the inclusive area whose summed red, green and blue differences from color are
// within tolerance; alpha is not compared.
int pixelsNear(const QImage& image, const QRect& area, QColor color, int tolerance = 40) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c(image.pixel(x, y));
            if (std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) +
                    std::abs(c.blue() - color.blue()) <=
                tolerance)
                ++count;
        }
    }
    return count;
}

} // namespace

class TstNodePainter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void paletteWrapsTheColourIndex_data() {
        QTest::addColumn<int>("colorIndex");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QRgb>("fill");
        QTest::newRow("0 light") << 0 << false << 0xFFEFF6FFu;
        QTest::newRow("7 is entry 1") << 7 << false << 0xFFEAF7EFu;
        // The rows show six palette entries with the index wrapped into 0–5 for negatives too: 7
        // becomes 1, and both -1 and -7 become 5.
        QTest::newRow("-1 is entry 5") << -1 << false << 0xFFEAF7F7u;
        QTest::newRow("4 dark") << 4 << true << 0xFF4A2424u;
        QTest::newRow("-7 dark is entry 5") << -7 << true << 0xFF173B3Du;
    }
    void paletteWrapsTheColourIndex() {
        QFETCH(int, colorIndex);
        QFETCH(bool, dark);
        QFETCH(QRgb, fill);
        QCOMPARE(NodePalette::fill(colorIndex, dark).rgba(), fill);
        // The box is filled with it (away from the text in the middle).
        const QImage image = painted(nodeOf({.text = "x", .colorIndex = colorIndex}), {.dark = dark});
        // Pixel (40, 30) is inside the box near its top-left corner, away from the centred text.
        QCOMPARE(image.pixel(40, 30), fill);
    }

    void borderFollowsTheState_data() {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("highlighted");
        QTest::addColumn<QRgb>("outer");
        // The probes are at x = 20, the box's left edge, and x = 22, at mid-height y = 58 (20 +
        // 76/2).
        QTest::addColumn<QRgb>("inner"); // 2 units inside the box's left edge
        const NodeThemeColors colors;
        const QRgb fill = NodePalette::light()[0];
        // A 1-unit border leaves x = 22 in the fill, while the 3-unit selected border still covers
        // it. Highlighting takes precedence over selection.
        QTest::newRow("plain: 1 wide") << false << false << colors.outlineVariant.rgba() << fill;
        QTest::newRow("selected: 3 wide primary")
            << true << false << colors.primary.rgba() << colors.primary.rgba();
        QTest::newRow("highlighted wins: tertiary")
            << true << true << colors.tertiary.rgba() << colors.tertiary.rgba();
    }
    void borderFollowsTheState() {
        QFETCH(bool, selected);
        QFETCH(bool, highlighted);
        QFETCH(QRgb, outer);
        QFETCH(QRgb, inner);
        const QImage image =
            painted(nodeOf({.text = "x"}), {.selected = selected, .highlighted = highlighted});
        QCOMPARE(image.pixel(20, 58), outer);
        QCOMPARE(image.pixel(22, 58), inner);
    }

    void maxLinesForHeight_data() {
        QTest::addColumn<bool>("stage");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("fontSize");
        QTest::addColumn<int>("lines");
        // A font size of 0 means the mode's default, which the row names give as 16 on the canvas
        // and 18 on stage. The count is at least 1 and at most 12.
        QTest::newRow("100 high, size 16") << false << 100.0 << 16.0 << 3;
        QTest::newRow("30 high still 1") << false << 30.0 << 16.0 << 1;
        QTest::newRow("very tall: 12") << false << 5000.0 << 16.0 << 12;
        QTest::newRow("no size, stage: 18") << true << 100.0 << 0.0 << 3;
        QTest::newRow("no size: 16") << false << 64.0 << 0.0 << 2;
    }
    void maxLinesForHeight() {
        QFETCH(bool, stage);
        QFETCH(double, height);
        QFETCH(double, fontSize);
        QFETCH(int, lines);
        QCOMPARE(NodePainter::maxLinesForHeight(stage, height, fontSize), lines);
    }

    void lineLimitOnlyForExplicitHeights() {
        const ZarnNode automatic = nodeOf({.text = "x"});
        const ZarnNode explicitHeight = nodeOf({.text = "x", .height = 100});
        const QRectF body(0, 0, 188, 100);
        // 0 means no limit. Only a node with an explicit height is limited, and scaled stage mode
        // removes the limit again.
        QCOMPARE(NodePainter::canvasLineLimit(automatic, body, {}), 0);
        QCOMPARE(NodePainter::canvasLineLimit(explicitHeight, body, {}), 3);
        QCOMPARE(NodePainter::canvasLineLimit(explicitHeight, body, {.stageMode = true, .stageScaled = true}),
                 0);
    }

    void longTextIsCutToTheLimit() {
        // Twelve lines of text in a box holding three: nothing is drawn below the third line.
        QString text;
        for (int i = 0; i < 40; ++i)
            text += QStringLiteral("word%1 ").arg(i);
        const QRectF body(20, 20, 188, 100);
        const QImage limited = painted(nodeOf({.text = text, .height = 100}), {}, body);
        const QImage free = painted(nodeOf({.text = text}), {}, body);
        const QColor ink = NodeThemeColors().onSurface;
        // The sampled band starts at y = 125, just below the box's bottom at 120; only the
        // unlimited text may reach it.
        QCOMPARE(pixelsNear(limited, QRect(40, 125, 150, 30), ink), 0);
        QVERIFY(pixelsNear(free, QRect(40, 125, 150, 30), ink) > 0); // unlimited text overflows the box
    }

    void styledSpans_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<ZarnTextStyleRange>>("ranges");
        QTest::addColumn<QList<StyledText::Span>>("spans");
        const NodeTextStyle base;
        const auto plain = [&](int s, int e) {
            // Unstyled text uses weight 700 and bold uses 800; the last two fields are italic and
            // underline.
            return StyledText::Span{s, e, base.fontSize, 700, false, false};
        };
        const auto bold = [&](int s, int e) {
            return StyledText::Span{s, e, base.fontSize, 800, false, false};
        };
        QTest::newRow("bold tail") << "Hello world" << QList<ZarnTextStyleRange>{{6, 11, {}, true}}
                                   << QList<StyledText::Span>{plain(0, 6), bold(6, 11)};
        // A range running past the text is clamped to its length (50 becomes 5). A range that sets
        // no style adds no span, and empty text still gives one empty plain span.
        QTest::newRow("clamped to the text") << "Hello" << QList<ZarnTextStyleRange>{{3, 50, {}, true}}
                                             << QList<StyledText::Span>{plain(0, 3), bold(3, 5)};
        QTest::newRow("no style ignored")
            << "Hello" << QList<ZarnTextStyleRange>{{0, 3}} << QList<StyledText::Span>{plain(0, 5)};
        QTest::newRow("empty text") << "" << QList<ZarnTextStyleRange>{{0, 3, {}, true}}
                                    << QList<StyledText::Span>{plain(0, 0)};
        StyledText::Span big{0, 4, 30, 700, false, true};
        // Overlapping ranges never show a character twice.
        QTest::newRow("overlap") << "abcdef"
                                 << QList<ZarnTextStyleRange>{{2, 5, {}, true},
                                                              {0, 4, 30.0, false, false, true}}
                                 << QList<StyledText::Span>{big, bold(4, 5), plain(5, 6)};
    }
    void styledSpans() {
        QFETCH(QString, text);
        QFETCH(QList<ZarnTextStyleRange>, ranges);
        QFETCH(QList<StyledText::Span>, spans);
        QCOMPARE(StyledText::styledSpans(text, NodeTextStyle(), ranges), spans);
    }

    void notesBadgeOnlyForRealNotes() {
        // Notes made only of white space show no badge, and no badge is shown while the node is
        // being edited.
        QVERIFY(!NodePainter::showsNotesBadge(nodeOf({.notes = QStringLiteral("   ")}), {}));
        QVERIFY(
            !NodePainter::showsNotesBadge(nodeOf({.notes = QStringLiteral("say this")}), {.editing = true}));
        QVERIFY(NodePainter::showsNotesBadge(nodeOf({.notes = QStringLiteral("say this")}), {}));
        const NodeThemeColors colors;
        const QImage image = painted(nodeOf({.text = "x", .notes = QStringLiteral("say this")}), {});
        const QRect badge = NodePainter::notesBadgeArea(kBody).toAlignedRect();
        // More than 100 pixels within 10 of the primary colour in the badge area show that the
        // badge was actually painted.
        QVERIFY(pixelsNear(image, badge, colors.primary, 10) > 100);
    }

    void pictures_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("a picture") << plainPng({40, 30}, Qt::red).toBase64() << true;
        QTest::newRow("not base64") << QByteArray("%%%") << false;
        // Valid base64 whose bytes are not an image.
        QTest::newRow("base64 of no picture") << QByteArray("aGVsbG8=") << false;
        // The header alone claims 20000 by 20000 pixels, and the picture must be refused rather
        // than drawn.
        QTest::newRow("claims 20000 x 20000") << claimedPngBase64(20000) << false;
    }
    void pictures() {
        QFETCH(QByteArray, data);
        QFETCH(bool, decodes);
        PictureCache cache;
        NodePaintOptions options;
        options.pictures = &cache;
        const QRectF body(20, 20, 300, 220);
        const QImage image = painted(nodeOf({.width = 300, .height = 220, .imageData = data}), options, body);
        // Without a caption the picture area is the whole content area: (36, 33) to (304, 227).
        const QRect centre(150, 110, 40, 40);
        // A decoded red picture fills the whole 40 by 40 centre sample; a refused one must leave
        // at least one pixel there not red.
        QCOMPARE(pixelsNear(image, centre, Qt::red, 10) == centre.width() * centre.height(), decodes);
        // The fallback: a broken-picture mark in the middle of the area.
        const QRect mark(150, 110, 42, 42);
        // The broken-picture mark is looked for only when decoding fails.
        QCOMPARE(pixelsNear(image, mark.translated(-1, -1), options.colors.onSurfaceVariant, 60) > 20,
                 !decodes);
        // Decoded (or refused) once.
        QCOMPARE(cache.count(), 1);
        painted(nodeOf({.width = 300, .height = 220, .imageData = data}), options, body);
        QCOMPARE(cache.count(), 1);
    }

    void pictureCacheIsBounded() {
        const QByteArray data = plainPng({100, 100}, Qt::blue).toBase64();
        // The budget is two decoded 100 by 100 pictures at 4 bytes a pixel, plus 200 bytes.
        PictureCache cache(100 * 100 * 4 * 2 + 200);
        for (int i = 0; i < 5; ++i)
            cache.picture(nodeOf({.id = QStringLiteral("n%1").arg(i), .imageData = data}), {},
                          PictureFit::Contain);
        // Five nodes are inserted but only two pictures fit, so older ones are dropped and the
        // held bytes stay within the budget.
        QCOMPARE(cache.count(), 2);
        QVERIFY(cache.bytesHeld() <= 100 * 100 * 4 * 2 + 200);
        // For a square source into 50 by 20: Stretch fills it exactly, Cover scales to the larger
        // side (50 by 50), and Contain scales to the smaller side (20 by 20).
        QCOMPARE(PictureCache::decode(data, {50, 20}, PictureFit::Stretch).size(), QSize(50, 20));
        QCOMPARE(PictureCache::decode(data, {50, 20}, PictureFit::Cover).size(), QSize(50, 50));
        QCOMPARE(PictureCache::decode(data, {50, 20}, PictureFit::Contain).size(), QSize(20, 20));
    }

    void tinyTextBecomesAMark() {
        // At a tenth of the size, text is a simplified mark: still something in the text's colour.
        const ZarnNode node = nodeOf({.text = QStringLiteral("A label long enough")});
        QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        // At a 0.1 scale the 188 by 76 box is about 19 by 8 pixels, and pixel (9, 3) lies inside
        // it where the text's mark is drawn.
        painter.scale(0.1, 0.1);
        NodePainter::paint(painter, QRectF(0, 0, 188, 76), node, {});
        painter.end();
        QVERIFY(image.pixel(9, 3) != NodePalette::light()[0]);
    }
};

QTEST_MAIN(TstNodePainter)
#include "tst_node_painter.moc"
