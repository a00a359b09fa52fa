/*
 * Tests choosing a picture for a node: the MIME type derived from a file name, the pickNodeImage
 * flow, and the byte checks in nodeImageProblem. ScriptedFileDialogs answers the open request with
 * a prepared OpenedFile and records each call, and await waits on the future that pickNodeImage
 * returns. A pick holds an encoded image, or a localized error, or neither when nothing usable was
 * chosen. The helpers build PNGs in memory, including some whose header is rewritten to claim huge
 * sizes, so the size limits are tested without decoding a real large picture.
 */
#include "l10n/app_localizations.h"
#include "services/file_dialogs.h"
#include "support/await_future.h"
#include "support/plain_png.h"
#include "widgets/canvas_menus/node_image_picker.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>
#include <QtEndian>

// Registering the metatype lets std::optional<OpenedFile> serve as a QTest data column.
Q_DECLARE_METATYPE(std::optional<OpenedFile>)

namespace {

// By default this is a 4 by 3 red ARGB PNG.
QByteArray pngBytes(int width = 4, int height = 3) {
    return plainPng({width, height}, Qt::red, QImage::Format_ARGB32);
}

// Standard CRC-32 with the reflected polynomial 0xEDB88320, the checksum PNG chunks carry. It
// starts from all ones and inverts at the end.
quint32 crc32(const QByteArray& data) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A small valid PNG whose header claims a huge picture: the classic decompression bomb shape.
QByteArray pngClaiming(quint32 width, quint32 height) {
    // In a PNG, the IHDR data starts after the 8-byte signature, the 4-byte length and the 4-byte
    // type. Width sits at offset 16 and height at 20, stored big-endian.
    QByteArray bytes = pngBytes();
    qToBigEndian(width, bytes.data() + 16);
    qToBigEndian(height, bytes.data() + 20);
    // The CRC covers the 4-byte type plus the 13 data bytes, 17 bytes from offset 12, and is
    // stored right after them at 29. Recomputing it keeps the chunk valid, so the picker reaches
    // the size check instead of rejecting a corrupt header.
    qToBigEndian(crc32(bytes.mid(12, 17)), bytes.data() + 29);
    return bytes;
}

OpenedFile file(const QString& name, const QByteArray& bytes) {
    // The path is empty because the bytes are supplied directly.
    return OpenedFile{.name = name, .path = QString(), .bytes = bytes};
}

} // namespace

class TestNodeImagePicker : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The extension is matched without regard to case, and only the last suffix counts, so
    // "a.png.txt" is unknown. Formats outside the offered five, such as bmp, also fall back to
    // application/octet-stream.
    void mimeTypeFromTheExtension_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::newRow("upper-case JPG") << "PHOTO.JPG"
                                        << "image/jpeg";
        QTest::newRow("jpeg") << "a.jpeg"
                              << "image/jpeg";
        QTest::newRow("png") << "a.Png"
                             << "image/png";
        QTest::newRow("webp") << "a.webp"
                              << "image/webp";
        QTest::newRow("gif") << "a.gif"
                             << "image/gif";
        QTest::newRow("other") << "a.bmp"
                               << "application/octet-stream";
        QTest::newRow("none") << "picture"
                              << "application/octet-stream";
        QTest::newRow("double") << "a.png.txt"
                                << "application/octet-stream";
    }

    void mimeTypeFromTheExtension() {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QCOMPARE(imageMimeTypeFor(name), type);
    }

    void aPickedPictureIsEncoded() {
        ScriptedFileDialogs dialogs;
        const QByteArray bytes = pngBytes();
        dialogs.replyToOpen(file("Slide.PNG", bytes));
        // The French localizations make the dialog title below checkable in French.
        const NodeImagePick pick = await(pickNodeImage(dialogs, AppLocalizationsFr()));
        QVERIFY(pick.error.isEmpty());
        QVERIFY(pick.image);
        // The stored data is the base64 of the file's bytes. The name keeps its original case,
        // while the type comes from the extension whatever its case.
        QCOMPARE(pick.image->imageData, bytes.toBase64());
        QCOMPARE(pick.image->imageMimeType, QStringLiteral("image/png"));
        QCOMPARE(pick.image->imageName, QStringLiteral("Slide.PNG"));

        QCOMPARE(dialogs.calls().size(), 1);
        const ScriptedFileDialogs::Call& call = dialogs.calls().first();
        QCOMPARE(call.title, QStringLiteral("Choisir une image de nœud"));
        // The dialog is offered exactly the five supported extensions and asked to return the
        // file's bytes.
        QCOMPARE(call.extensions, QStringList({"jpg", "jpeg", "png", "webp", "gif"}));
        QVERIFY(call.withBytes);
    }

    // Real pictures from other programs, in every format offered: CMYK JPEG, lossy WebP, animated GIF.
    void realPicturesDecode_data() {
        QTest::addColumn<QString>("name");
        for (const char* name : {"pillow_cmyk.jpg", "pillow_flower_lossy.webp", "pillow_animated_iss634.gif",
                                 "pillow_hopper.png", "pillow_tRNS_null_1x1.png"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void realPicturesDecode() {
        QFETCH(QString, name);
        // The corpus directory comes from the environment, falling back to the compile-time path.
        // When the file is missing the test is skipped rather than failed.
        QFile in(qEnvironmentVariable("ZARNMAP_CORPUS_DIR", QStringLiteral(ZARNMAP_CORPUS_DIR)) + "/images/" +
                 name);
        if (!in.open(QIODevice::ReadOnly))
            QSKIP("sample pictures not available");
        // An empty string from nodeImageProblem means the picture is accepted.
        QCOMPARE(nodeImageProblem(in.readAll(), AppLocalizationsEn()), QString());
    }

    void refusedFilesChangeNothing_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        const AppLocalizationsEn en;
        QTest::newRow("not a picture")
            << QByteArray("this is a text file, not a picture") << en.dialogImageUnreadable();
        // Keeping 40 bytes leaves the header whole but no image data, which still counts as
        // unreadable.
        QTest::newRow("cut after the header") << pngBytes().left(40) << en.dialogImageUnreadable();
        QTest::newRow("header claims 100000 x 100000")
            << pngClaiming(100000, 100000) << en.dialogImageTooLarge();
        // A picture of only 10 rows is still refused when its width is 30000.
        QTest::newRow("header claims 30000 x 10") << pngClaiming(30000, 10) << en.dialogImageTooLarge();
    }

    void refusedFilesChangeNothing() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        ScriptedFileDialogs dialogs;
        dialogs.replyToOpen(file("photo.png", bytes));
        const NodeImagePick pick = await(pickNodeImage(dialogs, AppLocalizationsEn()));
        // A refused file produces no image, only the localized error.
        QVERIFY(!pick.image);
        QCOMPARE(pick.error, error);
    }

    void pixelCountIsLimitedToo() {
        const NodeImageLimits limits{.maxPixels = 100};
        // With maxPixels 100, 10 x 10 = 100 passes and 11 x 10 = 110 fails, so the limit is
        // inclusive.
        QCOMPARE(nodeImageProblem(pngBytes(10, 10), AppLocalizationsEn(), limits), QString());
        QCOMPARE(nodeImageProblem(pngBytes(11, 10), AppLocalizationsEn(), limits),
                 AppLocalizationsEn().dialogImageTooLarge());
    }

    void nothingChosenIsNoError_data() {
        QTest::addColumn<std::optional<OpenedFile>>("reply");
        // Cancelling, an empty file and a path that cannot be read each end with neither an image
        // nor an error.
        QTest::newRow("cancelled") << std::optional<OpenedFile>();
        QTest::newRow("empty file") << std::optional<OpenedFile>(file("a.png", QByteArray()));
        // This reply has a path and no bytes, and the path names a file that does not exist under
        // the temp folder.
        QTest::newRow("unreadable path") << std::optional<OpenedFile>(
            OpenedFile{.name = "a.png", .path = QDir::temp().filePath("no/such.png")});
    }

    void nothingChosenIsNoError() {
        QFETCH(std::optional<OpenedFile>, reply);
        ScriptedFileDialogs dialogs;
        dialogs.replyToOpen(reply);
        const NodeImagePick pick = await(pickNodeImage(dialogs, AppLocalizationsEn()));
        QVERIFY(!pick.image);
        QVERIFY(pick.error.isEmpty());
    }
};

QTEST_MAIN(TestNodeImagePicker)
#include "tst_node_image_picker.moc"
