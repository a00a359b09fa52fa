#pragma once

#include "models/zarn_map.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <exception>

// Part of a map on its way through the clipboard: one or more branches with their reference arrows.
// Nodes come parents first; a node without `parentId` starts a branch (the pasted branches hang under
// the node they are pasted on). Ids are the fragment's own and are replaced when it is pasted.
struct MapFragment {
    QList<ZarnNode> nodes;
    // Reference arrows between nodes of the fragment; hierarchy edges follow from the parent ids.
    QList<ZarnEdge> references;

    bool isEmpty() const { return nodes.isEmpty(); }
    // The nodes that start a branch, in order.
    QList<ZarnNode> tops() const;
};

// Why clipboard content could not become a fragment.
class MapFragmentError : public std::exception {
public:
    enum class Kind { tooLarge, invalid };
    explicit MapFragmentError(Kind kind) : m_kind(kind) {}
    Kind kind() const { return m_kind; }
    const char* what() const noexcept override {
        return m_kind == Kind::tooLarge ? "too many nodes" : "not a map fragment";
    }

private:
    Kind m_kind;
};

// Encoding and decoding of fragments: this program's own JSON form (the node and edge JSON of the map
// format), an OPML outline and indented plain text for other programs. Decoders refuse more than
// kMaxNodes nodes before building them, and cut every text to what the inline editor accepts.
namespace map_fragment {

inline constexpr char kMimeType[] = "application/x-zarnmap-fragment+json";
inline constexpr char kOpmlMimeType[] = "text/x-opml";
inline constexpr int kMaxNodes = 20000;
inline constexpr int kMaxTextLength = 10000;
// Larger clipboard contents are refused without being read (no map fragment comes near it).
inline constexpr qsizetype kMaxBytes = 64 * 1024 * 1024;
// Rows of an outline without positions of its own (plain text and OPML) are laid out as a column.
inline constexpr double kIndentStep = 360;
inline constexpr double kRowStep = 110;

// The node with its descendants (cycle-safe) and the reference arrows inside that branch; empty for
// an unknown id. The node itself loses its parent.
MapFragment branchOf(const ZarnMap& map, const QString& nodeId);

QByteArray encodeJson(const MapFragment& fragment);
// One line per node, a tab per level; line breaks inside a label become spaces.
QString encodePlainText(const MapFragment& fragment);
// An OPML document; notes go into "_note".
QByteArray encodeOpml(const MapFragment& fragment, const QString& title);

// Each throws MapFragmentError. The results are repaired: repeated ids dropped, parents outside the
// fragment and parent cycles cut, arrows to missing nodes, to themselves or repeated dropped.
MapFragment decodeJson(const QByteArray& json);
// Non-blank lines become nodes; a line indented deeper than the one above is its child (a tab counts as
// two spaces, so tabs or two spaces per level both work). List bullets in front of a line are dropped.
MapFragment decodePlainText(const QString& text);
MapFragment decodeOpml(const QByteArray& opml);
// The same repairs for a fragment built elsewhere.
MapFragment normalized(const MapFragment& fragment);
// True when plain text looks like an OPML document rather than an outline.
bool looksLikeOpml(const QString& text);

} // namespace map_fragment
