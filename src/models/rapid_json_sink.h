/*
 * Forwards every JsonSink call to a RapidJSON writer held by reference, so one serializer can
 * drive a compact or pretty writer over any stream; the writer must outlive the sink. Reals are
 * laid out by json_number::formatReal and passed on as raw number text, and configurePretty gives
 * a PrettyWriter two-space indentation.
 */
#pragma once

#include "models/json_io.h"
#include "models/json_number.h"

#include <cmath>
#include <rapidjson/prettywriter.h>
#include <rapidjson/writer.h>

// Adapts any RapidJSON writer (Writer or PrettyWriter over any output stream) to JsonSink.
template <class Writer> class RapidJsonSink final : public JsonSink {
public:
    explicit RapidJsonSink(Writer& writer) : m_writer(writer) {}
    void startObject() override { m_writer.StartObject(); }
    void endObject() override { m_writer.EndObject(); }
    void startArray() override { m_writer.StartArray(); }
    void endArray() override { m_writer.EndArray(); }
    void key(const char* name) override { m_writer.Key(name); }
    void string(const QString& value) override { stringUtf8(value.toUtf8()); }
    void stringUtf8(const QByteArray& utf8) override {
        m_writer.String(utf8.constData(), static_cast<rapidjson::SizeType>(utf8.size()));
    }
    void integer(qint64 value) override { m_writer.Int64(value); }
    void real(double value) override {
        // JSON has no NaN or infinity, so those are written as null.
        if (std::isfinite(value)) {
            char text[json_number::kMaxRealLength];
            // RawValue writes formatReal's text unchanged, e.g. 5 as "5.0", while the writer still
            // adds the separator and indentation before it.
            m_writer.RawValue(text, size_t(json_number::formatReal(value, text)), rapidjson::kNumberType);
        } else {
            m_writer.Null();
        }
    }
    void boolean(bool value) override { m_writer.Bool(value); }
    void null() override { m_writer.Null(); }

private:
    Writer& m_writer;
};

// Two-space indentation, as every file the program writes uses.
template <class Stream> void configurePretty(rapidjson::PrettyWriter<Stream>& writer) {
    writer.SetIndent(' ', 2);
}
