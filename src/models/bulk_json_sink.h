#pragma once

#include "models/json_escape.h"
#include "models/json_io.h"
#include "models/rapid_json_sink.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace json {

// True when the UTF-8 text holds a character JSON must escape. Keys, ids, most texts and the
// megabytes of base64 of pictures and documents need none; checked 16 bytes at a time.
inline bool needsEscaping(const char* text, qsizetype size) {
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

// A sink over a RapidJSON writer whose stream takes bulk bytes (`write`, `claim`): the writer
// places separators and writes numbers; strings are escaped straight into the stream, or copied
// whole where they need no escaping.
template <class Writer, class Stream> class BulkJsonSink final : public JsonSink {
public:
    BulkJsonSink(Writer& writer, Stream& out) : m_writer(writer), m_out(out), m_plain(writer) {}
    void startObject() override { m_plain.startObject(); }
    void endObject() override { m_plain.endObject(); }
    void startArray() override { m_plain.startArray(); }
    void endArray() override { m_plain.endArray(); }
    void key(const char* name) override { writeUnescaped(name, qsizetype(std::strlen(name))); }
    void plainKey(const char* name, qsizetype size) override { writeUnescaped(name, size); }
    // Escaped from UTF-16 straight into the stream; the writer only places the separator.
    void string(const QString& value) override {
        m_writer.RawValue("\"", 1, rapidjson::kStringType);
        writeEscapedInParts(m_out, QStringView(value));
        m_out.Put('"');
    }
    // Not through the writer's own escaping: its vector scan leaves 0x1A-0x1F raw, which no JSON
    // reader accepts.
    void stringUtf8(const QByteArray& utf8) override {
        m_writer.RawValue("\"", 1, rapidjson::kStringType);
        if (needsEscaping(utf8.constData(), utf8.size()))
            writeEscapedInParts(m_out, utf8.constData(), utf8.size());
        else
            m_out.write(utf8.constData(), utf8.size());
        m_out.Put('"');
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

    Writer& m_writer;
    Stream& m_out;
    RapidJsonSink<Writer> m_plain;
};

// A RapidJSON output stream writing straight into a byte array that grows geometrically, so a
// document is written once, in place, and handed over without a copy.
class ByteArrayJsonStream {
public:
    using Ch = char;

    explicit ByteArrayJsonStream(QByteArray& out) : m_out(out) { grow(4096); }
    ~ByteArrayJsonStream() { m_out.truncate(m_used); }
    ByteArrayJsonStream(const ByteArrayJsonStream&) = delete;
    ByteArrayJsonStream& operator=(const ByteArrayJsonStream&) = delete;

    void Put(char c) {
        if (m_used == m_out.size())
            grow(1);
        m_data[m_used++] = c;
    }
    void reserve(size_t count) {
        if (size_t(m_out.size() - m_used) < count)
            grow(qsizetype(count));
    }
    void putUnsafe(char c) { m_data[m_used++] = c; }
    char* claim(qsizetype count) {
        reserve(size_t(count));
        return m_data + m_used;
    }
    void commit(const char* end) { m_used = end - m_data; }
    void write(const char* data, qsizetype size) {
        reserve(size_t(size));
        std::memcpy(m_data + m_used, data, size_t(size));
        m_used += size;
    }
    void fill(char c, size_t count) {
        reserve(count);
        std::memset(m_data + m_used, c, count);
        m_used += qsizetype(count);
    }
    void Flush() {}

    // Required by the stream concept; never called by writers.
    char Peek() const { return 0; }
    char Take() { return 0; }
    size_t Tell() const { return 0; }
    char* PutBegin() { return nullptr; }
    size_t PutEnd(char*) { return 0; }

private:
    void grow(qsizetype count) {
        m_out.resize(qMax(m_used + count, m_out.size() * 2));
        m_data = m_out.data();
    }

    QByteArray& m_out;
    char* m_data = nullptr;
    qsizetype m_used = 0;
};

inline void PutReserve(ByteArrayJsonStream& stream, size_t count) {
    stream.reserve(count);
}
inline void PutUnsafe(ByteArrayJsonStream& stream, char c) {
    stream.putUnsafe(c);
}
inline void PutN(ByteArrayJsonStream& stream, char c, size_t count) {
    stream.fill(c, count);
}

} // namespace json
