#include "models/json_io.h"

#include "models/rapid_json_sink.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>

namespace json {

QByteArray writeToBytes(const std::function<void(JsonSink&)>& write, bool pretty) {
    rapidjson::StringBuffer buffer;
    if (pretty) {
        rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
        configurePretty(writer);
        RapidJsonSink sink(writer);
        write(sink);
    } else {
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        RapidJsonSink sink(writer);
        write(sink);
    }
    return QByteArray(buffer.GetString(), static_cast<qsizetype>(buffer.GetSize()));
}

QString toQString(const rapidjson::Value& v) {
    return QString::fromUtf8(v.GetString(), static_cast<qsizetype>(v.GetStringLength()));
}

namespace {

const rapidjson::Value* member(const rapidjson::Value& object, const char* key) {
    auto it = object.FindMember(key);
    if (it == object.MemberEnd() || it->value.IsNull())
        return nullptr;
    return &it->value;
}

[[noreturn]] void wrongType(const char* context, const char* key, const char* expected) {
    throw JsonReadError(QStringLiteral("%1: \"%2\" must be %3")
                            .arg(QString::fromUtf8(context), QString::fromUtf8(key), QString::fromUtf8(expected)));
}

} // namespace

QString stringOr(const rapidjson::Value& object, const char* key, const QString& fallback, const char* context) {
    const auto* v = member(object, key);
    if (!v)
        return fallback;
    if (!v->IsString())
        wrongType(context, key, "a string");
    return toQString(*v);
}

std::optional<QString> optionalString(const rapidjson::Value& object, const char* key, const char* context) {
    const auto* v = member(object, key);
    if (!v)
        return std::nullopt;
    if (!v->IsString())
        wrongType(context, key, "a string");
    return toQString(*v);
}

std::optional<QByteArray> optionalUtf8(const rapidjson::Value& object, const char* key, const char* context) {
    const auto* v = member(object, key);
    if (!v)
        return std::nullopt;
    if (!v->IsString())
        wrongType(context, key, "a string");
    return QByteArray(v->GetString(), static_cast<qsizetype>(v->GetStringLength()));
}

QString requiredString(const rapidjson::Value& object, const char* key, const char* context) {
    const auto* v = member(object, key);
    if (!v)
        throw JsonReadError(QStringLiteral("%1: \"%2\" is missing").arg(QString::fromUtf8(context), QString::fromUtf8(key)));
    if (!v->IsString())
        wrongType(context, key, "a string");
    return toQString(*v);
}

double numberOr(const rapidjson::Value& object, const char* key, double fallback, const char* context) {
    const auto* v = member(object, key);
    if (!v)
        return fallback;
    if (!v->IsNumber())
        wrongType(context, key, "a number");
    return v->GetDouble();
}

std::optional<double> optionalNumber(const rapidjson::Value& object, const char* key, const char* context) {
    const auto* v = member(object, key);
    if (!v)
        return std::nullopt;
    if (!v->IsNumber())
        wrongType(context, key, "a number");
    return v->GetDouble();
}

qint64 integerOr(const rapidjson::Value& object, const char* key, qint64 fallback, const char* context) {
    const auto* v = member(object, key);
    if (!v)
        return fallback;
    // RapidJSON keeps 2 and 2.0 apart: only the former is an integer.
    if (v->IsInt64())
        return v->GetInt64();
    if (v->IsUint64())
        return static_cast<qint64>(std::min<uint64_t>(v->GetUint64(), uint64_t(INT64_MAX)));
    wrongType(context, key, "an integer");
}

bool boolOr(const rapidjson::Value& object, const char* key, bool fallback, const char* context) {
    const auto* v = member(object, key);
    if (!v)
        return fallback;
    if (!v->IsBool())
        wrongType(context, key, "a boolean");
    return v->GetBool();
}

const rapidjson::Value* optionalArray(const rapidjson::Value& object, const char* key, const char* context) {
    const auto* v = member(object, key);
    if (!v)
        return nullptr;
    if (!v->IsArray())
        wrongType(context, key, "an array");
    return v;
}

} // namespace json
