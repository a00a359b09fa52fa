/*
 * Makes a ZarnMap from nodes gathered during an import, and holds interchange helpers used when
 * writing. The builder stores entries with their parent index, depth and side: add links each new
 * node to its parent's fresh id, addReference keeps arrows without duplicates, and colourByDepth
 * fills the colours that were not given. build positions the root's children by side, creates
 * parent edges and reference edges, and passes the map to the hierarchical arrangement. The
 * helpers map colours to palette indexes by hue, judge a node's side from geometry, strip
 * characters that XML cannot carry, and turn a map into a forest with parent cycles broken.
 */
#include "services/formats/imported_map_builder.h"

#include "models/ids.h"
#include "models/iso_date.h"
#include "painting/node_palette.h"
#include "utils/layout_utils.h"
#include "utils/node_layout.h"

#include <QColor>
#include <QHash>
#include <cmath>

namespace {

// Far enough from the parent that the arrangement reads the side from the position alone.
constexpr double kSideOffset = 4000;

} // namespace

// `parent` must be an earlier index, because its id and depth are read here. Depth is 0 at top
// level and the parent's depth plus one otherwise, and any id or parentId passed in is replaced.
int ImportedMapBuilder::add(ZarnNodeFields fields, int parent, Side side) {
    fields.id = newZarnId();
    fields.parentId.reset();
    if (parent != topLevel)
        fields.parentId = m_nodes[parent].fields.id;
    const int depth = parent == topLevel ? 0 : m_nodes[parent].depth + 1;
    m_nodes.append({std::move(fields), parent, depth, side});
    return int(m_nodes.size() - 1);
}

void ImportedMapBuilder::addReference(int from, int to, const QString& label) {
    // Self arrows and out-of-range indexes, including -1, are dropped silently. A second arrow in
    // the same direction is ignored even when its label differs, so the first label is kept, while
    // the reverse direction is still allowed.
    if (from == to || from < 0 || to < 0 || from >= size() || to >= size())
        return;
    for (const Reference& reference : std::as_const(m_references)) {
        if (reference.from == from && reference.to == to)
            return;
    }
    m_references.append({from, to, label});
}

void ImportedMapBuilder::colourByDepth(const QList<bool>& hasColour) {
    for (qsizetype i = 0; i < m_nodes.size(); ++i) {
        // A hasColour list shorter than the node list counts as no colour, and depth wraps through
        // the palette by modulo.
        if (i >= hasColour.size() || !hasColour[i])
            m_nodes[i].fields.colorIndex = m_nodes[i].depth % NodePalette::size;
    }
}

ZarnMap ImportedMapBuilder::build(const QString& title, int root) const {
    // Automatic sides of the root's children: the first half right, the rest left, keeping their order.
    QList<int> automaticRootChildren;
    for (int i = 0; i < size(); ++i) {
        // Only the children of `root` are balanced; automatic children of other top-level nodes
        // fall back to the right through value(i, true).
        if (m_nodes[i].parent == root && m_nodes[i].side == Side::automatic)
            automaticRootChildren.append(i);
    }
    QHash<int, bool> rightSide;
    // Rounding up favours the right: five automatic children give three on the right and two on
    // the left.
    const qsizetype rightCount = (automaticRootChildren.size() + 1) / 2;
    for (qsizetype k = 0; k < automaticRootChildren.size(); ++k)
        rightSide.insert(automaticRootChildren[k], k < rightCount);

    QList<ZarnNode> nodes;
    QList<ZarnEdge> edges;
    nodes.reserve(size());
    edges.reserve(size() + m_references.size());
    for (int i = 0; i < size(); ++i) {
        const Entry& entry = m_nodes[i];
        ZarnNodeFields fields = entry.fields;
        // Every position is reset, and only the sign of X on the root's children carries the side,
        // which the arrangement reads.
        fields.positionX = 0;
        fields.positionY = 0;
        if (entry.parent != topLevel && m_nodes[entry.parent].parent == topLevel) {
            // Only the children of top-level nodes choose a side; their descendants follow them.
            bool right = entry.side != Side::left;
            if (entry.side == Side::automatic)
                right = rightSide.value(i, true);
            fields.positionX = right ? kSideOffset : -kSideOffset;
        }
        // Top-level nodes get no parent edge; every other node gets one with a new id.
        if (entry.parent != topLevel)
            edges.append(ZarnEdge(newZarnId(), m_nodes[entry.parent].fields.id, fields.id));
        nodes.append(ZarnNode(std::move(fields)));
    }
    for (const Reference& reference : m_references) {
        edges.append(ZarnEdge(newZarnId(), m_nodes[reference.from].fields.id, m_nodes[reference.to].fields.id,
                              true, reference.label));
    }
    const QDateTime now = iso_date::now();
    const ZarnMap map({.id = newZarnId(),
                       .title = title,
                       .createdAt = now,
                       .updatedAt = now,
                       .nodes = std::move(nodes),
                       .edges = std::move(edges),
                       .rootNodeId = root >= 0 && root < size() ? m_nodes[root].fields.id : QString()});
    return LayoutUtils::arrangeHierarchically(map);
}

namespace interchange {

std::optional<int> nearestColorIndex(const QString& color) {
    const QColor wanted = QColor::fromString(color.trimmed());
    if (!wanted.isValid())
        return std::nullopt;
    const float saturation = wanted.hslSaturationF();
    const float lightness = wanted.lightnessF();
    // Low saturation, near black and near white all map to index 0: "#808080" has saturation 0, so
    // it gives 0.
    if (saturation < 0.12f || lightness < 0.08f || lightness > 0.985f)
        return 0;
    const int hue = wanted.hslHue();
    int best = 0;
    int bestDistance = 1000;
    const auto& palette = NodePalette::light();
    for (int i = 0; i < NodePalette::size; ++i) {
        const int paletteHue = QColor::fromRgb(palette[i]).hslHue();
        int distance = std::abs(hue - paletteHue);
        // Hue distance wraps around the circle, so hues 350 and 10 are 20 apart. Ties keep the
        // lower index, because only a strictly smaller distance replaces the best.
        distance = std::min(distance, 360 - distance);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

QString colorName(int colorIndex) {
    // wrappedIndex turns the index into a valid palette position before the lookup.
    return QColor::fromRgb(NodePalette::light()[NodePalette::wrappedIndex(colorIndex)]).name();
}

bool isOnRightSide(const ZarnMap& map, const ZarnNode& node) {
    // A node without a parent, or whose parent is missing, counts as right, and so do equal
    // centres.
    if (!node.parentId())
        return true;
    const std::optional<ZarnNode> parent = map.nodeById(*node.parentId());
    if (!parent)
        return true;
    const double centre = node.positionX() + NodeLayout::sizeFor(node).width() / 2;
    const double parentCentre = parent->positionX() + NodeLayout::sizeFor(*parent).width() / 2;
    return centre >= parentCentre;
}

QString xmlSafe(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        // A valid surrogate pair is copied intact; lone surrogates, U+FFFE, U+FFFF and C0 controls
        // other than tab, LF and CR are dropped.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            result += c;
            result += text[++i];
            continue;
        }
        if (c.isSurrogate() || u == 0xFFFE || u == 0xFFFF)
            continue;
        if (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r')
            continue;
        result += c;
    }
    return result;
}

Forest forestOf(const ZarnMap& map) {
    const QList<ZarnNode>& nodes = map.nodes();
    QHash<QString, int> index;
    index.reserve(nodes.size());
    for (int i = 0; i < int(nodes.size()); ++i)
        index.insert(nodes[i].id(), i); // a repeated id keeps its last node, as lookups by id find one
    Forest forest;
    forest.children.resize(nodes.size());
    QList<bool> reachable(nodes.size(), false);
    int root = -1;
    for (int i = 0; i < int(nodes.size()); ++i) {
        const std::optional<QString>& parent = nodes[i].parentId();
        const int p = parent ? index.value(*parent, -1) : -1;
        // A parent id that is not found, or one that points at the node itself, makes the node a
        // top. Only the first parentless node holding the map's root id becomes root; any later
        // one is just a top.
        if (p >= 0 && p != i)
            forest.children[p].append(i);
        else if (root < 0 && nodes[i].id() == map.rootNodeId())
            root = i;
        else
            forest.tops.append(i);
    }
    // Prepending guarantees tops[0] is the root when one was found, which encode relies on.
    if (root >= 0)
        forest.tops.prepend(root);
    // Nodes caught in a parent cycle are reached from no top: the first of each becomes a top itself.
    QList<int> stack = forest.tops;
    while (!stack.isEmpty()) {
        const int i = stack.takeLast();
        if (reachable[i])
            continue;
        reachable[i] = true;
        stack.append(forest.children[i]);
    }
    // The first unreachable node in list order becomes a top and is removed from every children
    // list, which turns its cycle into a tree below it. If A's parent is B and B's parent is A, A
    // becomes a top, leaves B's children, and B stays under A.
    for (int i = 0; i < int(nodes.size()); ++i) {
        if (reachable[i])
            continue;
        for (QList<int>& children : forest.children)
            children.removeAll(i);
        forest.tops.append(i);
        stack = {i};
        while (!stack.isEmpty()) {
            const int j = stack.takeLast();
            if (reachable[j])
                continue;
            reachable[j] = true;
            stack.append(forest.children[j]);
        }
    }
    return forest;
}

} // namespace interchange
