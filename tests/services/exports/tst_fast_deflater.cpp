/*
 * Checks that FastDeflater's raw deflate output inflates back to its input and carries zlib's
 * Adler-32. When the installed zlib is the release named by followedZlibVersion, it also checks
 * that the output is byte for byte what zlib writes at levels 1 to 3. Each input goes through
 * twice: once whole and once in pieces of a fixed size. fastDeflate collects the deflater's output
 * through a callback, and zlibDeflate runs the reference with the same pieces. The inputs come
 * from nextRandom with fixed seeds: PNG-like rows, noise, crafted match distances, word text, and
 * the real files of the corpus.
 */
#include "services/exports/fast_deflater.h"
#include "support/zlib_reference.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <cmath>
#include <zlib.h>

namespace {

// A linear congruential step on the caller's seed. The low 8 bits are dropped, so each result lies
// in 0 to 16777215, and one seed always gives the same sequence.
quint32 nextRandom(quint32& seed) {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
}

QByteArray zlibDeflate(const QByteArray& input, int level, qsizetype piece) {
    const std::vector<unsigned char> out =
        zlib_reference::deflateRaw(reinterpret_cast<const unsigned char*>(input.constData()),
                                   size_t(input.size()), level, size_t(piece));
    return QByteArray(reinterpret_cast<const char*>(out.data()), qsizetype(out.size()));
}

// Feeds the input in chunks of piece bytes and marks only the chunk that reaches the end as last,
// so the deflater sees the same split as zlibDeflate. The output builds up in out through the
// callback's context pointer, and the checksum is read only after the last call.
QByteArray fastDeflate(const QByteArray& input, int level, qsizetype piece, quint32* adler = nullptr) {
    QByteArray out;
    FastDeflater deflater(
        level,
        [](void* context, const unsigned char* data, size_t size) {
            static_cast<QByteArray*>(context)->append(reinterpret_cast<const char*>(data), qsizetype(size));
        },
        &out);
    qsizetype offset = 0;
    for (;;) {
        // Example: 10 bytes in pieces of 4 give calls of 4, 4 and 2, with last set only on the
        // third. Empty input still makes one call of size 0 with last set.
        const qsizetype n = std::min(piece, input.size() - offset);
        const bool last = offset + n == input.size();
        deflater.compress(reinterpret_cast<const unsigned char*>(input.constData() + offset), size_t(n),
                          last);
        offset += n;
        if (last)
            break;
    }
    if (adler)
        *adler = deflater.adler();
    return out;
}

// Rows as the PNG writer hands them over: SUB-filtered, mostly zeros, with edges and text here and
// there; long enough for the window to slide many times.
QByteArray sheetRows() {
    // 1500 RGB pixels of 3 bytes each, plus the filter-type byte that opens every PNG row; 240
    // rows make 1080240 bytes.
    constexpr int rowBytes = 3 * 1500 + 1;
    QByteArray rows(rowBytes * 240, '\0');
    quint32 seed = 11;
    for (int y = 0; y < 240; ++y) {
        char* row = rows.data() + qsizetype(y) * rowBytes;
        // Filter type 1, SUB, as PNG numbers its filters.
        row[0] = 1;
        row[1 + 3 * (200 + y % 7)] = char(0x90); // a line
        if (y % 40 < 18)                         // a text line: short noisy runs
            for (int x = 600; x < 1100; x += 1 + int(nextRandom(seed) % 5))
                row[1 + 3 * x + int(nextRandom(seed) % 3)] = char(nextRandom(seed));
    }
    return rows;
}

QByteArray noise(int size) {
    QByteArray bytes(size, '\0');
    quint32 seed = 5;
    for (char& c : bytes)
        c = char(nextRandom(seed));
    return bytes;
}

// Copies from near and far among random bytes, near ones far more often: matches of every length
// and distance code, short ones with their positions hashed and long ones without.
QByteArray skewedDistances() {
    QByteArray bytes = noise(40000);
    quint32 seed = 3;
    const double ratio = (1 + std::sqrt(5.0)) / 2;
    while (bytes.size() < 400000) {
        int code = 0; // the distance code
        // Each step goes on with a chance of about 1/ratio, so code k is drawn with a probability
        // of about 0.618^k × 0.382 until the cap of 29 is reached.
        while (code < 29 && double(nextRandom(seed) % 100000) < 100000 / ratio)
            ++code;
        // Distance codes as deflate defines them: codes 0 to 3 are the distances 1 to 4 with no
        // extra bits, and from code 4 on, two codes share each extra-bit count. Example: code 10
        // gives extra 4 and base (2 << 4) + 1 = 33, so distances 33 to 48. Code 29 reaches 24577 +
        // 8191 = 32768, which the 40000 leading random bytes always cover.
        const int extra = code < 4 ? 0 : code / 2 - 1;
        const qsizetype base = code < 4 ? code + 1 : (qsizetype(2 + (code & 1)) << extra) + 1;
        const qsizetype distance = base + qsizetype(nextRandom(seed) % (1u << extra));
        // Copy lengths run from 4 to 12.
        const int length = 4 + int(nextRandom(seed) % 9);
        for (int i = 0; i < length; ++i)
            bytes.append(bytes.at(bytes.size() - distance));
        // About one copy in eight is followed by a random literal, which breaks up runs of copies.
        if (nextRandom(seed) % 8 == 0)
            bytes.append(char(nextRandom(seed)));
    }
    return bytes;
}

QByteArray words() {
    static const char* const list[] = {"argument ", "example ", "evidence ", "question ",
                                       "summary. ", "slide ",   "figure\n",  "timing, "};
    QByteArray text;
    quint32 seed = 9;
    while (text.size() < 300000) {
        text += list[nextRandom(seed) % 8];
        if (nextRandom(seed) % 13 == 0)
            text += QByteArray::number(nextRandom(seed));
    }
    return text;
}

// Real files of mixed kinds one after the other: compressed pictures, PDF, Word.
QByteArray corpusFiles() {
    QByteArray all;
    // Folders are read in this order and files in name order, so the input is the same on every
    // run. A file that will not open is skipped, and a missing folder adds nothing.
    for (const char* folder : {"images", "pdf", "docx"}) {
        const QDir dir(QStringLiteral(ZARNMAP_CORPUS_DIR "/") + QLatin1String(folder));
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                all += file.readAll();
        }
    }
    return all;
}

// Returns the index of the first unequal byte, or the shorter length when one array is a prefix of
// the other. It serves only the failure message.
qsizetype firstDifference(const QByteArray& a, const QByteArray& b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        if (a.at(i) != b.at(i))
            return i;
    return n;
}

} // namespace

class TstFastDeflater : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writesZlibsBytesAndChecksum_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("piece"); // besides the whole input at once
        QTest::newRow("empty") << QByteArray() << 1;
        QTest::newRow("two bytes") << QByteArray("ab") << 1;
        // In pieces of 65536, the 200000 zero bytes arrive as three full pieces and one of 3392.
        QTest::newRow("one run") << QByteArray(200000, '\0') << 65536;
        // 4501 is exactly one sheet row per compress call.
        QTest::newRow("sheet rows") << sheetRows() << 4501;
        QTest::newRow("noise (stored blocks)") << noise(150000) << 997;
        QTest::newRow("skewed distances") << skewedDistances() << 997;
        QTest::newRow("words") << words() << 8192;
        QTest::newRow("real files") << corpusFiles() << 997;
    }
    void writesZlibsBytesAndChecksum() {
        QFETCH(QByteArray, input);
        QFETCH(int, piece);
        for (int level = 1; level <= 3; ++level) {
            // Taking the max with 1 gives the empty input a piece size of 1 rather than 0 for its
            // whole-input pass.
            for (const qsizetype size : {std::max<qsizetype>(input.size(), 1), qsizetype(piece)}) {
                quint32 adler = 0;
                const QByteArray actual = fastDeflate(input, level, size, &adler);
                // Whatever zlib is installed, the stream must give the input back whole.
                const auto back = zlib_reference::inflateRaw(
                    reinterpret_cast<const unsigned char*>(actual.constData()), size_t(actual.size()));
                QVERIFY(back);
                QCOMPARE(QByteArray(reinterpret_cast<const char*>(back->data()), qsizetype(back->size())),
                         input);
                // Adler-32 of the whole input as computed by zlib, started at 1 as the checksum
                // defines.
                QCOMPARE(adler, quint32(adler32_z(1, reinterpret_cast<const Bytef*>(input.constData()),
                                                  size_t(input.size()))));
                // The very bytes are those of the zlib release the deflater follows.
                if (qstrcmp(zlibVersion(), FastDeflater::followedZlibVersion) != 0)
                    continue;
                // Same level and same piece size, so the reference is fed the same split as the
                // deflater.
                const QByteArray expected = zlibDeflate(input, level, size);
                QVERIFY2(actual == expected,
                         qPrintable(QStringLiteral("level %1, pieces of %2: %3 bytes instead of %4, first "
                                                   "difference at %5")
                                        .arg(level)
                                        .arg(size)
                                        .arg(actual.size())
                                        .arg(expected.size())
                                        .arg(firstDifference(actual, expected))));
            }
        }
    }
};

QTEST_MAIN(TstFastDeflater)
#include "tst_fast_deflater.moc"
