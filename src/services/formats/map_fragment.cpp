/*
 * Converts map fragments between the clipboard forms: this program's JSON, OPML and tab-indented
 * text. branchOf cuts a branch out of a map, and the encoders walk a fragment parents first. Each
 * decoder first refuses oversized input by byte size and node count, then builds nodes. The JSON
 * and OPML decoders pass those nodes through repaired, which makes ids unique, cuts cycles and
 * dangling parents, and checks arrows. decodePlainText builds its fragment directly instead,
 * giving each line a numeric id and a column position. MapIndex supplies the parent and child
 * lookups and the preorder walks used by repair, branch copying and OPML output.
 */
#include "services/formats/map_fragment.h"

#include "l10n/app_localizations.h"
#include "models/exact_json.h"
#include "models/map_index.h"
#include "services/formats/opml_import_service.h"
#include "services/formats/outline_format_error.h"

#include <QHash>
#include <QSet>
#include <QXmlStreamWriter>
#include <cmath>
#include <utility>
#include <vector>

// Copies each node without a parent id, in fragment order; after repair these are the branch
// roots.
QList<ZarnNode> MapFragment::tops() const {
    QList<ZarnNode> result;
    for (const ZarnNode& node : nodes) {
        if (!node.parentId())
            result.append(node);
    }
    return result;
}

namespace map_fragment {

namespace {

double finiteOrZero(double value) {
    return std::isfinite(value) ? value : 0;
}

QString cutText(const QString& text) {
    // Example: with the limit of 10000, a longer text keeps its first 10000 units, or only 9999
    // when unit 9999 is the first half of a surrogate pair.
    if (text.size() <= kMaxTextLength)
        return text;
    qsizetype length = kMaxTextLength;
    if (text.at(length - 1).isHighSurrogate())
        --length; // never split a character in two
    return text.left(length);
}

// Puts any list of nodes and arrows in the fragment's shape: first of repeated ids kept, parents that
// are missing or close a cycle cut, parents before children (each branch contiguous), texts cut to the
// editor's limit (notes are kept whole), coordinates finite, arrows only between two different nodes of the
// fragment, once.
MapFragment repaired(const QList<ZarnNode>& input, const QList<ZarnEdge>& edges) {
    QList<ZarnNode> nodes;
    nodes.reserve(input.size());
    QSet<QString> ids;
    ids.reserve(input.size());
    // Keeps only the first node with each id; later nodes with the same id are dropped.
    for (const ZarnNode& node : input) {
        if (ids.contains(node.id()))
            continue;
        ids.insert(node.id());
        nodes.append(node);
    }
    // Index positions match positions in nodes, so order holds indices into the deduplicated list.
    const MapIndex index(nodes);
    std::vector<bool> visited(size_t(nodes.size()), false);
    QList<qsizetype> order;
    order.reserve(nodes.size());
    QSet<qsizetype> tops;
    // A node whose parent is not found, or is itself, starts a branch; preorder appends its
    // subtree and marks it visited, so parents precede children and each branch stays contiguous.
    for (int i = 0; i < index.count(); ++i) {
        if (index.parentOf(i) < 0 || index.parentOf(i) == i) {
            tops.insert(i);
            index.preorder(i, visited, order);
        }
    }
    // What is left hangs in parent cycles: the first such node starts a branch.
    for (int i = 0; i < index.count(); ++i) {
        // Example: A's parent is B and B's parent is A; neither is a top, so A, coming first,
        // becomes one and its walk reaches B.
        if (!visited[size_t(i)]) {
            tops.insert(i);
            index.preorder(i, visited, order);
        }
    }

    MapFragment fragment;
    fragment.nodes.reserve(nodes.size());
    for (const qsizetype i : std::as_const(order)) {
        const ZarnNode& node = nodes[i];
        ZarnNodeFields fields = node.fields();
        // Clearing the parent of every top is what cuts missing parents and cycles.
        if (tops.contains(i))
            fields.parentId.reset();
        fields.text = cutText(fields.text);
        fields.positionX = finiteOrZero(fields.positionX);
        fields.positionY = finiteOrZero(fields.positionY);
        fields.manualOffsetX = finiteOrZero(fields.manualOffsetX);
        fields.manualOffsetY = finiteOrZero(fields.manualOffsetY);
        // Unchanged nodes are appended as they are; only altered ones are rebuilt from their
        // fields.
        if (fields == node.fields())
            fragment.nodes.append(node);
        else
            fragment.nodes.append(ZarnNode(std::move(fields)));
    }

    QSet<std::pair<QString, QString>> pairs;
    for (const ZarnEdge& edge : edges) {
        // Only reference arrows survive; ids is the deduplicated set, so both ends exist in the
        // fragment.
        if (!edge.isReference() || edge.fromNodeId() == edge.toNodeId() || !ids.contains(edge.fromNodeId()) ||
            !ids.contains(edge.toNodeId()))
            continue;
        const std::pair<QString, QString> ends{edge.fromNodeId(), edge.toNodeId()};
        // Pairs are ordered, so A to B and B to A are both kept, while a second A to B is dropped.
        if (pairs.contains(ends))
            continue;
        pairs.insert(ends);
        fragment.references.append(edge);
    }
    return fragment;
}

// A byte count, not a node count; each decoder calls this before parsing.
void refuseOversized(qsizetype bytes) {
    if (bytes > kMaxBytes)
        throw MapFragmentError(MapFragmentError::Kind::tooLarge);
}

QString labelFor(const ZarnNode& node) {
    QString text = node.text();
    // CRLF is replaced first so it becomes one space, not two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text = text.trimmed();
    // A blank node with an image is labelled with the image name.
    if (text.isEmpty() && node.imageName())
        text = node.imageName()->trimmed();
    // An empty line would be lost on the way back and hand the node's children to its neighbour.
    return text.isEmpty() ? systemL10n().outlineUnlabelledIdea() : text;
}

// Depth of each node below the fragment's tops; parents come first.
QList<int> depthsOf(const MapFragment& fragment) {
    QHash<QString, int> depthById;
    QList<int> depths;
    depths.reserve(fragment.nodes.size());
    for (const ZarnNode& node : fragment.nodes) {
        // A parent not yet seen counts as depth -1, so its child lands at depth 0; this relies on
        // parents coming first.
        const int depth = node.parentId() ? depthById.value(*node.parentId(), -1) + 1 : 0;
        depthById.insert(node.id(), depth);
        depths.append(depth);
    }
    return depths;
}

// Bullets that word processors and plain-text lists put before an item.
bool isBullet(QChar c) {
    switch (c.unicode()) {
    case '-':
    case '*':
    case '+':
    case 0x2022: // •
    case 0x25E6: // ◦
    case 0x25AA: // ▪
    case 0x25CF: // ●
    case 0x25CB: // ○
    case 0x2023: // ‣
    case 0x2013: // –
    case 0x00B7: // ·
        return true;
    default:
        return false;
    }
}

bool isIndentSpace(QChar c) {
    // A plain space and a no-break space each count one column.
    return c == QLatin1Char(' ') || c == QChar(0x00A0);
}

} // namespace

MapFragment branchOf(const ZarnMap& map, const QString& nodeId) {
    const QList<ZarnNode>& nodes = map.nodes();
    const std::shared_ptr<const MapIndex> indexHolder = MapIndex::of(map);
    const MapIndex& index = *indexHolder;
    // An unknown id gives an empty fragment.
    const int start = index.indexOf(nodeId);
    if (start < 0)
        return {};
    std::vector<bool> visited(size_t(nodes.size()), false);
    QList<qsizetype> order;
    // The visited flags stop a parent cycle from walking forever; order receives the branch in
    // preorder.
    index.preorder(start, visited, order);

    MapFragment fragment;
    QSet<QString> ids;
    fragment.nodes.reserve(order.size());
    for (const qsizetype i : std::as_const(order)) {
        const ZarnNode& node = nodes[i];
        ids.insert(node.id());
        // Only the branch's top loses its parent, so the branch can be hung anywhere when pasted.
        fragment.nodes.append(i == start ? node.copyWith({.clearParentId = true}) : node);
    }
    for (const ZarnEdge& edge : map.edges()) {
        // Arrows with an end outside the branch are left out.
        if (edge.isReference() && ids.contains(edge.fromNodeId()) && ids.contains(edge.toNodeId()))
            fragment.references.append(edge);
    }
    return fragment;
}

QByteArray encodeJson(const MapFragment& fragment) {
    return json::writeToBytes(
        [&](JsonSink& sink) {
            sink.startObject();
            // A format marker with version 1, followed by nodes and reference edges in the map
            // format's own JSON.
            sink.key("zarnmapFragment");
            sink.integer(1);
            sink.key("nodes");
            sink.startArray();
            for (const ZarnNode& node : fragment.nodes)
                node.toJson(sink);
            sink.endArray();
            sink.key("edges");
            sink.startArray();
            for (const ZarnEdge& edge : fragment.references)
                edge.toJson(sink);
            sink.endArray();
            sink.endObject();
        },
        false);
}

QString encodePlainText(const MapFragment& fragment) {
    const QList<int> depths = depthsOf(fragment);
    QString text;
    for (qsizetype i = 0; i < fragment.nodes.size(); ++i) {
        // qMax guards against a negative depth. Example: root, child and grandchild give
        // "root\n\tchild\n\t\tgrandchild\n".
        text += QString(qMax(0, depths[i]), QLatin1Char('\t'));
        text += labelFor(fragment.nodes[i]);
        text += QLatin1Char('\n');
    }
    return text;
}

QByteArray encodeOpml(const MapFragment& fragment, const QString& title) {
    const MapIndex index(fragment.nodes);

    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("opml"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("2.0"));
    xml.writeStartElement(QStringLiteral("head"));
    xml.writeTextElement(QStringLiteral("title"), title);
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("body"));
    // Depth first without recursion: each entry is a node and how many of its children are written.
    std::vector<std::pair<int, size_t>> stack;
    std::vector<bool> written(size_t(fragment.nodes.size()), false);
    const auto open = [&](int i) {
        const ZarnNode& node = fragment.nodes[i];
        written[size_t(i)] = true;
        xml.writeStartElement(QStringLiteral("outline"));
        // Empty texts get the placeholder label, so every outline has visible text.
        xml.writeAttribute(QStringLiteral("text"), node.text().isEmpty() ? labelFor(node) : node.text());
        if (node.notes() && !node.notes()->isEmpty())
            xml.writeAttribute(QStringLiteral("_note"), *node.notes());
        stack.emplace_back(i, 0);
    };
    // Only nodes without a parent start an outline; written keeps a node reached twice from being
    // written again.
    for (int top = 0; top < index.count(); ++top) {
        if (written[size_t(top)] || fragment.nodes[top].parentId())
            continue;
        open(top);
        while (!stack.empty()) {
            // i and next are references into the stack's last entry.
            auto& [i, next] = stack.back();
            const std::span<const int> below = index.childrenOf(i);
            while (next < below.size() && written[size_t(below[next])])
                ++next;
            if (next < below.size()) {
                // next is advanced before open pushes a new entry, because the push can move the
                // stack's storage, and the reference is not used again this round.
                open(below[next++]);
            } else {
                // With all children done, this outline is closed and the parent resumes at its
                // saved next count.
                xml.writeEndElement();
                stack.pop_back();
            }
        }
    }
    xml.writeEndElement(); // body
    xml.writeEndElement(); // opml
    xml.writeEndDocument();
    return bytes;
}

MapFragment decodeJson(const QByteArray& bytes) {
    // The steps run in order: byte limit, parse, node-count limit, then build, so an oversized
    // node array is refused before any node is built.
    refuseOversized(bytes.size());
    rapidjson::Document document;
    const rapidjson::ParseResult parsed = json::parseExact<rapidjson::kParseDefaultFlags>(
        document, bytes.constData(), static_cast<size_t>(bytes.size()));
    if (parsed.IsError() || !document.IsObject())
        throw MapFragmentError(MapFragmentError::Kind::invalid);
    const auto nodesMember = document.FindMember("nodes");
    if (nodesMember == document.MemberEnd() || !nodesMember->value.IsArray())
        throw MapFragmentError(MapFragmentError::Kind::invalid);
    const rapidjson::Value& nodesArray = nodesMember->value;
    if (nodesArray.Size() > rapidjson::SizeType(kMaxNodes))
        throw MapFragmentError(MapFragmentError::Kind::tooLarge);
    QList<ZarnNode> nodes;
    QList<ZarnEdge> edges;
    try {
        nodes.reserve(nodesArray.Size());
        for (const rapidjson::Value& node : nodesArray.GetArray()) {
            if (!node.IsObject())
                throw MapFragmentError(MapFragmentError::Kind::invalid);
            nodes.append(ZarnNode::fromJson(node));
        }
        const auto edgesMember = document.FindMember("edges");
        // Edges are optional; a missing or null member means there are none.
        if (edgesMember != document.MemberEnd() && !edgesMember->value.IsNull()) {
            if (!edgesMember->value.IsArray())
                throw MapFragmentError(MapFragmentError::Kind::invalid);
            for (const rapidjson::Value& edge : edgesMember->value.GetArray()) {
                if (!edge.IsObject())
                    throw MapFragmentError(MapFragmentError::Kind::invalid);
                edges.append(ZarnEdge::fromJson(edge));
            }
        }
    } catch (const JsonReadError&) {
        throw MapFragmentError(MapFragmentError::Kind::invalid);
    }
    return repaired(nodes, edges);
}

MapFragment decodePlainText(const QString& text) {
    // Two bytes per UTF-16 unit, so the byte limit applies to the string's memory size.
    refuseOversized(text.size() * 2);
    // Count first, so a huge paste is refused before anything is built.
    qsizetype lines = 0;
    bool blank = true;
    for (const QChar c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            // A line counts only if it holds a non-space character, so blank lines and the empty
            // gap inside CRLF add nothing. Example: "a\r\n\r\n  b" counts 2.
            lines += blank ? 0 : 1;
            blank = true;
        } else if (blank && !c.isSpace()) {
            blank = false;
        }
    }
    lines += blank ? 0 : 1;
    if (lines > kMaxNodes)
        throw MapFragmentError(MapFragmentError::Kind::tooLarge);

    QList<ZarnNode> nodes;
    nodes.reserve(lines);
    // Open ancestors: indentation width and node id, deepest last.
    std::vector<std::pair<qsizetype, QString>> open;
    qsizetype row = 0;
    qsizetype lineStart = 0;
    const qsizetype size = text.size();
    // The <= lets a last line without a trailing break be read; a break at the very end yields one
    // empty line, which is skipped.
    while (lineStart <= size) {
        qsizetype lineEnd = lineStart;
        while (lineEnd < size && text[lineEnd] != QLatin1Char('\n') && text[lineEnd] != QLatin1Char('\r'))
            ++lineEnd;
        const QStringView line = QStringView(text).mid(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        // CRLF is consumed as a single break.
        if (lineEnd < size && text[lineEnd] == QLatin1Char('\r') && lineStart < size &&
            text[lineStart] == QLatin1Char('\n'))
            ++lineStart;

        qsizetype width = 0;
        qsizetype at = 0;
        for (; at < line.size(); ++at) {
            // Example: a tab and one space give width 3.
            if (line[at] == QLatin1Char('\t'))
                width += 2;
            else if (isIndentSpace(line[at]))
                width += 1;
            else
                break;
        }
        QStringView label = line.mid(at).trimmed();
        if (label.isEmpty())
            continue;
        // The bullet is dropped only when whitespace follows and text remains: "- item" becomes
        // "item", while "-5" and a lone "-" stay as they are.
        if (label.size() > 1 && isBullet(label[0]) && label[1].isSpace() && !label.mid(2).trimmed().isEmpty())
            label = label.mid(2).trimmed();

        // Ancestors at the same or a deeper width are closed. Example: "a", "  b" and " c" have
        // widths 0, 2 and 1; at c, b is closed and a stays, so c is a's child at depth 1.
        while (!open.empty() && open.back().first >= width)
            open.pop_back();
        const int depth = int(open.size());
        // The id is the node's position as a decimal string; rows are laid out as a column
        // indented by depth, with colour index (depth + 1) mod 6.
        ZarnNodeFields fields{.id = QString::number(nodes.size()),
                              .text = cutText(label.toString()),
                              .positionX = depth * kIndentStep,
                              .positionY = double(row++) * kRowStep,
                              .colorIndex = (depth + 1) % 6};
        if (!open.empty())
            fields.parentId = open.back().second;
        open.emplace_back(width, fields.id);
        nodes.append(ZarnNode(std::move(fields)));
    }
    MapFragment fragment;
    fragment.nodes = std::move(nodes);
    return fragment;
}

MapFragment decodeOpml(const QByteArray& bytes) {
    refuseOversized(bytes.size());
    // An upper bound of the outline elements, so a huge outline is refused before it is parsed.
    qsizetype elements = 0;
    // Counts each "outline" right after '<' or ':', which covers start tags with or without a
    // prefix; unprefixed closing tags "</outline" are not counted.
    for (qsizetype at = bytes.indexOf("outline"); at >= 0; at = bytes.indexOf("outline", at + 7)) {
        if (at > 0 && (bytes[at - 1] == '<' || bytes[at - 1] == ':'))
            ++elements;
    }
    if (elements > kMaxNodes)
        throw MapFragmentError(MapFragmentError::Kind::tooLarge);
    ZarnMap outline;
    try {
        // Positions are the outline's column; heights are not measured for text that is re-placed anyway.
        outline = OpmlImportService::parseOpml(bytes, QString(), [](const ZarnNode&) { return 76.0; });
    } catch (const OutlineFormatError&) {
        // Any OPML reader error becomes invalid.
        throw MapFragmentError(MapFragmentError::Kind::invalid);
    }
    QList<ZarnNode> nodes;
    nodes.reserve(outline.nodes().size());
    for (const ZarnNode& node : outline.nodes()) {
        if (node.id() == outline.rootNodeId())
            continue; // the document title, not part of the outline
        // Children of the title become branch tops.
        nodes.append(node.parentId() == outline.rootNodeId() ? node.copyWith({.clearParentId = true}) : node);
    }
    // Checked again, since the count above was taken from the raw text.
    if (nodes.size() > kMaxNodes)
        throw MapFragmentError(MapFragmentError::Kind::tooLarge);
    return repaired(nodes, {});
}

MapFragment normalized(const MapFragment& fragment) {
    return repaired(fragment.nodes, fragment.references);
}

bool looksLikeOpml(const QString& text) {
    // Only the first 4096 characters after leading whitespace are examined, so the opml tag must
    // appear within them.
    const QStringView start = QStringView(text).trimmed().left(4096);
    return start.startsWith(QLatin1String("<opml")) ||
           (start.startsWith(QLatin1String("<?xml")) && start.contains(QLatin1String("<opml")));
}

} // namespace map_fragment
