/*
 * Writes a library as one pretty-printed JSON array. Each map serializes itself through
 * LibrarySink, which passes every event to a RapidJsonSink on the same writer, except strings of
 * 256 bytes or more that need no escaping: those go to the file stream directly. Maps kept as raw
 * text because they could not be read follow the readable ones, and each is written verbatim only
 * if it parses as a JSON object.
 */
#include "services/library_writer.h"

#include "models/rapid_json_sink.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>

namespace {

using FileWriter = rapidjson::PrettyWriter<JsonFileStream>;

// Pictures and documents are megabytes of base64 that never need escaping; the writer's
// character-by-character path would dominate the save, so such strings are copied in bulk.
bool needsEscaping(const QByteArray& utf8) {
    // Every byte is scanned and the hits are ORed together, with no early return; bytes of 0x80
    // and above are never flagged.
    unsigned char found = 0;
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        found |= static_cast<unsigned char>((u < 0x20) | (u == '"') | (u == '\\'));
    }
    return found != 0;
}

class LibrarySink final : public JsonSink {
public:
    LibrarySink(FileWriter& writer, JsonFileStream& out) : m_writer(writer), m_out(out), m_plain(writer) {}
    void startObject() override { m_plain.startObject(); }
    void endObject() override { m_plain.endObject(); }
    void startArray() override { m_plain.startArray(); }
    void endArray() override { m_plain.endArray(); }
    void key(const char* name) override { m_plain.key(name); }
    void string(const QString& value) override { stringUtf8(value.toUtf8()); }
    void stringUtf8(const QByteArray& utf8) override {
        constexpr qsizetype kBulkFrom = 256;
        // A 300-byte base64 string, for example, takes the bulk path; a 100-byte string, or one
        // holding a quote, does not.
        if (utf8.size() < kBulkFrom || needsEscaping(utf8)) {
            m_plain.stringUtf8(utf8);
            return;
        }
        // The writer places the separator and the opening quote; the rest goes straight out.
        m_writer.RawValue("\"", 1, rapidjson::kStringType);
        m_out.write(utf8.constData(), utf8.size());
        m_out.Put('"');
    }
    void integer(qint64 value) override { m_plain.integer(value); }
    void real(double value) override { m_plain.real(value); }
    void boolean(bool value) override { m_plain.boolean(value); }
    void null() override { m_plain.null(); }

private:
    FileWriter& m_writer;
    JsonFileStream& m_out;
    RapidJsonSink<FileWriter> m_plain;
};

} // namespace

bool LibraryWriter::isWritableRawElement(const QByteArray& element) {
    if (element.contains('\0'))
        return false;
    rapidjson::Document document;
    // The iterative flag parses without recursion, so deeply nested text cannot exhaust the call
    // stack; anything other than a single object is refused.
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
