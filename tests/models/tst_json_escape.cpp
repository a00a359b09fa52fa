#include "models/json_escape.h"
#include "models/pretty_json_sink.h"

#include <QStringEncoder>
#include <QtTest>
#include <rapidjson/document.h>

namespace {

// JSON's escaping of UTF-8 bytes, without the quotes, as the files have always had it.
QByteArray escapedReference(const QByteArray& utf8) {
    QByteArray out;
    for (const char c : utf8) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (uchar(c) < 0x20)
                out += QByteArrayLiteral("\\u00") +
                       QByteArray::number(uchar(c), 16).rightJustified(2, '0').toUpper();
            else
                out += c;
        }
    }
    return out;
}

// Each text on its own: a lone surrogate is U+FFFD.
QByteArray statelessUtf8(const QString& text) {
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

using Escape = char* (*)(char*, QStringView);

QByteArray escapedBy(Escape escape, const QString& text) {
    QByteArray out(text.size() * json::kMaxEscapedBytesPerUnit, Qt::Uninitialized);
    out.truncate(escape(out.data(), text) - out.data());
    return out;
}

QString units(std::initializer_list<char16_t> list) {
    QString text;
    for (char16_t unit : list)
        text.append(QChar(unit));
    return text;
}

} // namespace

// Texts are escaped eight units at a time where they are plain ASCII; whatever breaks a run must
// come out as the general way writes it, wherever it falls in the vector.
class TstJsonEscape : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void textsAreEscapedAsTheGeneralWriterDoes_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("escapes") << QStringLiteral("\" \\ / \b\f\n\r\t \x01\x1f\x7f end");
        QTest::newRow("accents and symbols") << QStringLiteral("énergie — ∑ 東京 ");
        QTest::newRow("pairs") << QStringLiteral("a😀b😀😀c");
        QTest::newRow("lone high at end") << units({'a', 0xD83D});
        QTest::newRow("lone low first") << units({0xDE00, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'});
        QTest::newRow("reversed pair") << units({0xDE00, 0xD83D, 'x'});
        QTest::newRow("high, high, low") << units({0xD83D, 0xD83D, 0xDE00});
        QTest::newRow("nul and noncharacters") << units({0, 'a', 0xFFFE, 0xFFFF, 0x80, 0x7FF, 0x800});
        const QString run = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
        // A character of each kind at every position of the first vectors and of the tail.
        const QList<QPair<const char*, QString>> breakers = {
            {"quote", QStringLiteral("\"")},      {"backslash", QStringLiteral("\\")},
            {"control", units({0x1F})},           {"delete, kept", units({0x7F})},
            {"first above ASCII", units({0x80})}, {"three bytes", QStringLiteral("€")},
            {"pair", QStringLiteral("😀")},        {"lone low", units({0xDC00})},
            {"lone high", units({0xD800})},
        };
        for (const auto& [name, breaker] : breakers)
            for (int at = 0; at <= 18; ++at)
                QTest::addRow("%s at %d", name, at) << run.first(at) + breaker + run.sliced(at);
        QTest::newRow("long ASCII run") << run.repeated(50);
        QTest::newRow("pair across a vector edge") << run.first(7) + QStringLiteral("😀") + run;
    }
    void textsAreEscapedAsTheGeneralWriterDoes() {
        QFETCH(QString, text);
        const QByteArray expected = escapedReference(statelessUtf8(text));
        QCOMPARE(escapedBy(json::writeEscaped, text), expected);
        QCOMPARE(escapedBy(json::writeEscapedPortable, text), expected);

        const QByteArray utf8 = statelessUtf8(text);
        QByteArray out(utf8.size() * json::kMaxEscapedBytesPerUnit, Qt::Uninitialized);
        out.truncate(json::writeEscapedUtf8(out.data(), utf8.constData(), utf8.size()) - out.data());
        QCOMPARE(out, expected);
    }

    // A text ending in half a pair must not lend it to the next one.
    void textsDoNotShareHalfPairs() {
        QByteArray bytes;
        {
            json::ByteArrayJsonStream out(bytes);
            json::PrettyJsonSink<json::ByteArrayJsonStream> sink(out);
            sink.startArray();
            sink.string(units({'a', 0xD83D}));
            sink.string(units({0xDE00, 'b'}));
            sink.endArray();
        }
        QCOMPARE(bytes, QByteArray("[\n  \"a\xEF\xBF\xBD\",\n  \"\xEF\xBF\xBD"
                                   "b\"\n]"));
    }

    // Long texts are escaped part by part; a pair on the border between parts stays whole.
    void longTextsKeepTheirPairs() {
        const QString text = QString(json::kEscapedPart - 1, QLatin1Char('x')) + QStringLiteral("😀\"") +
                             QString(json::kEscapedPart, QChar(0xE9));
        QByteArray bytes;
        {
            json::ByteArrayJsonStream out(bytes);
            json::PrettyJsonSink<json::ByteArrayJsonStream> sink(out);
            sink.string(text);
        }
        QCOMPARE(bytes, '"' + escapedReference(text.toUtf8()) + '"');
    }

    // The compact form too; RapidJSON's own vector scan would leave 0x1A-0x1F raw.
    void compactTextsReadBack() {
        QString text = QStringLiteral("0123456789abcdef");
        for (char16_t c = 0; c < 0x20; ++c)
            text += QChar(c) + QStringLiteral("0123456789abcdef");
        const QByteArray bytes = json::writeToBytes(
            [&](JsonSink& sink) {
                sink.startArray();
                sink.string(text);
                sink.stringUtf8(text.toUtf8());
                sink.endArray();
            },
            false);
        rapidjson::Document document;
        document.Parse(bytes.constData(), size_t(bytes.size()));
        QVERIFY(!document.HasParseError());
        QCOMPARE(json::toQString(document[0]), text);
        QCOMPARE(json::toQString(document[1]), text);
    }
};

QTEST_GUILESS_MAIN(TstJsonEscape)
#include "tst_json_escape.moc"
