/*
 * Writes a reference document as a JSON object through a JsonSink and reads one back from a
 * RapidJSON value. Only id is required on read; name, mimeType, data and addedAt fall back to
 * defaults, and assetPath and data are written only when present or wanted.
 */
#include "models/reference_document.h"

#include "models/iso_date.h"

#include <rapidjson/document.h>

namespace {
constexpr const char* kContext = "reference document";
}

ReferenceDocument ReferenceDocument::copyWith(std::optional<QString> id,
                                              std::optional<QString> assetPath) const {
    ReferenceDocumentFields f = m;
    if (id)
        f.id = std::move(*id);
    f.assetPath = std::move(assetPath);
    return ReferenceDocument(std::move(f));
}

void ReferenceDocument::toJson(JsonSink& sink, bool includeData) const {
    sink.startObject();
    json::key<"id">(sink);
    sink.string(m.id);
    json::key<"name">(sink);
    sink.string(m.name);
    json::key<"mimeType">(sink);
    sink.string(m.mimeType);
    json::key<"addedAt">(sink);
    sink.stringUtf8(iso_date::formatUtf8(m.addedAt));
    if (m.assetPath) {
        json::key<"assetPath">(sink);
        sink.string(*m.assetPath);
    }
    // Without data the object has no data key, and fromJson reads that back as an empty byte
    // array.
    if (includeData) {
        json::key<"data">(sink);
        sink.stringUtf8(m.data);
    }
    sink.endObject();
}

ReferenceDocument ReferenceDocument::fromJson(const rapidjson::Value& o) {
    ReferenceDocumentFields f;
    f.id = json::requiredString(o, "id", kContext);
    f.name = json::stringOr(o, "name", QStringLiteral("document.pdf"), kContext);
    f.mimeType = json::stringOr(o, "mimeType", QStringLiteral("application/pdf"), kContext);
    f.data = json::optionalUtf8(o, "data", kContext).value_or(QByteArray());
    const auto added = json::optionalString(o, "addedAt", kContext);
    // A missing or unparseable date becomes the current time, so two reads of one such object can
    // give different dates.
    f.addedAt = (added ? iso_date::parse(*added) : std::nullopt).value_or(iso_date::now());
    f.assetPath = json::optionalString(o, "assetPath", kContext);
    return ReferenceDocument(std::move(f));
}
