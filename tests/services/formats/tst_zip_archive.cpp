/*
 * Exercises ZipArchive. write builds an archive from named entries with a chosen ZipMethod,
 * fromBytes parses one under optional limits, and entries, read, readFile and indexOfFile reach
 * what was parsed. Failures surface as ZipError, whose messages are compared in English because
 * the test case pins the system language to en-US for its whole run. Rows cover round trips,
 * compression bounds, directories, damaged or truncated input, CRC checks, limits applied while
 * inflating, ZIP64 writing and real corpus archives.
 */
#include "l10n/app_localizations.h"
#include "services/formats/zip_archive.h"
#include "support/corpus.h"
#include "support/thrown_message.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

namespace {

QByteArray randomBytes(qsizetype n) {
    QByteArray bytes(n, Qt::Uninitialized);
    // The fixed seed 7 makes every call of a given size return the same bytes, so failures repeat
    // from run to run.
    QRandomGenerator generator(7);
    for (char& c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

// Offset of the first local header's data for an archive with one entry named `name`.
qsizetype firstDataOffset(const QByteArray& zip) {
    // Reads a little-endian 16-bit field. The local header is 30 fixed bytes, followed by the
    // name, whose length is at offset 26, and the extra field, whose length is at offset 28.
    const auto u16 = [&](qsizetype at) { return quint8(zip[at]) | (quint8(zip[at + 1]) << 8); };
    return 30 + u16(26) + u16(28);
}

} // namespace

class TestZipArchive : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Error texts come from localisation, so the language is pinned here for exact comparisons and
    // restored in cleanupTestCase.
    void initTestCase() { overrideSystemLanguages(QStringList{QStringLiteral("en-US")}); }
    void cleanupTestCase() { overrideSystemLanguages(std::nullopt); }

    void roundTripKeepsOrderNamesAndBytes() {
        const QByteArray text = QByteArray("hello zip ").repeated(1000);
        const QByteArray binary = randomBytes(5000);
        // Covers all three methods and a name with non-ASCII letters, and the empty entry checks
        // that DeflateFast copes with zero bytes.
        const QByteArray zip = ZipArchive::write({
            {QStringLiteral("assets/documents/Résumé.pdf"), binary, ZipMethod::Store},
            {QStringLiteral("map.json"), text, ZipMethod::Deflate},
            {QStringLiteral("empty.txt"), QByteArray(), ZipMethod::DeflateFast},
        });
        QVERIFY(ZipArchive::looksLikeZip(zip));
        // The stored random bytes plus a quarter of the repetitive text is a bound the archive can
        // only meet if the text was deflated.
        QVERIFY(zip.size() < binary.size() + text.size() / 4); // the text was deflated

        const ZipArchive archive = ZipArchive::fromBytes(zip);
        QCOMPARE(archive.entries().size(), 3);
        QCOMPARE(archive.entries().at(0).name, QStringLiteral("assets/documents/Résumé.pdf"));
        QCOMPARE(archive.entries().at(1).name, QStringLiteral("map.json"));
        QCOMPARE(archive.entries().at(0).compressedSize, binary.size()); // stored as is
        QCOMPARE(archive.readFile(QStringLiteral("map.json")), std::optional(text));
        QCOMPARE(archive.read(0), binary);
        QCOMPARE(archive.readFile(QStringLiteral("empty.txt")), std::optional(QByteArray()));
        // Lookup by name is case-sensitive: MAP.JSON is not found and yields nullopt rather than
        // an exception.
        QCOMPARE(archive.readFile(QStringLiteral("MAP.JSON")), std::nullopt);
    }

    // maxCompressed bounds compressedSize under DeflateText. Repeated JSON must shrink twentyfold,
    // and the base64 picture may take up to its own size plus 100 bytes. A long stretch of short
    // base64 groups separated by spaces must still fit in 2000 bytes.
    void deflatedTextRoundTrips_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("maxCompressed");
        const QByteArray words = QByteArray("{\"text\": \"some words\", \"x\": 12.0},\n").repeated(2000);
        const QByteArray picture = randomBytes(30000).toBase64(); // 40000 characters
        QTest::newRow("empty") << QByteArray() << 10;
        QTest::newRow("text only") << words << words.size() / 20;
        QTest::newRow("picture only") << picture << picture.size() + 100;
        // Three copies of the text share a bound of one fifth of a single copy, with both pictures
        // allowed at full size.
        QTest::newRow("pictures between text") << words + "\"" + picture + "\"" + words + picture + words
                                               << 2 * picture.size() + words.size() / 5;
        QTest::newRow("short base64 runs stay deflated") << QByteArray("QUJD ").repeated(20000) << 2000;
    }
    void deflatedTextRoundTrips() {
        QFETCH(QByteArray, data);
        QFETCH(int, maxCompressed);
        const ZipArchive archive = ZipArchive::fromBytes(
            ZipArchive::write({{QStringLiteral("map.json"), data, ZipMethod::DeflateText}}));
        QCOMPARE(archive.read(0), data);
        QVERIFY2(archive.entries().at(0).compressedSize <= maxCompressed,
                 qPrintable(QString::number(archive.entries().at(0).compressedSize)));
    }

    void emptyArchiveRoundTrips() {
        const QByteArray zip = ZipArchive::write({});
        QVERIFY(ZipArchive::fromBytes(zip).entries().isEmpty());
    }

    // A trailing slash marks an entry as a directory, so indexOfFile skips it and finds the file
    // of the same name at index 1.
    void directoriesAreNotFiles() {
        const QByteArray zip = ZipArchive::write({{QStringLiteral("map.json/"), {}, ZipMethod::Store},
                                                  {QStringLiteral("map.json"), "{}", ZipMethod::Store}});
        const ZipArchive archive = ZipArchive::fromBytes(zip);
        QVERIFY(archive.entries().at(0).isDirectory);
        QCOMPARE(archive.indexOfFile(QStringLiteral("map.json")), std::optional<qsizetype>(1));
    }

    // Two entries both named a are refused at write time with ZipError, before any archive is
    // returned.
    void duplicateNamesAreRefusedWhenWriting() {
        QVERIFY_THROWS_EXCEPTION(ZipError, ZipArchive::write({{QStringLiteral("a"), "1", ZipMethod::Store},
                                                              {QStringLiteral("a"), "2", ZipMethod::Store}}));
    }

    // Each row must fail in fromBytes with the same message: empty input, plain text, a bare local
    // header signature, and a valid archive cut in half or ten bytes before its end.
    void unreadableBytesAreRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good =
            ZipArchive::write({{QStringLiteral("a.txt"), randomBytes(2000), ZipMethod::Store}});
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("{\"id\": \"not a zip\"}");
        QTest::newRow("signature only") << QByteArray("PK\x03\x04", 4);
        QTest::newRow("cut before the directory") << good.left(good.size() / 2);
        QTest::newRow("cut inside the end record") << good.left(good.size() - 10);
    }
    void unreadableBytesAreRefused() {
        QFETCH(QByteArray, bytes);
        QCOMPARE(thrownMessage<ZipError>([&] { ZipArchive::fromBytes(bytes); }),
                 QStringLiteral("The file is not a ZIP archive or is damaged."));
    }

    void corruptedDataFailsTheCrcCheck_data() {
        QTest::addColumn<int>("method");
        QTest::newRow("stored") << int(ZipMethod::Store);
        QTest::newRow("deflated") << int(ZipMethod::Deflate);
    }
    void corruptedDataFailsTheCrcCheck() {
        QFETCH(int, method);
        // fromBytes still accepts the altered archive; the CRC mismatch is reported only when the
        // entry's data is read.
        QByteArray zip = ZipArchive::write(
            {{QStringLiteral("doc.pdf"), QByteArray("abcdefgh").repeated(64), ZipMethod(method)}});
        const qsizetype at = firstDataOffset(zip);
        // Flip a bit in the last data byte (a literal in a deflated stream, inside the data when stored).
        const qsizetype last = at + ZipArchive::fromBytes(zip).entries().at(0).compressedSize - 2;
        zip[last] = char(zip[last] ^ 0x01);
        const ZipArchive archive = ZipArchive::fromBytes(zip);
        const QString message = thrownMessage<ZipError>([&] { archive.read(0); });
        QVERIFY2(message.contains(QStringLiteral("\"doc.pdf\" is damaged")), qPrintable(message));
    }

    void limitsAreCheckedOnInflatedBytes() {
        // 4 MiB of zeros deflates small enough that the whole archive stays under 64 KiB, while
        // that entry inflates far past the 1 MiB limits used below.
        const QByteArray zeros(4 << 20, '\0');
        const QByteArray zip =
            ZipArchive::write({{QStringLiteral("bomb"), zeros, ZipMethod::Deflate},
                               {QStringLiteral("small"), QByteArray(600 << 10, 'x'), ZipMethod::Deflate}});
        QVERIFY(zip.size() < 64 << 10);

        // Declared size over the limit: refused before inflating.
        const ZipArchive strict = ZipArchive::fromBytes(zip, {.maxEntrySize = 1 << 20});
        QVERIFY_THROWS_EXCEPTION(ZipError, strict.read(0));
        // The 600 KiB entry is under maxEntrySize and still reads, since the limit applies to each
        // entry on its own.
        QCOMPARE(strict.read(1).size(), 600 << 10);

        // A header that understates the size: inflating stops at the limit all the same.
        QByteArray lying = zip;
        const auto patch32 = [&](qsizetype at, quint32 value) {
            for (int i = 0; i < 4; ++i)
                lying[at + i] = char((value >> (8 * i)) & 0xff);
        };
        // The first local header starts at byte 0, so offset 22 is its uncompressed size field.
        // Offset 24 of the central directory record holds the same field, and both are set to
        // 1000.
        patch32(22, 1000); // local header: uncompressed size
        const qsizetype central = lying.indexOf(QByteArray("PK\x01\x02", 4));
        patch32(central + 24, 1000); // central directory: uncompressed size
        const ZipArchive fooled = ZipArchive::fromBytes(lying, {.maxEntrySize = 1 << 20});
        // entries() reports the patched 1000, yet reading inflates past 1 MiB and throws.
        QCOMPARE(fooled.entries().at(0).size, 1000);
        QVERIFY_THROWS_EXCEPTION(ZipError, fooled.read(0));

        // The total over all reads from one archive.
        const ZipArchive total = ZipArchive::fromBytes(zip, {.maxTotalSize = 1 << 20});
        // 600 KiB fits the 1 MiB total, but a second read of the same entry would bring it to 1200
        // KiB and is refused, because the count is kept across reads of one archive object.
        QCOMPARE(total.read(1).size(), 600 << 10);
        QCOMPARE(thrownMessage<ZipError>([&] { total.read(1); }),
                 QStringLiteral("The archive unpacks to more than the allowed 1 MB."));
    }

    void archivesBeyondTheClassicLimitsStillWrite() {
        // More entries than the classic end record counts: written with ZIP64 records instead.
        QList<ZipWriteEntry> entries;
        // 70000 entries exceed 65535, the most that the classic end record's 16-bit entry count
        // can hold.
        for (int i = 0; i < 70000; ++i)
            entries.append({QStringLiteral("e%1").arg(i), QByteArray::number(i), ZipMethod::Store});
        const ZipArchive archive = ZipArchive::fromBytes(ZipArchive::write(entries));
        QCOMPARE(archive.entries().size(), 70000);
        QCOMPARE(archive.readFile(QStringLiteral("e69999")), std::optional(QByteArray("69999")));
    }

    void tooManyEntriesAreRefused() {
        const QByteArray zip = ZipArchive::write(
            {{QStringLiteral("a"), "1", ZipMethod::Store}, {QStringLiteral("b"), "2", ZipMethod::Store}});
        // maxEntries is checked while parsing, so two entries under a limit of one fail in
        // fromBytes itself.
        QVERIFY_THROWS_EXCEPTION(ZipError, ZipArchive::fromBytes(zip, {.maxEntries = 1}));
    }

    void realArchives() {
        const QByteArray empty = corpusFile(QStringLiteral("zip/yauzl_empty.zip"));
        if (empty.isEmpty())
            QSKIP("corpus not present");
        QVERIFY(ZipArchive::fromBytes(empty).entries().isEmpty());

        // A "../" name is only a name: listed and readable, never resolved against a folder.
        const ZipArchive dotdot =
            ZipArchive::fromBytes(corpusFile(QStringLiteral("zip/yauzl_path-traversal-dotdot.zip")));
        QVERIFY(dotdot.indexOfFile(QStringLiteral("../xt")).has_value());
        QVERIFY(dotdot.readFile(QStringLiteral("../xt")).has_value());

        const ZipArchive badCrc =
            ZipArchive::fromBytes(corpusFile(QStringLiteral("zip/yauzl_bad-crc32.zip")));
        // Every entry is read, and the test passes if any one of them throws ZipError.
        bool damaged = false;
        for (qsizetype i = 0; i < badCrc.entries().size(); ++i) {
            try {
                badCrc.read(i);
            } catch (const ZipError&) {
                damaged = true;
            }
        }
        QVERIFY(damaged);

        // The truncated and encrypted docx files are refused by fromBytes itself, which matches
        // the preview tests expecting no preview for them.
        QVERIFY_THROWS_EXCEPTION(
            ZipError, ZipArchive::fromBytes(corpusFile(QStringLiteral("docx/poi_truncated62886.docx"))));
        QVERIFY_THROWS_EXCEPTION(ZipError, ZipArchive::fromBytes(corpusFile(
                                               QStringLiteral("docx/poi_encrypted_password-is-pass.docx"))));
        const ZipArchive docx = ZipArchive::fromBytes(corpusFile(QStringLiteral("docx/pandoc_headers.docx")));
        // value() throws if the part is missing, which fails the test with an exception rather
        // than a comparison.
        QVERIFY(docx.readFile(QStringLiteral("word/document.xml")).value().contains("Heading"));
    }
};

QTEST_GUILESS_MAIN(TestZipArchive)
#include "tst_zip_archive.moc"
