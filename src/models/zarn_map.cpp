/*
 * Implements ZarnMap's node lookups, change-copies and JSON reading and writing. findNode scans
 * the node list and adds up how many nodes it compared in the shared Data block; past a threshold
 * it hands over to MapIndex::of, and once an index is stored every lookup goes through it.
 * copyWith and fromJson both assemble a ZarnMapFields and wrap it in a fresh Data. fromJson fills
 * in defaults for missing optional keys and rethrows node and edge errors with the map id and
 * array position.
 */
#include "models/zarn_map.h"

#include "models/exact_json.h"
#include "models/iso_date.h"
#include "models/map_index.h"
#include "models/tags.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>

namespace {

constexpr const char* kContext = "map";

// Building a map's index costs about 15 scans of its node list, so findNode scans until it has
// scanned 16 lists' worth (of at least 8 nodes) and then builds it: a map asked a few times stays as
// cheap as a scan, one asked often pays at most twice what scanning alone would have cost.
constexpr qsizetype kScansBeforeIndex = 16;

// Gives nullopt when optionalString reports no text for the key; otherwise it gives whatever
// iso_date::parse returns for that text.
std::optional<QDateTime> optionalDate(const rapidjson::Value& o, const char* key) {
    const auto text = json::optionalString(o, key, kContext);
    return text ? iso_date::parse(*text) : std::nullopt;
}

} // namespace

ZarnMap::ZarnMap() : d(new Data) {}

ZarnMap::ZarnMap(ZarnMapFields fields) : d(new Data(std::move(fields))) {}

// Copies the node findNode returns, which costs a reference count because nodes share their data
// block.
std::optional<ZarnNode> ZarnMap::nodeById(const QString& id) const {
    if (const ZarnNode* node = findNode(id))
        return *node;
    return std::nullopt;
}

const ZarnNode* ZarnMap::findNode(const QString& id) const {
    // Once an index has been stored in the slot, lookups no longer scan or count.
    if (const MapIndexSlot* slot = d->index.load(std::memory_order_acquire))
        return slot->index->find(id);
    const QList<ZarnNode>& nodes = d->nodes;
    const qsizetype count = nodes.size();
    // The threshold is 16 times the node count, with a floor of 8 nodes. For 100 nodes the index
    // is built once 1600 nodes have been compared; for 3 nodes, once 128 have. Relaxed ordering is
    // enough because the counter only picks the moment to switch.
    if (d->scannedNodes.load(std::memory_order_relaxed) >= kScansBeforeIndex * std::max<qsizetype>(count, 8))
        return MapIndex::of(*this)->find(id);
    for (qsizetype i = 0; i < count; ++i) {
        if (nodes[i].id() == id) {
            // Counts the nodes compared, not the calls; a hit at position 4 adds 5.
            d->scannedNodes.fetch_add(i + 1, std::memory_order_relaxed);
            return &nodes[i];
        }
    }
    // A miss has compared every node.
    d->scannedNodes.fetch_add(count, std::memory_order_relaxed);
    return nullptr;
}

// Always scans the whole list and never uses the index. A node with no parentId matches no id.
QList<ZarnNode> ZarnMap::childrenOf(const QString& id) const {
    QList<ZarnNode> children;
    for (const ZarnNode& node : d->nodes)
        if (node.parentId() && *node.parentId() == id)
            children.append(node);
    return children;
}

ZarnMap ZarnMap::copyWith(const ZarnMapChanges& c) const {
    // Copies the fields out of the shared block into a new ZarnMapFields. The result gets a new
    // Data, so it starts with no index and a zero scan count.
    ZarnMapFields f = *d;
    if (c.id)
        f.id = *c.id;
    if (c.title)
        f.title = *c.title;
    if (c.createdAt)
        f.createdAt = *c.createdAt;
    if (c.updatedAt)
        f.updatedAt = *c.updatedAt;
    if (c.deletedAt)
        f.deletedAt = c.deletedAt;
    if (c.tags)
        f.tags = *c.tags;
    if (c.nodes)
        f.nodes = *c.nodes;
    if (c.edges)
        f.edges = *c.edges;
    if (c.rootNodeId)
        f.rootNodeId = *c.rootNodeId;
    if (c.referenceDocuments)
        f.referenceDocuments = *c.referenceDocuments;
    // Runs after every assignment above. Placed earlier, a deletedAt given in the same change
    // would put the map back in the trash.
    if (c.clearDeletedAt)
        f.deletedAt.reset();
    return ZarnMap(std::move(f));
}

void ZarnMap::toJson(JsonSink& sink, bool includeReferenceDocumentData) const {
    sink.startObject();
    json::key<"id">(sink);
    sink.string(d->id);
    json::key<"title">(sink);
    sink.string(d->title);
    json::key<"createdAt">(sink);
    sink.stringUtf8(iso_date::formatUtf8(d->createdAt));
    json::key<"updatedAt">(sink);
    sink.stringUtf8(iso_date::formatUtf8(d->updatedAt));
    // This is the only key that is left out when it has no value. Empty tag, node, edge and
    // document lists are still written as [].
    if (d->deletedAt) {
        json::key<"deletedAt">(sink);
        sink.stringUtf8(iso_date::formatUtf8(*d->deletedAt));
    }
    json::key<"tags">(sink);
    sink.startArray();
    for (const QString& tag : d->tags)
        sink.string(tag);
    sink.endArray();
    json::key<"nodes">(sink);
    sink.startArray();
    for (const ZarnNode& node : d->nodes)
        node.toJson(sink);
    sink.endArray();
    json::key<"edges">(sink);
    sink.startArray();
    for (const ZarnEdge& edge : d->edges)
        edge.toJson(sink);
    sink.endArray();
    json::key<"rootNodeId">(sink);
    sink.string(d->rootNodeId);
    json::key<"referenceDocuments">(sink);
    sink.startArray();
    for (const ReferenceDocument& document : d->referenceDocuments)
        document.toJson(sink, includeReferenceDocumentData);
    sink.endArray();
    sink.endObject();
}

QByteArray ZarnMap::toJsonBytes(bool pretty, bool includeReferenceDocumentData) const {
    return json::writeToBytes([&](JsonSink& sink) { toJson(sink, includeReferenceDocumentData); }, pretty);
}

void ZarnMap::toJsonBytes(QByteArray& out, bool pretty, bool includeReferenceDocumentData) const {
    json::writeInto(
        out, [&](JsonSink& sink) { toJson(sink, includeReferenceDocumentData); }, pretty);
}

ZarnMap ZarnMap::fromJson(const rapidjson::Value& o) {
    if (!o.IsObject())
        throw JsonReadError(QStringLiteral("map: must be an object"));
    ZarnMapFields f;
    f.id = json::requiredString(o, "id", kContext);
    // Only the title and the dates have fallbacks. A missing id or rootNodeId throws.
    f.title = json::stringOr(o, "title", QStringLiteral("Sans titre"), kContext);
    const auto created = optionalDate(o, "createdAt");
    // updatedAt is settled first because createdAt falls back to it. With only createdAt given,
    // both dates equal it. With only updatedAt given, createdAt copies it. With neither, both get
    // the same current time.
    f.updatedAt = optionalDate(o, "updatedAt").value_or(created.value_or(iso_date::now()));
    f.createdAt = created.value_or(f.updatedAt);
    f.deletedAt = optionalDate(o, "deletedAt");
    if (const auto* tagArray = json::optionalArray(o, "tags", kContext)) {
        QStringList raw;
        raw.reserve(tagArray->Size());
        // Non-string tags are dropped without an error before normalizing.
        for (const auto& t : tagArray->GetArray())
            if (t.IsString())
                raw.append(json::toQString(t));
        f.tags = tags::normalized(raw);
    }
    if (const auto* nodes = json::optionalArray(o, "nodes", kContext)) {
        f.nodes.reserve(nodes->Size());
        // This is the position in the array, used only in the message. A failure in the third node
        // reads "node 2". The id must be read before this point so the message can name the map.
        rapidjson::SizeType index = 0;
        for (const auto& n : nodes->GetArray()) {
            try {
                f.nodes.append(ZarnNode::fromJson(n));
            } catch (const JsonReadError& e) {
                throw JsonReadError(
                    QStringLiteral("map \"%1\": node %2: %3").arg(f.id).arg(index).arg(e.message()));
            }
            ++index;
        }
    }
    if (const auto* edges = json::optionalArray(o, "edges", kContext)) {
        f.edges.reserve(edges->Size());
        rapidjson::SizeType index = 0;
        for (const auto& e : edges->GetArray()) {
            try {
                f.edges.append(ZarnEdge::fromJson(e));
            } catch (const JsonReadError& error) {
                throw JsonReadError(
                    QStringLiteral("map \"%1\": edge %2: %3").arg(f.id).arg(index).arg(error.message()));
            }
            ++index;
        }
    }
    // This is read after nodes and edges, so a bad node is reported before a missing root. It is
    // not checked against the node ids.
    f.rootNodeId = json::requiredString(o, "rootNodeId", kContext);
    if (const auto* documents = json::optionalArray(o, "referenceDocuments", kContext)) {
        f.referenceDocuments.reserve(documents->Size());
        // Entries that are not objects are skipped rather than failing the map. Errors from
        // ReferenceDocument::fromJson propagate without the map id.
        for (const auto& doc : documents->GetArray())
            if (doc.IsObject())
                f.referenceDocuments.append(ReferenceDocument::fromJson(doc));
    }
    return ZarnMap(std::move(f));
}

ZarnMap ZarnMap::fromJsonBytes(const QByteArray& jsonText) {
    rapidjson::Document document;
    const rapidjson::ParseResult parsed = json::parseExact<rapidjson::kParseDefaultFlags>(
        document, jsonText.constData(), static_cast<size_t>(jsonText.size()));
    // The offset is rapidjson's position in the input text, and the message uses rapidjson's
    // English wording for the error code.
    if (parsed.IsError())
        throw JsonReadError(QStringLiteral("invalid JSON at offset %1: %2")
                                .arg(parsed.Offset())
                                .arg(QString::fromUtf8(rapidjson::GetParseError_En(parsed.Code()))));
    // The parsed document itself is the top-level value, so a top-level array or scalar is
    // rejected by fromJson.
    return fromJson(document);
}
