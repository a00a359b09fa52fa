#pragma once

#include "models/json_io.h"

#include <QDateTime>
#include <QString>
#include <optional>

struct ReferenceDocumentFields {
    QString id;
    QString name;
    QString mimeType;
    QByteArray data; // base64 of the file's bytes, kept as read; empty when held elsewhere
    QDateTime addedAt;
    std::optional<QString> assetPath; // only in archive form
};

// A document (PDF or Word) attached to a map.
class ReferenceDocument {
public:
    ReferenceDocument() = default;
    explicit ReferenceDocument(ReferenceDocumentFields fields) : m(std::move(fields)) {}

    const ReferenceDocumentFields& fields() const { return m; }
    const QString& id() const { return m.id; }
    const QString& name() const { return m.name; }
    const QString& mimeType() const { return m.mimeType; }
    const QByteArray& data() const { return m.data; }
    const QDateTime& addedAt() const { return m.addedAt; }
    const std::optional<QString>& assetPath() const { return m.assetPath; }

    // `id` is kept when not given; `assetPath` is always replaced by the value passed.
    ReferenceDocument copyWith(std::optional<QString> id, std::optional<QString> assetPath) const;

    void toJson(JsonSink& sink, bool includeData = true) const;
    static ReferenceDocument fromJson(const rapidjson::Value& object);

private:
    ReferenceDocumentFields m;
};
