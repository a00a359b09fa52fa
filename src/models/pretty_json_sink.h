#pragma once

#include "models/bulk_json_sink.h"
#include "models/json_escape.h"
#include "models/json_number.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace json {

// Writes JSON indented by two spaces, byte for byte as RapidJSON's PrettyWriter set up by
// configurePretty, straight into the stream's buffer (`claim`, `commit`): a library save writes a
// hundred megabytes of mostly indentation, keys and short values, so each value is written in one
// go with its separator and indentation, and texts are escaped from UTF-16 without a copy.
template <class Stream> class PrettyJsonSink final : public JsonSink {
public:
    explicit PrettyJsonSink(Stream& out) : m_out(out) { m_levels.reserve(16); }

    void startObject() override { open('{', false); }
    void endObject() override { close('}'); }
    void startArray() override { open('[', true); }
    void endArray() override { close(']'); }
    // Written with its ": ", so the value that follows needs no prefix of its own. Keys are short
    // identifiers: copied and checked in one pass.
    void key(const char* name) override {
        char* out = prefix(m_out.claim(prefixRoom() + 4 + kShortKey));
        *out++ = '"';
        for (qsizetype i = 0; i < kShortKey; ++i) {
            const auto c = static_cast<unsigned char>(name[i]);
            if (c == 0) {
                std::memcpy(out + i, "\": ", 3);
                m_out.commit(out + i + 3);
                return;
            }
            if (c < 0x20 || c == '"' || c == '\\')
                break;
            out[i] = char(c);
        }
        m_out.commit(out); // long, or with characters to escape: again, the general way
        writeEscapedInParts(m_out, name, qsizetype(std::strlen(name)));
        m_out.write("\": ", 3);
    }
    void plainKey(const char* name, qsizetype size) override {
        char* out = prefix(m_out.claim(prefixRoom() + 4 + kKeyBlock));
        *out = '"';
        std::memcpy(out + 1, name, kKeyBlock);
        out += 1 + size;
        std::memcpy(out, "\": ", 3);
        m_out.commit(out + 3);
    }
    void string(const QString& value) override {
        const QStringView text(value);
        if (text.size() > kChunk) {
            longString(text);
            return;
        }
        char* out = m_out.claim(prefixRoom() + 2 + text.size() * kMaxEscapedBytesPerUnit);
        out = prefix(out);
        *out++ = '"';
        out = writeEscaped(out, text);
        *out++ = '"';
        m_out.commit(out);
    }
    void stringUtf8(const QByteArray& utf8) override { stringUtf8(utf8.constData(), utf8.size()); }
    void integer(qint64 value) override {
        char* out = prefix(m_out.claim(prefixRoom() + 24));
        m_out.commit(std::to_chars(out, out + 24, value).ptr);
    }
    void real(double value) override {
        if (!std::isfinite(value)) {
            null();
            return;
        }
        char* out = prefix(m_out.claim(prefixRoom() + json_number::kMaxRealLength));
        m_out.commit(out + json_number::formatReal(value, out));
    }
    void boolean(bool value) override { value ? value_("true", 4) : value_("false", 5); }
    void null() override { value_("null", 4); }
    // Text that is already one JSON value, written as it is.
    void raw(const char* text, qsizetype size) {
        m_out.commit(prefix(m_out.claim(prefixRoom())));
        m_out.write(text, size);
    }

private:
    struct Level {
        bool inArray;
        quint32 count;
    };

    static constexpr qsizetype kChunk = kEscapedPart;
    static constexpr qsizetype kShortKey = 32;
    static constexpr qsizetype kLineCopy = 64; // newline and indentation copied as one block

    void stringUtf8(const char* text, qsizetype size) {
        char* out = prefix(m_out.claim(prefixRoom() + 1));
        *out++ = '"';
        m_out.commit(out);
        if (needsEscaping(text, size))
            writeEscapedInParts(m_out, text, size);
        else
            m_out.write(text, size);
        m_out.Put('"');
    }

    void longString(QStringView text) {
        char* out = prefix(m_out.claim(prefixRoom() + 1));
        *out++ = '"';
        m_out.commit(out);
        writeEscapedInParts(m_out, text);
        m_out.Put('"');
    }

    void value_(const char* text, qsizetype size) {
        char* out = prefix(m_out.claim(prefixRoom() + size));
        std::memcpy(out, text, size_t(size));
        m_out.commit(out + size);
    }

    // Room for the longest prefix() and its block copy.
    qsizetype prefixRoom() const { return 2 + qsizetype(m_levels.size()) * 2 + kLineCopy; }

    // Writes what goes before a value at `out`: the separator, and a new line with indentation
    // where one starts (nothing after a key, which wrote its ": ").
    char* prefix(char* out) {
        if (m_levels.empty())
            return out;
        Level& level = m_levels.back();
        if (level.inArray || level.count % 2 == 0) {
            if (level.count > 0)
                *out++ = ',';
            out = newLine(out, m_levels.size());
        }
        ++level.count;
        return out;
    }

    static char* newLine(char* out, size_t depth) {
        static constexpr auto line = [] {
            std::array<char, kLineCopy> text{};
            text.fill(' ');
            text[0] = '\n';
            return text;
        }();
        const qsizetype indent = qsizetype(depth) * 2;
        if (indent < kLineCopy) {
            std::memcpy(out, line.data(), kLineCopy);
            return out + 1 + indent;
        }
        *out++ = '\n';
        std::memset(out, ' ', size_t(indent));
        return out + indent;
    }

    void open(char bracket, bool array) {
        char* out = prefix(m_out.claim(prefixRoom() + 1));
        *out = bracket;
        m_out.commit(out + 1);
        m_levels.push_back({array, 0});
    }

    void close(char bracket) {
        const bool empty = m_levels.back().count == 0;
        m_levels.pop_back();
        char* out = m_out.claim(prefixRoom() + 1);
        if (!empty)
            out = newLine(out, m_levels.size());
        *out = bracket;
        m_out.commit(out + 1);
    }

    Stream& m_out;
    std::vector<Level> m_levels;
};

} // namespace json
