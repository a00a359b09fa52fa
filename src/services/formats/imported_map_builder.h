#pragma once

#include "models/zarn_map.h"

#include <QList>
#include <QString>

// What an import from another editor's file gives: the map, the further maps the file holds (other
// sheets), and how many items had no place in a map and were left out.
struct ImportedMaps {
    ZarnMap map;
    QList<ZarnMap> furtherMaps;
    int droppedItems = 0;
};

// Collects the nodes and arrows read from another editor's file, then makes one map of them, laid out by
// the two-sided tree arrangement. Parents are always added before their children.
class ImportedMapBuilder {
public:
    enum class Side { automatic, left, right };
    static constexpr int topLevel = -1;

    // Adds a node under `parent` (an index returned earlier, or topLevel for the root and free nodes)
    // and returns its index. `fields.id` and `fields.parentId` are set here.
    int add(ZarnNodeFields fields, int parent, Side side = Side::automatic);
    void addReference(int from, int to, const QString& label);

    ZarnNodeFields& node(int index) { return m_nodes[index].fields; }
    int parentOf(int index) const { return m_nodes[index].parent; }
    int depthOf(int index) const { return m_nodes[index].depth; }
    int size() const { return int(m_nodes.size()); }

    // Nodes without a colour of their own take their depth's, as the outline imports do.
    void colourByDepth(const QList<bool>& hasColour);

    // The map titled `title` with the node at `root` as its root; the other top-level nodes stay free.
    // Automatic sides balance the root's children: the first half to the right, the rest to the left.
    ZarnMap build(const QString& title, int root) const;

private:
    struct Entry {
        ZarnNodeFields fields;
        int parent = topLevel;
        int depth = 0;
        Side side = Side::automatic;
    };
    struct Reference {
        int from;
        int to;
        QString label;
    };
    QList<Entry> m_nodes;
    QList<Reference> m_references;
};

namespace interchange {

// The colour index whose fill lies nearest in hue to `color` (a "#rrggbb" text); nullopt when it is not
// a colour. Greys take the first colour.
std::optional<int> nearestColorIndex(const QString& color);
// "#rrggbb" of the light fill of a colour index.
QString colorName(int colorIndex);
// The geometric side of a node relative to its parent: true for the right.
bool isOnRightSide(const ZarnMap& map, const ZarnNode& node);
// Characters XML 1.0 cannot carry (controls other than tab, line feed, carriage return; lone surrogates;
// U+FFFE and U+FFFF) removed.
QString xmlSafe(const QString& text);
// The map's nodes as a forest in node-list order: children of each node index, top-level indexes.
struct Forest {
    QList<QList<int>> children;
    QList<int> tops; // the root first, then free nodes
};
Forest forestOf(const ZarnMap& map);

} // namespace interchange
