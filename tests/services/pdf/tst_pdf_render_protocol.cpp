/*
 * Checks the wire format between the PDF render client and its helper. encode turns a message into
 * a frame, and decode turns a frame body back into a typed message or refuses it. FrameReader cuts
 * bodies out of a byte stream however the stream is split. The hand-built bodies start with a type
 * byte followed by 32-bit little-endian fields, so each malformed case can target a single check
 * in decode. firstPagePixels is covered here as well, with worked sizes.
 */
#include "services/pdf/pdf_render_protocol.h"

#include <QTest>
#include <QtEndian>
#include <cstring>

using namespace pdf_render;

namespace {

// The body of one encoded frame.
QByteArray bodyOf(const Message& message) {
    // encode yields a whole frame; dropping its first kFrameHeader bytes leaves the body, which is
    // what decode takes.
    const QByteArray frame = encode(message);
    return frame.mid(kFrameHeader);
}

// Builds a frame by hand as a 4-byte little-endian length followed by the body, the same layout
// the oversized-frame test feeds to FrameReader.
QByteArray frameOf(const QByteArray& body) {
    QByteArray frame(4, '\0');
    qToLittleEndian(quint32(body.size()), frame.data());
    return frame + body;
}

QByteArray le32(quint32 value) {
    QByteArray raw(4, '\0');
    qToLittleEndian(value, raw.data());
    return raw;
}

// Copies the raw bit pattern of a double into 8 little-endian bytes, so a hand-built body can
// carry any page size, NaN and negatives included.
QByteArray real(double value) {
    QByteArray raw(8, '\0');
    quint64 bits;
    std::memcpy(&bits, &value, 8);
    qToLittleEndian(bits, raw.data());
    return raw;
}

} // namespace

class TestPdfRenderProtocol : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Whatever the PDF library hands over, the editor receives the same colours, premultiplied.
    void picturesArrivePremultiplied_data() {
        QTest::addColumn<QImage>("picture");
        QImage straight(5, 3, QImage::Format_ARGB32);
        straight.fill(Qt::transparent);
        straight.setPixel(0, 0, qRgba(255, 255, 255, 255));
        straight.setPixel(1, 0, qRgba(200, 100, 50, 128));
        straight.setPixel(4, 2, qRgba(90, 0, 255, 1));
        QTest::newRow("straight alpha") << straight;
        QTest::newRow("premultiplied") << straight.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // RGB888 has no alpha channel, so after conversion every pixel of this row is opaque.
        QTest::newRow("opaque, 3 bytes a pixel") << straight.convertToFormat(QImage::Format_RGB888);
    }
    void picturesArrivePremultiplied() {
        QFETCH(QImage, picture);
        const auto back = decode(bodyOf(Page{1, 0, picture}));
        QVERIFY(back && std::holds_alternative<Page>(*back));
        const QImage image = std::get<Page>(*back).image;
        QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
        // The expected image comes from Qt's own conversion, so the decoder must agree with it
        // exactly. That includes pixel (4,2), where an alpha of 1 leaves almost none of the
        // colour.
        QCOMPARE(image, picture.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }

    // Both ends work out the size of the first page drawn unasked; the window asks for the same.
    void firstPageSize_data() {
        QTest::addColumn<QSizeF>("points");
        QTest::addColumn<int>("width");
        QTest::addColumn<QSize>("pixels");
        // Width 370 gives a height of 370 × 792 / 612 ≈ 478.8, which is expected as 479.
        QTest::newRow("letter") << QSizeF(612, 792) << 370 << QSize(370, 479);
        // 300 × 1 / 5000 is 0.06 pixels, yet the expected height is 1, so the page never collapses
        // to zero rows.
        QTest::newRow("landscape, one pixel high") << QSizeF(5000, 1) << 300 << QSize(300, 1);
        QTest::newRow("no width asked") << QSizeF(612, 792) << 0 << QSize();
        // At width 16000 a page ten times taller than wide would be 160000 pixels high, and a null
        // size is expected.
        QTest::newRow("beyond the pixel limit") << QSizeF(100, 1000) << 16000 << QSize();
    }
    void firstPageSize() {
        QFETCH(QSizeF, points);
        QFETCH(int, width);
        QFETCH(QSize, pixels);
        QCOMPARE(firstPagePixels(points, width), pixels);
    }

    void messagesSurviveTheTrip() {
        QImage picture(3, 2, QImage::Format_ARGB32_Premultiplied);
        picture.fill(QColor(10, 20, 30));
        picture.setPixel(2, 1, qRgb(200, 100, 0));
        const Message page = Page{7, 4, picture};
        const auto back = decode(bodyOf(page));
        QVERIFY(back && std::holds_alternative<Page>(*back));
        QCOMPARE(std::get<Page>(*back).image, picture);
        QCOMPARE(std::get<Page>(*back).page, 4);

        // A fractional size such as 595.5 must come back unchanged, so sizes travel as doubles.
        const auto opened = decode(bodyOf(Opened{9, {{612, 792}, {595.5, 842}}}));
        QVERIFY(opened && std::holds_alternative<Opened>(*opened));
        QCOMPARE(std::get<Opened>(*opened).pageSizes, (QList<QSizeF>{{612, 792}, {595.5, 842}}));

        const auto open = decode(bodyOf(Open{3, "%PDF-1.4 bytes", 420}));
        QVERIFY(open && std::holds_alternative<Open>(*open));
        QCOMPARE(std::get<Open>(*open).bytes, QByteArray("%PDF-1.4 bytes"));
        QCOMPARE(std::get<Open>(*open).document, 3u);
        QCOMPARE(std::get<Open>(*open).firstPageWidth, 420);

        const auto render = decode(bodyOf(Render{3, 12, {400, 566}}));
        QVERIFY(render && std::holds_alternative<Render>(*render));
        QCOMPARE(std::get<Render>(*render).pixels, QSize(400, 566));
    }

    // What a broken or hostile helper could send is refused, never trusted.
    void malformedBodiesAreRefused_data() {
        QTest::addColumn<QByteArray>("body");
        const QByteArray page = bodyOf(Page{1, 0, QImage(4, 4, QImage::Format_ARGB32_Premultiplied)});
        QTest::newRow("empty") << QByteArray();
        // 0x63 is not a type that decode knows, so the body is refused even though a valid field
        // follows.
        QTest::newRow("unknown type") << QByteArray("\x63", 1) + le32(1);
        // Removing or adding a single byte must both fail, so the pixel bytes must match exactly
        // what the header implies.
        QTest::newRow("pixels cut short") << page.chopped(1);
        QTest::newRow("pixels too many") << page + 'x';
        // The header claims 20000 × 20000 pixels with nothing behind it, and it is refused on size
        // alone.
        QTest::newRow("picture too large")
            << QByteArray(1, char(Type::page)) + le32(1) + le32(0) + le32(20000) + le32(20000);
        // quint32(-1) is read back as the signed value -1.
        QTest::newRow("negative page") << QByteArray(1, char(Type::pageFailed)) + le32(1) + le32(quint32(-1));
        QTest::newRow("no pages") << QByteArray(1, char(Type::opened)) + le32(1) + le32(0);
        // The body claims three pages but carries only one pair of doubles.
        QTest::newRow("page count beyond the sizes")
            << QByteArray(1, char(Type::opened)) + le32(1) + le32(3) + real(612) + real(792);
        QTest::newRow("page size not a number")
            << QByteArray(1, char(Type::opened)) + le32(1) + le32(1) + real(qQNaN()) + real(792);
        QTest::newRow("page size negative")
            << QByteArray(1, char(Type::opened)) + le32(1) + le32(1) + real(-612) + real(792);
        // A zero width is refused even with a height of 10.
        QTest::newRow("render of nothing") << bodyOf(Render{1, 0, {0, 10}});
        QTest::newRow("first page width negative")
            << QByteArray(1, char(Type::open)) + le32(1) + le32(quint32(-5)) + "%PDF";
        // A valid OpenFailed body plus one extra byte fails, so decode must consume the body
        // exactly.
        QTest::newRow("trailing bytes") << bodyOf(OpenFailed{1}) + 'x';
    }

    void malformedBodiesAreRefused() {
        QFETCH(QByteArray, body);
        QVERIFY(!decode(body));
    }

    void framesAreCutFromAnyChunking() {
        // A page as the helper writes it: the frame's head, then the pixels from where they were drawn.
        QImage picture(301, 7, QImage::Format_ARGB32_Premultiplied);
        picture.fill(qRgba(20, 40, 60, 128));
        picture.setPixel(300, 6, qRgba(0, 0, 255, 255));
        // Four frames in a row: a small one, a 100000-byte Open, a page whose head and pixels are
        // written separately, and a PageFailed.
        const QByteArray stream =
            encode(OpenFailed{1}) + encode(Open{2, QByteArray(100000, 'p')}) +
            pageFrameHead(2, 0, picture.size()) +
            QByteArray(reinterpret_cast<const char*>(picture.constBits()), picture.sizeInBytes()) +
            encode(PageFailed{2, 5});
        // Sizes 1 and 7 split the length header and the fields across appends; the last size hands
        // over the whole stream at once.
        for (const int chunk : {1, 7, 4096, int(stream.size())}) {
            QList<QByteArray> bodies;
            {
                // The reader is scoped so it is destroyed before any body is decoded, so the
                // bodies cannot rely on its buffer.
                FrameReader reader;
                for (qsizetype at = 0; at < stream.size(); at += chunk) {
                    reader.append(
                        QByteArrayView(stream).sliced(at, std::min<qsizetype>(chunk, stream.size() - at)));
                    while (auto body = reader.next())
                        bodies.append(*body);
                }
                // Zero pending bytes means no partial frame is left behind after the last chunk.
                QCOMPARE(reader.pending(), 0);
            }
            QCOMPARE(bodies.size(), 4);
            QVERIFY(std::holds_alternative<Open>(*decode(bodies[1])));
            QImage page = std::get<Page>(*decode(std::exchange(bodies[2], {}))).image;
            QCOMPARE(page, picture); // still whole once the frame's bytes are no longer held elsewhere
            QCOMPARE(std::get<PageFailed>(*decode(bodies[3])).page, 5);
        }
    }

    void oversizedFrameBreaksTheStream() {
        // The limit is 1000 bytes, so a declared length of 1001 exceeds it by one.
        FrameReader reader(1000);
        reader.append(le32(1001));
        reader.append(QByteArray(2000, 'x'));
        QVERIFY(!reader.next());
        QVERIFY(reader.broken());
        // Once broken, the reader stays broken: even a well-formed frame appended afterwards
        // yields nothing.
        reader.append(frameOf(bodyOf(OpenFailed{1})));
        QVERIFY(!reader.next());
    }
};

QTEST_MAIN(TestPdfRenderProtocol)
#include "tst_pdf_render_protocol.moc"
