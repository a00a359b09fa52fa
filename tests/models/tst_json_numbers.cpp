/*
 * Tests how json_number writes and parses reals, how parseExact keeps integer types, and that
 * doubles survive every path to text and back bit for bit. formatted returns formatReal's text for
 * one value. sampleReals gives fixed edge cases plus seeded random values, and mapOf puts each
 * value in a node's X position. The map is then written as compact and pretty JSON and read back,
 * and also saved and reloaded through StorageService in a temporary directory. compareBits checks
 * each position by its bit pattern, so 0.0 against -0.0 or a one-ulp drift fails.
 */
#include "models/exact_json.h"
#include "models/json_number.h"
#include "models/zarn_map.h"
#include "services/store/storage_service.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <bit>
#include <cmath>
#include <limits>

namespace {

// formatReal fills the stack buffer and returns the length used; the byte array copies just that
// many bytes.
QByteArray formatted(double value) {
    char text[json_number::kMaxRealLength];
    return QByteArray(text, json_number::formatReal(value, text));
}

// Random bit patterns (every exponent and subnormals), short decimals and the edges.
QList<double> sampleReals() {
    QList<double> values = {0.0,
                            -0.0,
                            5.0,
                            -5.0,
                            472.74908866546684,
                            0.1,
                            1e308,
                            -1e308,
                            std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::min(),
                            std::numeric_limits<double>::denorm_min(),
                            -std::numeric_limits<double>::denorm_min(),
                            2.2250738585072009e-308, // largest subnormal
                            9007199254740993.0,
                            1e21,
                            1e22,
                            123456789012345680000.0};
    // A fixed seed gives the same sample on each run, so a failure can be repeated.
    QRandomGenerator random(13);
    for (int i = 0; i < 3000; ++i) {
        // Raw 64-bit patterns reach every exponent, subnormals included. NaN and infinities are
        // dropped by the isfinite check.
        const double value = std::bit_cast<double>(random.generate64());
        if (std::isfinite(value))
            values.append(value);
        // This gives [0, 4000) shifted to [-2000, 2000), for values with short decimals. Each pass
        // adds one or two values, on top of the seventeen fixed ones.
        values.append(random.bounded(4000.0) - 2000.0);
    }
    return values;
}

// A map holding each value as a node position, so it goes through every writer and reader.
ZarnMap mapOf(const QList<double>& values) {
    // Ids n0, n1, … follow list order, so compareBits can pair read nodes with values by position.
    ZarnMapFields fields{.id = "m", .title = "Numbers", .rootNodeId = "n0"};
    for (qsizetype i = 0; i < values.size(); ++i)
        fields.nodes.append(
            ZarnNode({.id = QStringLiteral("n%1").arg(i), .positionX = values[i], .positionY = 0}));
    return ZarnMap(fields);
}

void compareBits(const ZarnMap& read, const QList<double>& values) {
    QCOMPARE(read.nodes().size(), values.size());
    for (qsizetype i = 0; i < values.size(); ++i) {
        const double got = read.nodes()[i].positionX();
        // Comparing bits instead of doubles makes -0.0 differ from 0.0.
        if (std::bit_cast<quint64>(got) != std::bit_cast<quint64>(values[i]))
            QFAIL(qPrintable(
                QStringLiteral("%1 read back as %2")
                    .arg(QString::fromLatin1(formatted(values[i])), QString::fromLatin1(formatted(got)))));
    }
}

} // namespace

class TstJsonNumbers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void layout_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("text");
        // Integral values keep ".0". Plain notation runs up to 1e20 written out in full; 1e21 and
        // above, and small values such as 1.5e-7, use an exponent.
        QTest::newRow("integral") << 5.0 << QByteArray("5.0");
        QTest::newRow("whole, fifteen digits") << -123456789012345.0 << QByteArray("-123456789012345.0");
        QTest::newRow("whole, sixteen digits") << 1234567890123456.0 << QByteArray("1234567890123456.0");
        QTest::newRow("negative zero") << -0.0 << QByteArray("-0.0");
        QTest::newRow("zero") << 0.0 << QByteArray("0.0");
        QTest::newRow("shortest") << 0.1 << QByteArray("0.1");
        QTest::newRow("seventeen digits") << 472.74908866546684 << QByteArray("472.74908866546684");
        QTest::newRow("small decimal") << 0.000125 << QByteArray("0.000125");
        QTest::newRow("small exponent") << 1.5e-7 << QByteArray("1.5e-7");
        QTest::newRow("large integral") << 1e20 << QByteArray("100000000000000000000.0");
        QTest::newRow("large exponent") << 1e21 << QByteArray("1e21");
        QTest::newRow("largest") << 1e308 << QByteArray("1e308");
        QTest::newRow("subnormal") << std::numeric_limits<double>::denorm_min() << QByteArray("5e-324");
        QTest::newRow("negative") << -1234.5678 << QByteArray("-1234.5678");
    }
    void layout() {
        QFETCH(double, value);
        QFETCH(QByteArray, text);
        QCOMPARE(formatted(value), text);
    }

    void parsingEdges_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        // Underflow gives a zero that keeps its sign and counts as success. Overflow fails. 2^64
        // is beyond 64-bit integers, so it is read as a real, and the long mantissa rounds to
        // exactly 0.1.
        QTest::newRow("underflow") << QByteArray("1e-400") << true << 0.0;
        QTest::newRow("negative underflow") << QByteArray("-0.00001e-400") << true << -0.0;
        QTest::newRow("overflow") << QByteArray("1e400") << false << 0.0;
        QTest::newRow("beyond 64 bits")
            << QByteArray("18446744073709551616") << true << 18446744073709551616.0;
        QTest::newRow("long mantissa")
            << QByteArray("0.1000000000000000055511151231257827021181583404541015625") << true << 0.1;
    }
    void parsingEdges() {
        QFETCH(QByteArray, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        json_number::Number number;
        QCOMPARE(json_number::parse(text.constData(), size_t(text.size()), number), ok);
        if (ok) {
            // Every successful row must parse as a real, not an integer, and match by bits.
            QVERIFY(!number.isInteger);
            QCOMPARE(std::bit_cast<quint64>(number.real), std::bit_cast<quint64>(value));
        }
    }

    void integersKeepTheirType() {
        rapidjson::Document document;
        // Integers come back as the type they fit, from int64 minimum to uint64 maximum. "5.0"
        // stays a double, and "-0" becomes integer 0, not negative zero.
        const QByteArray text = "[-9223372036854775808, 18446744073709551615, -1, 4294967295, 5.0, -0]";
        QVERIFY(
            !json::parseExact<rapidjson::kParseDefaultFlags>(document, text.constData(), size_t(text.size()))
                 .IsError());
        QCOMPARE(document[0].GetInt64(), std::numeric_limits<qint64>::min());
        QCOMPARE(document[1].GetUint64(), std::numeric_limits<quint64>::max());
        QCOMPARE(document[2].GetInt(), -1);
        QCOMPARE(document[3].GetUint(), 4294967295u);
        QVERIFY(document[4].IsDouble() && document[4].GetDouble() == 5.0);
        QVERIFY(document[5].IsInt() && document[5].GetInt() == 0);
    }

    void mapTextRoundTripsEveryReal() {
        const QList<double> values = sampleReals();
        // Both the compact and the pretty writer must round-trip every sample.
        for (const bool pretty : {false, true})
            compareBits(ZarnMap::fromJsonBytes(mapOf(values).toJsonBytes(pretty)), values);
    }

    void libraryFileRoundTripsEveryReal() {
        const QList<double> values = sampleReals();
        QTemporaryDir dir;
        StorageService storage(dir.path());
        // Waiting for the save makes sure the file is written before loadAllMaps reads it.
        storage.saveAllMaps({mapOf(values)}, {}).waitForFinished();
        const LibraryLoadResult loaded = storage.loadAllMaps().result();
        QCOMPARE(loaded.maps.size(), 1);
        compareBits(loaded.maps.first(), values);
    }
};

QTEST_GUILESS_MAIN(TstJsonNumbers)
#include "tst_json_numbers.moc"
