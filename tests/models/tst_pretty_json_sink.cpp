/*
 * Checks that json::PrettyJsonSink writes exactly the same bytes as RapidJsonSink driving a
 * rapidjson PrettyWriter set up by configurePretty. Each data row is one Writes callback, and each
 * callback runs once through each writer. The rows cover a built map whose strings mix quotes,
 * backslashes, control characters, non-ASCII text and a surrogate pair. They also cover nested
 * empty containers and a run of scalars 40 arrays deep.
 */
#include "models/pretty_json_sink.h"
#include "models/rapid_json_sink.h"
#include "support/map_builder.h"

#include <QtTest>
#include <limits>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

namespace {

using Writes = std::function<void(JsonSink&)>;

// Produces the reference bytes. configurePretty is applied to the writer before any value is
// written, so both outputs are built with the same layout settings.
QByteArray throughRapidJson(const Writes& write) {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    configurePretty(writer);
    RapidJsonSink sink(writer);
    write(sink);
    return QByteArray(buffer.GetString(), qsizetype(buffer.GetSize()));
}

// The sink and stream sit in an inner scope, so both are destroyed before bytes is returned, and
// anything they write on destruction is included.
QByteArray throughPrettySink(const Writes& write) {
    QByteArray bytes;
    {
        json::ByteArrayJsonStream out(bytes);
        json::PrettyJsonSink<json::ByteArrayJsonStream> sink(out);
        write(sink);
    }
    return bytes;
}

} // namespace

// The library file must keep the exact bytes the general writer produced.
class TstPrettyJsonSink : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writesWhatTheGeneralWriterWrites_data() {
        QTest::addColumn<Writes>("write");
        // The title, root text and reference label hold characters that JSON must escape or may
        // escape, and the root also carries the reals -0.5 and 1e21, so number formatting is
        // compared as well.
        const ZarnMap map =
            MapBuilder(QStringLiteral("m"), QStringLiteral("Quote \" back\\slash \x01 tab\t é 😀"))
                .root(QStringLiteral("r"), QStringLiteral("line\nbreak\r\f\b\x1f"), -0.5, 1e21)
                .child(QStringLiteral("a"), QStringLiteral("r"), QString(), 3, 4)
                .reference(QStringLiteral("e"), QStringLiteral("a"), QStringLiteral("r"),
                           QStringLiteral("</>"))
                .tags({QStringLiteral("t")})
                .build();
        QTest::newRow("a map") << Writes([map](JsonSink& s) { map.toJson(s); });
        QTest::newRow("empty containers") << Writes([](JsonSink& s) {
            s.startArray();
            s.startObject();
            s.endObject();
            s.startArray();
            s.endArray();
            s.startObject();
            s.key("k");
            s.startArray();
            s.endArray();
            s.endObject();
            s.endArray();
        });
        QTest::newRow("scalars and deep nesting") << Writes([](JsonSink& s) {
            // Forty nested arrays check that indentation stays identical at depth.
            for (int i = 0; i < 40; ++i)
                s.startArray();
            s.integer(std::numeric_limits<qint64>::min());
            s.integer(0);
            s.real(5);
            s.real(std::numeric_limits<double>::infinity());
            s.boolean(true);
            s.boolean(false);
            s.null();
            // The explicit length of 10 keeps the embedded NUL byte, which a C-string constructor
            // would cut off at "nul".
            s.stringUtf8(QByteArray("nul\0inside", 10));
            for (int i = 0; i < 40; ++i)
                s.endArray();
        });
    }
    void writesWhatTheGeneralWriterWrites() {
        QFETCH(Writes, write);
        QCOMPARE(throughPrettySink(write), throughRapidJson(write));
    }
};

QTEST_GUILESS_MAIN(TstPrettyJsonSink)
#include "tst_pretty_json_sink.moc"
