/*
 * Drives serialisation into a byte array and reads typed fields out of parsed RapidJSON values.
 * writeInto chooses the pretty sink or the compact bulk sink over one ByteArrayJsonStream and
 * passes it to the caller's write function. Every field reader treats an absent or null value as
 * missing, then checks the type and throws JsonReadError on a mismatch. The object forms look up
 * the key and delegate to the slot forms, and KeySlots fills those slots for a whole object in one
 * pass.
 */
#include "models/json_io.h"

#include "models/bulk_json_sink.h"
#include "models/pretty_json_sink.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>

#include <algorithm>
#include <cstring>

namespace json {

QByteArray writeToBytes(const std::function<void(JsonSink&)>& write, bool pretty) {
    QByteArray bytes;
    writeInto(bytes, write, pretty);
    return bytes;
}

// The stream resizes `out` to at least 4096 bytes at once and cuts it back to the bytes written
// when it is destroyed as this function returns; the sinks live in inner blocks, so they are gone
// before that happens.
void writeInto(QByteArray& out, const std::function<void(JsonSink&)>& write, bool pretty) {
    out.truncate(0); // keeps the memory
    ByteArrayJsonStream stream(out);
    if (pretty) {
        PrettyJsonSink<ByteArrayJsonStream> sink(stream);
        write(sink);
    } else {
        rapidjson::Writer<ByteArrayJsonStream> writer(stream);
        BulkJsonSink<rapidjson::Writer<ByteArrayJsonStream>, ByteArrayJsonStream> sink(writer, stream);
        write(sink);
    }
}

// The explicit length keeps any NUL characters inside the string.
QString toQString(const rapidjson::Value& v) {
    return QString::fromUtf8(v.GetString(), static_cast<qsizetype>(v.GetStringLength()));
}

namespace {

// An absent key and an explicit null both read as missing.
const rapidjson::Value* member(const rapidjson::Value& object, const char* key) {
    auto it = object.FindMember(key);
    if (it == object.MemberEnd() || it->value.IsNull())
        return nullptr;
    return &it->value;
}

const rapidjson::Value* present(const rapidjson::Value* v) {
    return v && !v->IsNull() ? v : nullptr;
}

// For context "note" and key "text", the message reads: note: "text" must be a string.
[[noreturn]] void wrongType(const char* context, const char* key, const char* expected) {
    throw JsonReadError(
        QStringLiteral("%1: \"%2\" must be %3")
            .arg(QString::fromUtf8(context), QString::fromUtf8(key), QString::fromUtf8(expected)));
}

} // namespace

// Only a missing value falls back; a value of the wrong type throws instead of being replaced by
// the fallback.
QString stringOr(const rapidjson::Value* v, const char* key, const QString& fallback, const char* context) {
    v = present(v);
    if (!v)
        return fallback;
    if (!v->IsString())
        wrongType(context, key, "a string");
    return toQString(*v);
}

std::optional<QString> optionalString(const rapidjson::Value* v, const char* key, const char* context) {
    v = present(v);
    if (!v)
        return std::nullopt;
    if (!v->IsString())
        wrongType(context, key, "a string");
    return toQString(*v);
}

std::optional<QByteArray> optionalUtf8(const rapidjson::Value* v, const char* key, const char* context) {
    v = present(v);
    if (!v)
        return std::nullopt;
    if (!v->IsString())
        wrongType(context, key, "a string");
    return QByteArray(v->GetString(), static_cast<qsizetype>(v->GetStringLength()));
}

// Unlike the other readers, a missing value here is an error rather than a fallback.
QString requiredString(const rapidjson::Value* v, const char* key, const char* context) {
    v = present(v);
    if (!v)
        throw JsonReadError(
            QStringLiteral("%1: \"%2\" is missing").arg(QString::fromUtf8(context), QString::fromUtf8(key)));
    if (!v->IsString())
        wrongType(context, key, "a string");
    return toQString(*v);
}

double numberOr(const rapidjson::Value* v, const char* key, double fallback, const char* context) {
    v = present(v);
    if (!v)
        return fallback;
    if (!v->IsNumber())
        wrongType(context, key, "a number");
    // Integers are accepted as well and converted to double.
    return v->GetDouble();
}

std::optional<double> optionalNumber(const rapidjson::Value* v, const char* key, const char* context) {
    v = present(v);
    if (!v)
        return std::nullopt;
    if (!v->IsNumber())
        wrongType(context, key, "a number");
    return v->GetDouble();
}

qint64 integerOr(const rapidjson::Value* v, const char* key, qint64 fallback, const char* context) {
    v = present(v);
    if (!v)
        return fallback;
    // RapidJSON keeps 2 and 2.0 apart: only the former is an integer.
    if (v->IsInt64())
        return v->GetInt64();
    // Unsigned values above INT64_MAX are clamped, so 18446744073709551615 reads as
    // 9223372036854775807.
    if (v->IsUint64())
        return static_cast<qint64>(std::min<uint64_t>(v->GetUint64(), uint64_t(INT64_MAX)));
    // Reals, including whole ones such as 2.0, and all other types end up here and throw.
    wrongType(context, key, "an integer");
}

bool boolOr(const rapidjson::Value* v, const char* key, bool fallback, const char* context) {
    v = present(v);
    if (!v)
        return fallback;
    if (!v->IsBool())
        wrongType(context, key, "a boolean");
    return v->GetBool();
}

const rapidjson::Value* optionalArray(const rapidjson::Value* v, const char* key, const char* context) {
    v = present(v);
    if (!v)
        return nullptr;
    if (!v->IsArray())
        wrongType(context, key, "an array");
    return v;
}

// Object-and-key forms, for records read once (a map's own keys).
QString stringOr(const rapidjson::Value& o, const char* key, const QString& fallback, const char* context) {
    return stringOr(member(o, key), key, fallback, context);
}
std::optional<QString> optionalString(const rapidjson::Value& o, const char* key, const char* context) {
    return optionalString(member(o, key), key, context);
}
std::optional<QByteArray> optionalUtf8(const rapidjson::Value& o, const char* key, const char* context) {
    return optionalUtf8(member(o, key), key, context);
}
QString requiredString(const rapidjson::Value& o, const char* key, const char* context) {
    return requiredString(member(o, key), key, context);
}
double numberOr(const rapidjson::Value& o, const char* key, double fallback, const char* context) {
    return numberOr(member(o, key), key, fallback, context);
}
std::optional<double> optionalNumber(const rapidjson::Value& o, const char* key, const char* context) {
    return optionalNumber(member(o, key), key, context);
}
qint64 integerOr(const rapidjson::Value& o, const char* key, qint64 fallback, const char* context) {
    return integerOr(member(o, key), key, fallback, context);
}
bool boolOr(const rapidjson::Value& o, const char* key, bool fallback, const char* context) {
    return boolOr(member(o, key), key, fallback, context);
}
const rapidjson::Value* optionalArray(const rapidjson::Value& o, const char* key, const char* context) {
    return optionalArray(member(o, key), key, context);
}

// Only the first 24 keys get slots, matching the size of m_values; any key after them never
// matches.
KeySlots::KeySlots(const char* const* keys, int count) : m_keys(keys), m_count(std::min(count, 24)) {}

// Tries the key after the last match first, then scans from the start: with keys {"id", "title",
// "text"}, members in that order each match at once, while "text" right after "id" is found by the
// scan and sets m_next to 3.
int KeySlots::indexOf(const char* name, unsigned length) {
    auto matches = [&](int i) {
        const char* key = m_keys[i];
        // Comparing lengths first keeps a member named "id" from matching the key "idx".
        return std::strlen(key) == length && std::memcmp(key, name, length) == 0;
    };
    if (m_next < m_count && matches(m_next))
        return m_next++;
    for (int i = 0; i < m_count; ++i)
        if (matches(i)) {
            m_next = i + 1;
            return i;
        }
    return -1;
}

void KeySlots::read(const rapidjson::Value& object) {
    for (const auto& m : object.GetObject()) {
        const int i = indexOf(m.name.GetString(), m.name.GetStringLength());
        // A repeated key keeps its first value, even a null one, and unknown keys are skipped;
        // slots filled by an earlier read are never cleared.
        if (i >= 0 && !m_values[i])
            m_values[i] = &m.value;
    }
}

// `index` must be below the key count; a slot holding a null value reads as nullptr here.
const rapidjson::Value* KeySlots::operator[](int index) const {
    return present(m_values[index]);
}

} // namespace json
