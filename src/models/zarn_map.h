#pragma once

#include "models/json_io.h"
#include "models/reference_document.h"
#include "models/zarn_edge.h"
#include "models/zarn_node.h"

#include <QDateTime>
#include <QList>
#include <QSharedDataPointer>
#include <QStringList>
#include <atomic>
#include <optional>

class MapIndex;
struct MapIndexSlot;

struct ZarnMapFields {
    QString id;
    QString title;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt; // present exactly while the map is in the trash
    QStringList tags;
    QList<ZarnNode> nodes;
    QList<ZarnEdge> edges;
    QString rootNodeId;
    QList<ReferenceDocument> referenceDocuments;
};

struct ZarnMapChanges {
    std::optional<QString> id;
    std::optional<QString> title;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> deletedAt;
    std::optional<QStringList> tags;
    std::optional<QList<ZarnNode>> nodes;
    std::optional<QList<ZarnEdge>> edges;
    std::optional<QString> rootNodeId;
    std::optional<QList<ReferenceDocument>> referenceDocuments;
    bool clearDeletedAt = false; // wins over a deletedAt given in the same call
};

// One map: a tree of nodes around a root, free nodes, reference arrows, tags and documents.
// Immutable; copies share one block, and lists share their unchanged elements.
class ZarnMap {
public:
    ZarnMap();
    explicit ZarnMap(ZarnMapFields fields);

    const ZarnMapFields& fields() const { return *d; }

    const QString& id() const { return d->id; }
    const QString& title() const { return d->title; }
    const QDateTime& createdAt() const { return d->createdAt; }
    const QDateTime& updatedAt() const { return d->updatedAt; }
    const std::optional<QDateTime>& deletedAt() const { return d->deletedAt; }
    bool isTrashed() const { return d->deletedAt.has_value(); }
    const QStringList& tags() const { return d->tags; }
    const QList<ZarnNode>& nodes() const { return d->nodes; }
    const QList<ZarnEdge>& edges() const { return d->edges; }
    const QString& rootNodeId() const { return d->rootNodeId; }
    const QList<ReferenceDocument>& referenceDocuments() const { return d->referenceDocuments; }

    // The first node with this id, or nullopt.
    std::optional<ZarnNode> nodeById(const QString& id) const;
    // Pointer into `nodes()` (valid while this map lives), or nullptr; no copy.
    const ZarnNode* findNode(const QString& id) const;
    // Nodes whose parentId is `id`, in node order.
    QList<ZarnNode> childrenOf(const QString& id) const;

    ZarnMap copyWith(const ZarnMapChanges& changes) const;

    bool isSameAs(const ZarnMap& other) const { return d == other.d; }

    void toJson(JsonSink& sink, bool includeReferenceDocumentData = true) const;
    QByteArray toJsonBytes(bool pretty = true, bool includeReferenceDocumentData = true) const;
    // The same into `out`, reusing its memory (a backup writes one map after another).
    void toJsonBytes(QByteArray& out, bool pretty, bool includeReferenceDocumentData) const;
    // Throws JsonReadError naming what failed.
    static ZarnMap fromJson(const rapidjson::Value& object);
    // Parses one map object from JSON text; throws JsonReadError for invalid JSON too.
    static ZarnMap fromJsonBytes(const QByteArray& json);

private:
    friend class MapIndex;

    struct Data : QSharedData, ZarnMapFields {
        Data() = default;
        explicit Data(ZarnMapFields f) : ZarnMapFields(std::move(f)) {}
        // A copy made for a change starts without an index: the old one would describe other nodes.
        Data(const Data& other) : QSharedData(other), ZarnMapFields(other) {}
        Data& operator=(const Data&) = delete;
        ~Data();

        // The node index, published once by MapIndex::of and owned here; it holds no reference back.
        mutable std::atomic<MapIndexSlot*> index{nullptr};
        // Nodes findNode scanned before the index was built (decides when building pays off).
        mutable std::atomic<qsizetype> scannedNodes{0};
    };
    QSharedDataPointer<Data> d;
};
