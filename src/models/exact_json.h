#pragma once

#include "models/json_number.h"

#include <climits>
#include <cstdint>
#include <rapidjson/document.h>
#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

// The parser's own conversion of reals is fast but not exact (about one real in five with 17
// significant digits comes back a bit off). Parse with kParseNumbersAsStringsFlag through this
// handler: it converts each number's text exactly and passes the rest on unchanged.
template <class Handler> class ExactNumbers {
public:
    explicit ExactNumbers(Handler& handler) : m(handler) {}

    bool Null() { return m.Null(); }
    bool Bool(bool b) { return m.Bool(b); }
    bool Int(int i) { return m.Int(i); }
    bool Uint(unsigned u) { return m.Uint(u); }
    bool Int64(int64_t i) { return m.Int64(i); }
    bool Uint64(uint64_t u) { return m.Uint64(u); }
    bool Double(double d) { return m.Double(d); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
        json_number::Number number;
        if (!json_number::parse(text, length, number))
            return false;
        if (!number.isInteger)
            return m.Double(number.real);
        if (!number.isNegative)
            return number.magnitude <= UINT_MAX ? m.Uint(unsigned(number.magnitude))
                                                : m.Uint64(number.magnitude);
        const int64_t value = int64_t(0ULL - number.magnitude); // two's complement: -2^63 included
        return value >= INT_MIN ? m.Int(int(value)) : m.Int64(value);
    }
    bool String(const char* s, rapidjson::SizeType n, bool copy) { return m.String(s, n, copy); }
    bool Key(const char* s, rapidjson::SizeType n, bool copy) { return m.Key(s, n, copy); }
    bool StartObject() { return m.StartObject(); }
    bool EndObject(rapidjson::SizeType n) { return m.EndObject(n); }
    bool StartArray() { return m.StartArray(); }
    bool EndArray(rapidjson::SizeType n) { return m.EndArray(n); }

private:
    Handler& m;
};

namespace json {

// Document::Parse(text, length) with exact numbers: same flags, same errors.
template <unsigned Flags, class Document>
rapidjson::ParseResult parseExact(Document& document, const char* text, std::size_t length) {
    rapidjson::MemoryStream bytes(text, length);
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> in(bytes);
    rapidjson::Reader reader;
    rapidjson::ParseResult result;
    auto generate = [&](Document& handler) {
        ExactNumbers<Document> exact(handler);
        result = reader.Parse<Flags | rapidjson::kParseNumbersAsStringsFlag>(in, exact);
        return !result.IsError();
    };
    document.Populate(generate);
    return result;
}

} // namespace json
