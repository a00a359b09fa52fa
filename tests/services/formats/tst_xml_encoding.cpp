/*
 * Checks three pieces of XML decoding used for Word parts. The first is strict UTF-8 validation
 * through QByteArrayView::isValidUtf8. The second is xml_encoding::declaredEncoding, which reads
 * the encoding named in a leading XML declaration. The third is xml_encoding::decodeLenient, which
 * turns bytes into text by byte pattern, by declaration or as UTF-8. Each slot pair is
 * data-driven, with one row per accepted or rejected form.
 */
#include "services/formats/xml_encoding.h"

#include <QTest>

class TstXmlEncoding : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Word parts must be well-formed UTF-8; Qt's check is what decides.
    void strictUtf8_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("ASCII with NUL") << QByteArray("a\0b", 3) << true;
        QTest::newRow("two, three and four bytes")
            << QByteArray("\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80") << true;
        QTest::newRow("highest code point") << QByteArray("\xF4\x8F\xBF\xBF") << true;
        // Overlong forms, UTF-16 surrogates, values past U+10FFFF, cut-off sequences, stray
        // continuation bytes and five-byte leads are rejected, while the noncharacter U+FFFE and a
        // NUL byte are accepted.
        QTest::newRow("overlong") << QByteArray("\xC0\x80") << false;
        QTest::newRow("overlong three bytes") << QByteArray("\xE0\x80\xAF") << false;
        QTest::newRow("overlong four bytes") << QByteArray("\xF0\x8F\xBF\xBF") << false;
        QTest::newRow("U+FFFE, a noncharacter but UTF-8") << QByteArray("\xEF\xBF\xBE") << true;
        QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false;
        QTest::newRow("past U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
        QTest::newRow("truncated") << QByteArray("ok\xE2\x82") << false;
        QTest::newRow("truncated four bytes") << QByteArray("\xF0\x9F\x98") << false;
        QTest::newRow("lone continuation") << QByteArray("\x80") << false;
        QTest::newRow("five-byte lead") << QByteArray("\xF8\x88\x80\x80\x80") << false;
        QTest::newRow("Latin-1") << QByteArray("caf\xE9") << false;
    }
    void strictUtf8() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QCOMPARE(QByteArrayView(bytes).isValidUtf8(), valid);
    }

    // An encoding is returned only from a declaration that starts at byte 0 and closes with ?>.
    // Either quote style and spaces around = are allowed. An empty QByteArray means none was found
    // or the value held a character such as a space.
    void declaredEncoding_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("encoding");
        QTest::newRow("double quotes")
            << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>") << QByteArray("ISO-8859-1");
        QTest::newRow("single quotes, spaces")
            << QByteArray("<?xml version='1.0' encoding = 'cp1252' ?>") << QByteArray("cp1252");
        QTest::newRow("none declared")
            << QByteArray("<?xml version='1.0'?><a encoding='x'/>") << QByteArray();
        // A single leading space is enough for no encoding to be reported.
        QTest::newRow("not at the start")
            << QByteArray(" <?xml version='1.0' encoding='cp1252'?>") << QByteArray();
        QTest::newRow("unterminated declaration") << QByteArray("<?xml encoding='cp1252'") << QByteArray();
        QTest::newRow("odd characters") << QByteArray("<?xml version='1.0' encoding='a b'?>") << QByteArray();
    }
    void declaredEncoding() {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, encoding);
        QCOMPARE(xml_encoding::declaredEncoding(bytes), encoding);
    }

    void lenientDecoding_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // With no byte-order mark, the zero bytes before "<?" are enough for the text to be read
        // as big-endian UTF-16.
        QTest::newRow("UTF-16 big-endian without mark")
            << QByteArray("\0<\0?\0x\0m\0l\0 \0\xE9", 14) << QString("<?xml é");
        // The UTF-8 mark is decoded to U+FEFF and left at the start instead of being stripped.
        QTest::newRow("UTF-8 mark kept for the caller")
            << QByteArray("\xEF\xBB\xBF<a/>") << QString("\uFEFF<a/>");
        // A declared UTF-16 that the 8-bit bytes cannot be is ignored and the text is read as
        // UTF-8, so C3 A9 becomes é.
        QTest::newRow("declared UTF-16 but written in ASCII")
            << QByteArray("<?xml version='1.0' encoding='UTF-16'?><a>\xC3\xA9</a>")
            << QString("<?xml version='1.0' encoding='UTF-16'?><a>é</a>");
        // A declared single-byte encoding is applied to the bytes that follow the declaration.
        QTest::newRow("declared KOI8-R") << QByteArray("<?xml version='1.0' encoding='KOI8-R'?>\xF0\xD2")
                                         << QString("<?xml version='1.0' encoding='KOI8-R'?>Пр");
    }
    void lenientDecoding() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(xml_encoding::decodeLenient(bytes), text);
    }
};

QTEST_GUILESS_MAIN(TstXmlEncoding)
#include "tst_xml_encoding.moc"
