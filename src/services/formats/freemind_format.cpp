/*
 * Reads FreeMind and Freeplane XML into an ImportedMapBuilder, and writes a map back out as that
 * XML. parse decodes the bytes, walks the node elements depth-first with an explicit stack so that
 * builder indexes follow document order with parents before children, and fills each node through
 * readNode. Arrows are kept as pending until every node and its ID is known, then resolved;
 * colours by depth fill the gaps, and the root's text gives the title. encode gets a forest from
 * the map, writes it with explicit enter and leave steps, and derives each node's ID from its list
 * index so that arrowlink DESTINATION attributes can name their targets.
 */
#include "services/formats/freemind_format.h"

#include "l10n/app_localizations.h"
#include "services/formats/html_text.h"
#include "services/formats/outline_format_error.h"
#include "services/formats/xml_encoding.h"
#include "services/formats/xml_utils.h"

#include <QHash>
#include <QXmlStreamWriter>
#include <cstring>

namespace {

// Only element nodes match, and the name comparison is exact and case-sensitive, so text and
// comment nodes never match.
bool is(const pugi::xml_node& node, const char* name) {
    return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
}

// A missing attribute yields pugixml's empty attribute, whose value is an empty string, so callers
// get an empty QString rather than a failure.
QString attribute(const pugi::xml_node& node, const char* name) {
    return xml_utils::toQString(node.attribute(name).value());
}

// Empty sides are skipped so that no stray separator appears: ("a", "") gives "a", and ("a", "b")
// gives "a\n\nb".
QString joinedNotes(const QString& first, const QString& second) {
    if (first.isEmpty())
        return second;
    if (second.isEmpty())
        return first;
    return first + QStringLiteral("\n\n") + second;
}

// An arrow can point at a node that has not been read yet, so `from` is the source's builder index
// and `destination` is the raw ID text, resolved only after the walk ends.
struct PendingArrow {
    int from;
    QString destination;
    QString label;
};

// Reads one node element's own content (not its children) into `fields`.
void readNode(const pugi::xml_node& element, ZarnNodeFields& fields, bool& hasColour, bool& isFree,
              int& dropped) {
    QString text = attribute(element, "TEXT");
    // TEXT wins whenever the attribute exists, even if it is empty; LOCALIZED_TEXT is read only
    // when TEXT is absent.
    if (!element.attribute("TEXT"))
        text = attribute(element, "LOCALIZED_TEXT");
    // Leading whitespace is ignored, so an attribute holding "  <HTML>..." is still parsed as
    // markup, and its bold and italic become style ranges.
    if (text.trimmed().startsWith(QLatin1String("<html"), Qt::CaseInsensitive)) {
        HtmlText html = html_text::fromMarkup(text);
        fields.text = html.text;
        fields.textStyles = html.styles;
    } else {
        fields.text = text;
    }
    QString notes;
    bool boldFont = false, italicFont = false;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (is(child, "richcontent")) {
            const QString type = attribute(child, "TYPE").toUpper();
            HtmlText html = html_text::fromElement(child);
            // A NODE richcontent replaces whatever the TEXT attribute gave, styles included.
            if (type == QLatin1String("NODE")) {
                fields.text = html.text;
                fields.textStyles = html.styles;
            } else if (type == QLatin1String("NOTE") || type == QLatin1String("DETAILS")) {
                // DETAILS text goes before the notes gathered so far and NOTE text after them, so
                // details come first whichever element appears first.
                notes = type == QLatin1String("DETAILS") ? joinedNotes(html.text, notes)
                                                         : joinedNotes(notes, html.text);
            }
        } else if (is(child, "hook")) {
            const QString name = attribute(child, "NAME");
            // The FreeNode hook marks a floating node; a hook whose name contains NodeNote carries
            // a note in its text child.
            if (name == QLatin1String("FreeNode"))
                isFree = true;
            else if (name.contains(QLatin1String("NodeNote")))
                notes = joinedNotes(notes, xml_utils::textContent(child.child("text")).trimmed());
        } else if (is(child, "icon") || is(child, "attribute")) {
            // These have no place in the map; the count is returned to the caller as droppedItems.
            ++dropped;
        } else if (is(child, "font")) {
            // Only the literal "true" turns a style on, and a later font element overrides an
            // earlier one.
            boldFont = QString::fromUtf8(child.attribute("BOLD").value()) == QLatin1String("true");
            italicFont = QString::fromUtf8(child.attribute("ITALIC").value()) == QLatin1String("true");
        }
    }
    // Font-wide bold or italic becomes one range over the whole text, but only when the HTML gave
    // no ranges of its own. For example, text "Plan" with BOLD="true" gives a bold range from 0 to
    // 4; empty text gets no range.
    if ((boldFont || italicFont) && fields.textStyles.isEmpty() && !fields.text.isEmpty())
        fields.textStyles = {
            ZarnTextStyleRange(0, int(fields.text.size()), std::nullopt, boldFont, italicFont)};
    if (!notes.isEmpty())
        fields.notes = notes;
    const QString link = attribute(element, "LINK").trimmed();
    if (!link.isEmpty())
        fields.link = link;
    fields.isCollapsed = QString::fromUtf8(element.attribute("FOLDED").value()) == QLatin1String("true");
    // The background colour is tried first and the text colour is the fallback. When neither
    // parses, hasColour stays false and colorIndex 0 is only a placeholder, which colourByDepth
    // later replaces.
    std::optional<int> colour = interchange::nearestColorIndex(attribute(element, "BACKGROUND_COLOR"));
    if (!colour)
        colour = interchange::nearestColorIndex(attribute(element, "COLOR"));
    hasColour = colour.has_value();
    fields.colorIndex = colour.value_or(0);
}

// Any other POSITION value, or none, gives automatic, and build then balances those children
// across both sides.
ImportedMapBuilder::Side sideOf(const pugi::xml_node& element) {
    // Freeplane 1.12 writes "top_or_left" and "bottom_or_right" for the two sides.
    const QString position = attribute(element, "POSITION");
    if (position == QLatin1String("left") || position == QLatin1String("top_or_left"))
        return ImportedMapBuilder::Side::left;
    if (position == QLatin1String("right") || position == QLatin1String("bottom_or_right"))
        return ImportedMapBuilder::Side::right;
    return ImportedMapBuilder::Side::automatic;
}

} // namespace

namespace freemind_format {

// Throws on XML that does not parse, and on a document without a map element holding a node
// element.
ImportedMaps parse(const QByteArray& bytes, const QString& fallbackTitle) {
    const AppLocalizations& l10n = systemL10n();
    pugi::xml_document document;
    // Decoding the bytes leniently and then re-encoding them means pugixml always receives UTF-8.
    // A non-empty result is the parser's message, which is carried in the error.
    if (const std::optional<QString> error =
            xml_utils::parseUtf8(document, xml_encoding::decodeLenient(bytes).toUtf8()))
        throw OutlineFormatError(l10n.interchangeNotFreeMind(), *error);
    const pugi::xml_node mapElement = document.child("map");
    if (!mapElement || !mapElement.child("node"))
        throw OutlineFormatError(l10n.interchangeNotFreeMind());

    ImportedMapBuilder builder;
    QList<bool> hasColour;
    QHash<QString, int> indexById;
    QList<PendingArrow> arrows;
    int dropped = 0;
    // This is the index of the first node added, which is the first node element under map.
    int root = -1;
    struct Frame {
        pugi::xml_node element;
        int parent;
    };
    QList<Frame> stack;
    // Siblings are pushed last to first so that takeLast pops them in document order. builder.add
    // reads its parent's entry, so every parent must already have been added.
    for (pugi::xml_node node = mapElement.last_child(); node; node = node.previous_sibling()) {
        if (is(node, "node"))
            stack.append({node, ImportedMapBuilder::topLevel});
    }
    while (!stack.isEmpty()) {
        const Frame frame = stack.takeLast();
        ZarnNodeFields fields;
        bool colour = false, isFree = false;
        readNode(frame.element, fields, colour, isFree, dropped);
        // The node is a direct child of a top-level node; frame.parent holds a builder index, not
        // an XML node.
        const bool rootChild = frame.parent != ImportedMapBuilder::topLevel &&
                               builder.parentOf(frame.parent) == ImportedMapBuilder::topLevel;
        // A free node directly under the root is lifted to top level. Free nodes deeper down stay
        // under their parents, and the lifted node's own children still hang under it.
        const int parent = isFree && rootChild ? ImportedMapBuilder::topLevel : frame.parent;
        const int index =
            builder.add(std::move(fields), parent,
                        rootChild && !isFree ? sideOf(frame.element) : ImportedMapBuilder::Side::automatic);
        hasColour.append(colour);
        if (root < 0)
            root = index;
        const QString id = attribute(frame.element, "ID");
        // The first node with a given ID is the only one an arrow can reach; later duplicates are
        // ignored.
        if (!id.isEmpty() && !indexById.contains(id))
            indexById.insert(id, index);
        for (pugi::xml_node child = frame.element.first_child(); child; child = child.next_sibling()) {
            if (!is(child, "arrowlink"))
                continue;
            // The label is taken from the middle, then the source, then the target label,
            // whichever is the first non-empty one.
            QString label = attribute(child, "MIDDLE_LABEL");
            if (label.isEmpty())
                label = attribute(child, "SOURCE_LABEL");
            if (label.isEmpty())
                label = attribute(child, "TARGET_LABEL");
            arrows.append({index, attribute(child, "DESTINATION"), label});
        }
        for (pugi::xml_node child = frame.element.last_child(); child; child = child.previous_sibling()) {
            if (is(child, "node"))
                stack.append({child, index});
        }
    }
    for (const PendingArrow& arrow : std::as_const(arrows)) {
        // An unknown destination gives -1, which addReference ignores, as it does self-arrows and
        // repeated arrows.
        const int to = indexById.value(arrow.destination, -1);
        builder.addReference(arrow.from, to, arrow.label);
    }
    // hasColour lines up with builder indexes because it gets exactly one entry for each add.
    builder.colourByDepth(hasColour);
    QString title = builder.node(root).text.simplified();
    if (title.isEmpty())
        title = fallbackTitle.trimmed().isEmpty() ? l10n.outlineImportedMapTitle() : fallbackTitle;
    return {builder.build(title, root), {}, dropped};
}

// Produces only an empty map element when the map has no nodes.
QByteArray encode(const ZarnMap& map) {
    const QList<ZarnNode>& nodes = map.nodes();
    const interchange::Forest forest = interchange::forestOf(map);
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartElement(QStringLiteral("map"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0.1"));
    if (forest.tops.isEmpty()) {
        xml.writeEndElement();
        return bytes;
    }
    // IDs derived from list indexes are unique within the file, so arrows need no stored ids:
    // index 3 becomes "ID_3".
    const auto nodeId = [](int index) { return QStringLiteral("ID_%1").arg(index); };
    QHash<QString, int> indexOf;
    // When ids repeat, insert overwrites, so the last node holding an id is the one found.
    for (int i = 0; i < int(nodes.size()); ++i)
        indexOf.insert(nodes[i].id(), i);
    QHash<int, QList<const ZarnEdge*>> arrowsFrom;
    for (const ZarnEdge& edge : map.edges()) {
        // Only reference edges whose ends both exist and differ are written, grouped by source
        // index so that each node writes its own arrowlinks.
        if (edge.isReference() && indexOf.contains(edge.fromNodeId()) && indexOf.contains(edge.toNodeId()) &&
            edge.fromNodeId() != edge.toNodeId())
            arrowsFrom[indexOf.value(edge.fromNodeId())].append(&edge);
    }

    // forestOf puts the map's root first when it finds it; otherwise this is the first top-level
    // node.
    const int root = forest.tops.first();
    // Free nodes travel as children of the root marked free, after its own children.
    struct Step {
        int index;
        bool leaving;
        bool free;
    };
    QList<Step> stack{{root, false, false}};
    while (!stack.isEmpty()) {
        const Step step = stack.takeLast();
        if (step.leaving) {
            xml.writeEndElement();
            continue;
        }
        const ZarnNode& node = nodes[step.index];
        xml.writeStartElement(QStringLiteral("node"));
        xml.writeAttribute(QStringLiteral("ID"), nodeId(step.index));
        xml.writeAttribute(QStringLiteral("TEXT"), interchange::xmlSafe(node.text()));
        if (node.link() && !node.link()->isEmpty())
            xml.writeAttribute(QStringLiteral("LINK"), interchange::xmlSafe(*node.link()));
        if (node.isCollapsed())
            xml.writeAttribute(QStringLiteral("FOLDED"), QStringLiteral("true"));
        // Only nodes whose parent is the root get POSITION, and their side is judged from geometry
        // rather than from any stored side.
        const bool rootChild =
            node.parentId() && step.index != root && nodes[step.index].parentId() == nodes[root].id();
        if (rootChild)
            xml.writeAttribute(QStringLiteral("POSITION"), interchange::isOnRightSide(map, node)
                                                               ? QStringLiteral("right")
                                                               : QStringLiteral("left"));
        // Every node gets its palette colour; on reimport, nearestColorIndex maps the colour back
        // by hue.
        xml.writeAttribute(QStringLiteral("BACKGROUND_COLOR"), interchange::colorName(node.colorIndex()));
        if (step.free) {
            xml.writeEmptyElement(QStringLiteral("hook"));
            xml.writeAttribute(QStringLiteral("NAME"), QStringLiteral("FreeNode"));
        }
        if (node.notes() && !node.notes()->isEmpty()) {
            xml.writeStartElement(QStringLiteral("richcontent"));
            xml.writeAttribute(QStringLiteral("TYPE"), QStringLiteral("NOTE"));
            xml.writeStartElement(QStringLiteral("html"));
            xml.writeEmptyElement(QStringLiteral("head"));
            xml.writeStartElement(QStringLiteral("body"));
            // One paragraph per line; an empty line is an empty paragraph.
            for (const QString& line : interchange::xmlSafe(*node.notes()).split(u'\n'))
                xml.writeTextElement(QStringLiteral("p"), line);
            xml.writeEndElement();
            xml.writeEndElement();
            xml.writeEndElement();
        }
        for (const ZarnEdge* arrow : arrowsFrom.value(step.index)) {
            xml.writeEmptyElement(QStringLiteral("arrowlink"));
            xml.writeAttribute(QStringLiteral("DESTINATION"), nodeId(indexOf.value(arrow->toNodeId())));
            if (!arrow->label().isEmpty())
                xml.writeAttribute(QStringLiteral("MIDDLE_LABEL"), interchange::xmlSafe(arrow->label()));
            xml.writeAttribute(QStringLiteral("ENDARROW"), QStringLiteral("Default"));
        }
        // The leave step is pushed before the children, so it pops after them and closes this node
        // element only once the subtree is written.
        stack.append({step.index, true, false});
        if (step.index == root) {
            // The other tops are pushed before the root's children, so they pop after them and are
            // written inside the root element, flagged free.
            for (qsizetype k = forest.tops.size() - 1; k >= 1; --k)
                stack.append({forest.tops[k], false, true});
        }
        const QList<int>& children = forest.children[step.index];
        for (qsizetype k = children.size() - 1; k >= 0; --k)
            stack.append({children[k], false, false});
    }
    xml.writeEndElement();
    return bytes;
}

} // namespace freemind_format
