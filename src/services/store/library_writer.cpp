#include "services/store/library_writer.h"

#include "models/rapid_json_sink.h"

#include <QStringEncoder>
#include <cstring>

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using FileWriter = rapidjson::PrettyWriter<JsonFileStream>;

// Keys, ids and most texts, and the megabytes of base64 of pictures and documents, need no
// escaping; the writer's character-by-character path would dominate the save, so such strings are
// checked 16 bytes at a time and copied in bulk.
bool needsEscaping(const char* text, qsizetype size) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i lastControl = _mm_set1_epi8(0x1F);
    for (; i + 16 <= size; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(block, lastControl), lastControl);
        const __m128i special = _mm_or_si128(_mm_cmpeq_epi8(block, quote), _mm_cmpeq_epi8(block, backslash));
        if (_mm_movemask_epi8(_mm_or_si128(control, special)) != 0)
            return true;
    }
#endif
    for (; i < size; ++i)
        if (bytes[i] < 0x20 || bytes[i] == '"' || bytes[i] == '\\')
            return true;
    return false;
}

class LibrarySink final : public JsonSink {
public:
    LibrarySink(FileWriter& writer, JsonFileStream& out) : m_writer(writer), m_out(out), m_plain(writer) {}
    void startObject() override { m_plain.startObject(); }
    void endObject() override { m_plain.endObject(); }
    void startArray() override { m_plain.startArray(); }
    void endArray() override { m_plain.endArray(); }
    void key(const char* name) override { writeUnescaped(name, qsizetype(std::strlen(name))); }
    void string(const QString& value) override {
        // Into one reused buffer: a save converts hundreds of thousands of short texts.
        m_utf8.resize(value.size() * 3);
        const char* end = m_encoder.appendToBuffer(m_utf8.data(), value);
        m_utf8.truncate(end - m_utf8.constData());
        stringUtf8(m_utf8);
    }
    void stringUtf8(const QByteArray& utf8) override {
        if (needsEscaping(utf8.constData(), utf8.size()))
            m_plain.stringUtf8(utf8);
        else
            writeUnescaped(utf8.constData(), utf8.size());
    }
    void integer(qint64 value) override { m_plain.integer(value); }
    void real(double value) override { m_plain.real(value); }
    void boolean(bool value) override { m_plain.boolean(value); }
    void null() override { m_plain.null(); }

private:
    // The writer places the separator or indentation and the opening quote; the text, which
    // needs no escaping, goes straight out.
    void writeUnescaped(const char* text, qsizetype size) {
        m_writer.RawValue("\"", 1, rapidjson::kStringType);
        m_out.write(text, size);
        m_out.Put('"');
    }

    FileWriter& m_writer;
    JsonFileStream& m_out;
    RapidJsonSink<FileWriter> m_plain;
    QStringEncoder m_encoder{QStringEncoder::Utf8};
    QByteArray m_utf8;
};

} // namespace

bool LibraryWriter::isWritableRawElement(const QByteArray& element) {
    if (element.contains('\0'))
        return false;
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(element.constData(), size_t(element.size()));
    return !document.HasParseError() && document.IsObject();
}

void LibraryWriter::write(JsonFileStream& out, const QList<ZarnMap>& maps,
                          const QList<QByteArray>& unreadableMaps) {
    FileWriter writer(out);
    configurePretty(writer);
    LibrarySink sink(writer, out);
    writer.StartArray();
    for (const ZarnMap& map : maps)
        map.toJson(sink);
    for (const QByteArray& element : unreadableMaps)
        if (isWritableRawElement(element))
            writer.RawValue(element.constData(), size_t(element.size()), rapidjson::kObjectType);
    writer.EndArray();
    out.Flush();
}
