#pragma once

#include "models/bulk_json_sink.h"
#include "models/json_number.h"

#include <QStringEncoder>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace json {

// Writes JSON indented by two spaces, byte for byte as RapidJSON's PrettyWriter set up by
// configurePretty, straight into a stream with bulk writes (`write`, `Put`): a library save writes
// a hundred megabytes of mostly indentation, keys and short values, and the general writer's
// per-character work was most of its cost.
template <class Stream> class PrettyJsonSink final : public JsonSink {
public:
    explicit PrettyJsonSink(Stream& out) : m_out(out) { m_levels.reserve(16); }

    void startObject() override { open('{', false); }
    void endObject() override { close('}'); }
    void startArray() override { open('[', true); }
    void endArray() override { close(']'); }
    void key(const char* name) override { stringUtf8(name, qsizetype(std::strlen(name))); }
    void string(const QString& value) override {
        m_utf8.resize(value.size() * 3);
        const char* end = m_encoder.appendToBuffer(m_utf8.data(), value);
        m_utf8.truncate(end - m_utf8.constData());
        stringUtf8(m_utf8);
    }
    void stringUtf8(const QByteArray& utf8) override { stringUtf8(utf8.constData(), utf8.size()); }
    void integer(qint64 value) override {
        char text[24];
        const auto result = std::to_chars(text, text + sizeof text, value);
        value_(text, result.ptr - text);
    }
    void real(double value) override {
        if (!std::isfinite(value)) {
            null();
            return;
        }
        char text[json_number::kMaxRealLength];
        value_(text, json_number::formatReal(value, text));
    }
    void boolean(bool value) override { value ? value_("true", 4) : value_("false", 5); }
    void null() override { value_("null", 4); }
    // Text that is already one JSON value, written as it is.
    void raw(const char* text, qsizetype size) { value_(text, size); }

private:
    struct Level {
        bool inArray;
        quint32 count;
    };

    void stringUtf8(const char* text, qsizetype size) {
        prefix();
        m_out.Put('"');
        if (needsEscaping(text, size))
            writeEscaped(text, size);
        else
            m_out.write(text, size);
        m_out.Put('"');
    }

    void writeEscaped(const char* text, qsizetype size) {
        static constexpr char hex[] = "0123456789ABCDEF";
        for (qsizetype i = 0; i < size; ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (c >= 0x20 && c != '"' && c != '\\') {
                m_out.Put(char(c));
                continue;
            }
            m_out.Put('\\');
            switch (c) {
            case '"':
            case '\\':
                m_out.Put(char(c));
                break;
            case '\b':
                m_out.Put('b');
                break;
            case '\t':
                m_out.Put('t');
                break;
            case '\n':
                m_out.Put('n');
                break;
            case '\f':
                m_out.Put('f');
                break;
            case '\r':
                m_out.Put('r');
                break;
            default: {
                const char escape[5] = {'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
                m_out.write(escape, 5);
            }
            }
        }
    }

    void value_(const char* text, qsizetype size) {
        prefix();
        m_out.write(text, size);
    }

    // What goes before a value: the separator, and a new line with indentation where one starts.
    void prefix() {
        if (m_levels.empty())
            return;
        Level& level = m_levels.back();
        if (level.inArray || level.count % 2 == 0) {
            if (level.count > 0)
                m_out.Put(',');
            newLine(m_levels.size());
        } else {
            m_out.write(": ", 2);
        }
        ++level.count;
    }

    void newLine(size_t depth) {
        static constexpr qsizetype kSpaces = 64;
        static const char line[1 + kSpaces + 1] =
            "\n                                                                ";
        qsizetype indent = qsizetype(depth) * 2;
        const qsizetype first = std::min(indent, kSpaces);
        m_out.write(line, 1 + first);
        for (indent -= first; indent > 0; indent -= kSpaces)
            m_out.write(line + 1, std::min(indent, kSpaces));
    }

    void open(char bracket, bool array) {
        prefix();
        m_out.Put(bracket);
        m_levels.push_back({array, 0});
    }

    void close(char bracket) {
        const bool empty = m_levels.back().count == 0;
        m_levels.pop_back();
        if (!empty)
            newLine(m_levels.size());
        m_out.Put(bracket);
    }

    Stream& m_out;
    std::vector<Level> m_levels;
    QStringEncoder m_encoder{QStringEncoder::Utf8};
    QByteArray m_utf8;
};

} // namespace json
