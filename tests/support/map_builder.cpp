/*
 * Builds test maps by filling one ZarnMapFields. The constructor sets the id, the title and a
 * fixed creation date. Each call then appends to or overwrites a field and returns the builder, so
 * calls chain; build in the header turns the fields into a ZarnMap. root, child and free all add
 * nodes through node, and child and reference add edges through edge.
 */
#include "support/map_builder.h"

MapBuilder::MapBuilder(QString mapId, QString title) {
    m_fields.id = std::move(mapId);
    m_fields.title = std::move(title);
    // A fixed local date keeps the timestamps equal and repeatable; dates() overrides both.
    m_fields.createdAt = QDateTime(QDate(2024, 1, 1), QTime(10, 0), Qt::LocalTime);
    m_fields.updatedAt = m_fields.createdAt;
}

MapBuilder& MapBuilder::root(const QString& id, const QString& text, double x, double y) {
    // Records the id as the map's root; a second call replaces it.
    m_fields.rootNodeId = id;
    return node({.id = id, .text = text, .positionX = x, .positionY = y});
}

MapBuilder& MapBuilder::child(const QString& id, const QString& parentId, const QString& text, double x, double y) {
    node({.id = id, .text = text, .positionX = x, .positionY = y, .parentId = parentId});
    // The hierarchy edge's id comes from both ids, so parent "r" and child "a" give "e-r-a".
    return edge(ZarnEdge(QStringLiteral("e-%1-%2").arg(parentId, id), parentId, id));
}

// Adds no parent and no edge.
MapBuilder& MapBuilder::free(const QString& id, const QString& text, double x, double y) {
    return node({.id = id, .text = text, .positionX = x, .positionY = y});
}

MapBuilder& MapBuilder::node(const ZarnNodeFields& fields) {
    m_fields.nodes.append(ZarnNode(fields));
    return *this;
}

MapBuilder& MapBuilder::reference(const QString& edgeId, const QString& from, const QString& to,
                                  const QString& label) {
    // Unlike child, this passes an explicit true flag and a label to ZarnEdge.
    return edge(ZarnEdge(edgeId, from, to, true, label));
}

MapBuilder& MapBuilder::edge(const ZarnEdge& edge) {
    m_fields.edges.append(edge);
    return *this;
}

MapBuilder& MapBuilder::tags(const QStringList& tags) {
    // Replaces the tag list, whereas document appends.
    m_fields.tags = tags;
    return *this;
}

MapBuilder& MapBuilder::document(const ReferenceDocument& document) {
    m_fields.referenceDocuments.append(document);
    return *this;
}

MapBuilder& MapBuilder::trashed(const QDateTime& at) {
    // Marks the map as trashed by setting deletedAt.
    m_fields.deletedAt = at;
    return *this;
}

MapBuilder& MapBuilder::dates(const QDateTime& created, const QDateTime& updated) {
    m_fields.createdAt = created;
    m_fields.updatedAt = updated;
    return *this;
}
