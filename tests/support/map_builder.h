#pragma once

#include "models/zarn_map.h"

#include <QString>

// Builds small maps for tests without hand-written JSON:
//   MapBuilder("m").root("r", "Theme").child("a", "r", "Left").reference("e1", "a", "r").build()
// Node positions default to (0, 0); ids are the names given.
class MapBuilder {
public:
    explicit MapBuilder(QString mapId = QStringLiteral("map"), QString title = QStringLiteral("Map"));

    MapBuilder& root(const QString& id, const QString& text = QStringLiteral("Root"), double x = 0, double y = 0);
    // A node with `parentId` and its hierarchy edge "e-<parent>-<id>".
    MapBuilder& child(const QString& id, const QString& parentId, const QString& text = QString(), double x = 0,
                      double y = 0);
    // A node without parent.
    MapBuilder& free(const QString& id, const QString& text = QString(), double x = 0, double y = 0);
    MapBuilder& node(const ZarnNodeFields& fields);
    MapBuilder& reference(const QString& edgeId, const QString& from, const QString& to,
                          const QString& label = QString());
    MapBuilder& edge(const ZarnEdge& edge);
    MapBuilder& tags(const QStringList& tags);
    MapBuilder& document(const ReferenceDocument& document);
    MapBuilder& trashed(const QDateTime& at);
    MapBuilder& dates(const QDateTime& created, const QDateTime& updated);

    ZarnMap build() const { return ZarnMap(m_fields); }

private:
    ZarnMapFields m_fields;
};
