#include "painting/picture_decode.h"
#include "support/corpus.h"

#include <QBuffer>
#include <QFile>
#include <QLoggingCategory>
#include <QTest>
#include <QtEndian>
#include <zlib.h>

namespace {

QByteArray encoded(const char* format, QSize size = QSize(6, 4)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

void putBig32(QByteArray& bytes, qsizetype at, quint32 value) {
    qToBigEndian(value, bytes.data() + at);
}

// A PNG whose header claims another size, its checksum fixed so decoders believe it.
QByteArray pngClaiming(quint32 width, quint32 height) {
    QByteArray png = encoded("PNG");
    const qsizetype ihdr = png.indexOf("IHDR");
    putBig32(png, ihdr + 4, width);
    putBig32(png, ihdr + 8, height);
    putBig32(png, ihdr + 17, quint32(crc32(0, reinterpret_cast<const Bytef*>(png.constData() + ihdr), 17)));
    return png;
}

QByteArray pngChunk(const char* type, const QByteArray& data) {
    QByteArray chunk(4, '\0');
    putBig32(chunk, 0, quint32(data.size()));
    chunk += type + data;
    chunk += QByteArray(4, '\0');
    putBig32(chunk, chunk.size() - 4,
             quint32(crc32(0, reinterpret_cast<const Bytef*>(chunk.constData() + 4), uInt(data.size() + 4))));
    return chunk;
}

// A complete, sound PNG of zeros in 16-bit colour with alpha: small on disk, eight bytes a pixel once
// decoded.
QByteArray png16Zeros(quint32 width, quint32 height) {
    QByteArray header(13, '\0');
    putBig32(header, 0, width);
    putBig32(header, 4, height);
    header[8] = 16;
    header[9] = 6;
    const QByteArray row(1 + 8 * qsizetype(width), '\0');
    QByteArray packed;
    z_stream stream{};
    deflateInit(&stream, 1);
    char out[1 << 16];
    for (quint32 y = 0; y < height; ++y) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.constData()));
        stream.avail_in = uInt(row.size());
        const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out);
            stream.avail_out = sizeof out;
            deflate(&stream, flush);
            packed.append(out, qsizetype(sizeof out - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return "\x89PNG\r\n\x1A\n" + pngChunk("IHDR", header) + pngChunk("IDAT", packed) + pngChunk("IEND", {});
}

// A JPEG whose frame header claims another size.
QByteArray jpegClaiming(quint16 width, quint16 height) {
    QByteArray jpeg = encoded("JPEG");
    const qsizetype sof = jpeg.indexOf("\xFF\xC0");
    qToBigEndian(height, jpeg.data() + sof + 5);
    qToBigEndian(width, jpeg.data() + sof + 7);
    return jpeg;
}

QByteArray gifClaiming(quint16 width, quint16 height) {
    QByteArray gif("GIF89a");
    gif += char(width & 0xFF);
    gif += char(width >> 8);
    gif += char(height & 0xFF);
    gif += char(height >> 8);
    gif += QByteArray("\x80\x00\x00\x00\x00\x00\xFF\xFF\xFF", 9); // two-colour table
    gif += QByteArray("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B", 16); // one pixel
    return gif;
}

// A WebP with an extended header claiming a canvas of this size in front of a real picture.
QByteArray webpClaiming(quint32 width, quint32 height) {
    const QByteArray simple = encoded("WEBP");
    if (simple.isEmpty())
        return {};
    QByteArray vp8x("VP8X");
    vp8x += QByteArray("\x0A\x00\x00\x00\x00\x00\x00\x00", 8);
    for (const quint32 side : {width - 1, height - 1}) {
        vp8x += char(side & 0xFF);
        vp8x += char((side >> 8) & 0xFF);
        vp8x += char((side >> 16) & 0xFF);
    }
    QByteArray body = "WEBP" + vp8x + simple.mid(12);
    QByteArray riff = "RIFF" + QByteArray(4, '\0') + body;
    qToLittleEndian(quint32(body.size()), riff.data() + 4);
    return riff;
}

} // namespace

class TstPictureDecode : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The decoders' complaints about the damaged pictures below are expected.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*=false")); }

    // Damaged and hostile pictures give nothing, quickly, without the decoder reserving what their
    // headers claim.
    void refusedPictures_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("target");
        const QSize node(160, 120);
        QTest::newRow("empty") << QByteArray() << node;
        QTest::newRow("not a picture") << QByteArray("plain text, no picture at all") << node;
        QTest::newRow("PNG cut after its header") << encoded("PNG").left(40) << QSize();
        QTest::newRow("PNG claiming 60000 x 60000") << pngClaiming(60000, 60000) << node;
        QTest::newRow("PNG claiming 2^31 wide") << pngClaiming(0x7FFFFFFF, 1) << QSize();
        QTest::newRow("PNG one side too long") << pngClaiming(PictureDecode::kMaxSide + 1, 1) << QSize();
        // Sound and within the pixel count, but at eight bytes a pixel more than a decoder may allocate.
        QTest::newRow("PNG over the allocation limit") << png16Zeros(7000, 5500) << QSize();
        QTest::newRow("JPEG claiming 65000 x 65000, drawn small") << jpegClaiming(65000, 65000) << node;
        QTest::newRow("JPEG claiming 65000 x 65000") << jpegClaiming(65000, 65000) << QSize();
        QTest::newRow("JPEG cut short") << encoded("JPEG", QSize(64, 64)).left(100) << QSize();
        QTest::newRow("GIF claiming 65535 x 65535") << gifClaiming(65535, 65535) << node;
        const QByteArray webp = webpClaiming(1 << 24, 1 << 24);
        if (!webp.isEmpty())
            QTest::newRow("WebP claiming 2^24 x 2^24") << webp << node;
    }
    void refusedPictures() {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, target);
        const QImage image = PictureDecode::decode(bytes, target);
        QVERIFY2(image.isNull(),
                 qPrintable(QStringLiteral("decoded %1 x %2").arg(image.width()).arg(image.height())));
    }

    void limits() {
        QVERIFY(PictureDecode::withinLimits(QSize(8000, 5000)));
        QVERIFY(!PictureDecode::withinLimits(QSize(8000, 5001)));
        QVERIFY(!PictureDecode::withinLimits(QSize(PictureDecode::kMaxSide + 1, 10)));
        QVERIFY(!PictureDecode::withinLimits(QSize(0, 10)));
    }

    // Sound pictures decode, a large photo drawn small straight at a reduced size.
    void decodesSoundPictures() {
        QCOMPARE(PictureDecode::decode(encoded("PNG")).size(), QSize(6, 4));
        QCOMPARE(PictureDecode::decodeBase64(" " + encoded("PNG").toBase64() + "\n").size(), QSize(6, 4));
        QVERIFY(PictureDecode::decodeBase64(QByteArray("@@not base64@@")).isNull());
        QVERIFY(PictureDecode::decodeBase64(std::nullopt).isNull());
        const QImage photo = PictureDecode::decode(encoded("JPEG", QSize(1600, 1200)), QSize(160, 120));
        QVERIFY(photo.width() >= 160 && photo.width() < 1600);
        QVERIFY(!PictureDecode::decode(gifClaiming(1, 1)).isNull());
        // The same kind of picture as the one over the allocation limit decodes at a size within it.
        QCOMPARE(PictureDecode::decode(png16Zeros(300, 200)).size(), QSize(300, 200));
    }

    // Real files from other programs, sound or damaged: each gives a picture within the limits or none.
    void realFiles_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("readable");
        QTest::newRow("png") << "pillow_hopper.png" << true;
        QTest::newRow("png 1x1 with transparency") << "pillow_tRNS_null_1x1.png" << true;
        QTest::newRow("truncated png") << "pillow_truncated_image.png" << false;
        QTest::newRow("cmyk jpeg") << "pillow_cmyk.jpg" << true;
        QTest::newRow("lossy webp") << "pillow_flower_lossy.webp" << true;
        QTest::newRow("animated gif") << "pillow_animated_iss634.gif" << true;
    }
    void realFiles() {
        QFETCH(QString, name);
        QFETCH(bool, readable);
        const QByteArray bytes = corpusFile(QStringLiteral("images/") + name);
        if (bytes.isEmpty())
            QSKIP("sample files not available");
        const QImage image = PictureDecode::decode(bytes, QSize(160, 120));
        if (readable)
            QVERIFY(!image.isNull());
        QVERIFY(image.isNull() || PictureDecode::withinLimits(image.size()));
        // Every prefix of a damaged file is as harmless.
        for (qsizetype cut = 1; cut < bytes.size(); cut = cut * 3 + 7) {
            const QImage part = PictureDecode::decode(bytes.left(cut), QSize(160, 120));
            QVERIFY(part.isNull() || PictureDecode::withinLimits(part.size()));
        }
    }
};

QTEST_MAIN(TstPictureDecode)
#include "tst_picture_decode.moc"
