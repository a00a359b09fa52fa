/*
 * Writes a map as an OPML document. The first top of the forest supplies the title, and its
 * children become the top-level outlines, followed by the other tops with their subtrees; the root
 * itself gets no outline. The order list is computed first, and both the expansionState indices
 * and the nesting pass depend on it.
 */
#include "services/formats/opml_export.h"

#include "services/formats/imported_map_builder.h"

#include <QXmlStreamWriter>

namespace opml_export {

QByteArray encode(const ZarnMap& map) {
    const QList<ZarnNode>& nodes = map.nodes();
    const interchange::Forest forest = interchange::forestOf(map);
    QList<int> order; // outlines in document order, the root left out
    {
        QList<int> stack;
        for (qsizetype k = forest.tops.size() - 1; k >= 1; --k)
            stack.append(forest.tops[k]);
        if (!forest.tops.isEmpty()) {
            const QList<int>& children = forest.children[forest.tops.first()];
            for (qsizetype k = children.size() - 1; k >= 0; --k)
                stack.append(children[k]);
        }
        while (!stack.isEmpty()) {
            const int index = stack.takeLast();
            order.append(index);
            const QList<int>& children = forest.children[index];
            for (qsizetype k = children.size() - 1; k >= 0; --k)
                stack.append(children[k]);
        }
    }
    // The positions in order, counting from 0, of outlines that have children and are not
    // collapsed. With order [a, a1, b] and only a having children, the value is "0".
    QStringList expanded;
    for (qsizetype k = 0; k < order.size(); ++k) {
        if (!forest.children[order[k]].isEmpty() && !nodes[order[k]].isCollapsed())
            expanded.append(QString::number(k));
    }

    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("opml"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("2.0"));
    xml.writeStartElement(QStringLiteral("head"));
    const QString title = forest.tops.isEmpty() ? map.title() : nodes[forest.tops.first()].text();
    xml.writeTextElement(QStringLiteral("title"), interchange::xmlSafe(title));
    xml.writeTextElement(QStringLiteral("expansionState"), expanded.join(u','));
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("body"));
    // Closes the outlines of the nodes that are not ancestors of the next one.
    QList<int> open;
    // A node whose parent is the unwritten root, or that has no parent, closes every open outline.
    // For order [a, a1, b], with a1 under a and b under the root, b closes a1 and then a.
    QHash<int, int> parentOf;
    for (int i = 0; i < int(forest.children.size()); ++i) {
        for (const int child : forest.children[i])
            parentOf.insert(child, i);
    }
    for (const int index : std::as_const(order)) {
        const int parent = parentOf.value(index, -1);
        while (!open.isEmpty() && open.last() != parent) {
            open.removeLast();
            xml.writeEndElement();
        }
        const ZarnNode& node = nodes[index];
        xml.writeStartElement(QStringLiteral("outline"));
        xml.writeAttribute(QStringLiteral("text"), interchange::xmlSafe(node.text()));
        if (node.notes() && !node.notes()->isEmpty())
            xml.writeAttribute(QStringLiteral("_note"), interchange::xmlSafe(*node.notes()));
        if (node.link() && !node.link()->isEmpty()) {
            xml.writeAttribute(QStringLiteral("type"), QStringLiteral("link"));
            xml.writeAttribute(QStringLiteral("url"), interchange::xmlSafe(*node.link()));
        }
        open.append(index);
    }
    while (!open.isEmpty()) {
        open.removeLast();
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

} // namespace opml_export
