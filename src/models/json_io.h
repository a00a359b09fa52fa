#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <rapidjson/fwd.h>

// Raised when a record cannot be read from JSON; the message names what failed (not localised:
// callers that show it to a user wrap it in their own localised error).
class JsonReadError : public std::exception {
public:
    explicit JsonReadError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The few writer calls the records need, so records can stream into any RapidJSON writer
// (a file stream for saves, a string buffer for tests) without templates in their headers.
class JsonSink {
public:
    virtual ~JsonSink() = default;
    virtual void startObject() = 0;
    virtual void endObject() = 0;
    virtual void startArray() = 0;
    virtual void endArray() = 0;
    virtual void key(const char* name) = 0;
    // A key fixed at compile time (json::key<"name">(sink)): nothing to escape, and `name` is
    // readable up to json::kKeyBlock bytes (zeros after the key), so writers copy it as one block.
    virtual void plainKey(const char* name, qsizetype size) {
        Q_UNUSED(size);
        key(name);
    }
    virtual void string(const QString& value) = 0;
    virtual void stringUtf8(const QByteArray& utf8) = 0;
    virtual void integer(qint64 value) = 0;
    // Reals are written with a fractional part (5 is "5.0"); a value that is not finite is written
    // as null so the file stays valid JSON.
    virtual void real(double value) = 0;
    virtual void boolean(bool value) = 0;
    virtual void null() = 0;
};

namespace json {

constexpr qsizetype kKeyBlock = 32;

// A key checked when compiled: short, and nothing in it to escape.
template <std::size_t N> struct KeyLiteral {
    consteval KeyLiteral(const char (&name)[N]) {
        static_assert(N <= std::size_t(kKeyBlock), "a key longer than a block");
        for (std::size_t i = 0; i + 1 < N; ++i) {
            if (name[i] < 0x20 || name[i] == '"' || name[i] == '\\')
                throw "a key with a character to escape";
            text[i] = name[i];
        }
    }
    static constexpr qsizetype size = qsizetype(N) - 1;
    char text[kKeyBlock] = {};
};

template <KeyLiteral Name> void key(JsonSink& sink) {
    sink.plainKey(Name.text, Name.size);
}

// Serialises with `write` into a byte array; pretty uses two-space indentation.
QByteArray writeToBytes(const std::function<void(JsonSink&)>& write, bool pretty);
// The same into `out`, replacing its content but reusing its memory.
void writeInto(QByteArray& out, const std::function<void(JsonSink&)>& write, bool pretty);

// Field readers: each returns the fallback when the key is absent or null, and throws JsonReadError
// naming `context` and the key when the value has another type.
QString stringOr(const rapidjson::Value& object, const char* key, const QString& fallback,
                 const char* context);
std::optional<QString> optionalString(const rapidjson::Value& object, const char* key, const char* context);
std::optional<QByteArray> optionalUtf8(const rapidjson::Value& object, const char* key, const char* context);
QString requiredString(const rapidjson::Value& object, const char* key, const char* context);
double numberOr(const rapidjson::Value& object, const char* key, double fallback, const char* context);
std::optional<double> optionalNumber(const rapidjson::Value& object, const char* key, const char* context);
qint64 integerOr(const rapidjson::Value& object, const char* key, qint64 fallback, const char* context);
bool boolOr(const rapidjson::Value& object, const char* key, bool fallback, const char* context);
// The array under `key`, or null when absent/null; throws when it is another type.
const rapidjson::Value* optionalArray(const rapidjson::Value& object, const char* key, const char* context);

QString toQString(const rapidjson::Value& stringValue);

// Reads an object's members in one pass into slots, one per known key (first occurrence wins).
// Files written by the program list keys in a fixed order, so the next expected key is tried first
// and a member is usually matched with one comparison instead of a search per key.
class KeySlots {
public:
    KeySlots(const char* const* keys, int count);
    void read(const rapidjson::Value& object);
    // The member's value for key `index`, or nullptr when absent or null.
    const rapidjson::Value* operator[](int index) const;

private:
    int indexOf(const char* name, unsigned length);

    const char* const* m_keys;
    int m_count;
    int m_next = 0;
    const rapidjson::Value* m_values[24] = {};
};

// Slot-based forms of the field readers above; `v` is a slot (nullptr or null means missing).
QString stringOr(const rapidjson::Value* v, const char* key, const QString& fallback, const char* context);
std::optional<QString> optionalString(const rapidjson::Value* v, const char* key, const char* context);
std::optional<QByteArray> optionalUtf8(const rapidjson::Value* v, const char* key, const char* context);
QString requiredString(const rapidjson::Value* v, const char* key, const char* context);
double numberOr(const rapidjson::Value* v, const char* key, double fallback, const char* context);
std::optional<double> optionalNumber(const rapidjson::Value* v, const char* key, const char* context);
qint64 integerOr(const rapidjson::Value* v, const char* key, qint64 fallback, const char* context);
bool boolOr(const rapidjson::Value* v, const char* key, bool fallback, const char* context);
const rapidjson::Value* optionalArray(const rapidjson::Value* v, const char* key, const char* context);

} // namespace json
