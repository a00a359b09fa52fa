#pragma once

#include "services/formats/zip_archive.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <cstring>
#include <pugixml.hpp>

// A second reading of other editors' files, written apart from the importers and as plainly as
// possible, so a test can hold an import against what the file holds. It gives the lines of
// interchangeDump (see interchange_dump.h); texts are compared through `comparable`, which drops the
// layout of rich text (spaces and line breaks), since the two readings need not agree on it.
namespace corpus_outline {

struct Outline {
    QStringList lines;
    int dropped = 0;
    QList<std::pair<QString, bool>> sides; // branches of the root with a side: text, on the right
};

// Depth kept, every space and line break in the rest of the line dropped.
inline QStringList comparable(QStringList lines) {
    static const QRegularExpression blank(QStringLiteral("[\\s|]"));
    for (QString& line : lines) {
        qsizetype depth = 0;
        while (depth < line.size() && line[depth] == u' ')
            ++depth;
        line = line.left(depth) + line.mid(depth).remove(blank);
    }
    return lines;
}

inline QString line(int depth, bool free, const QString& text, bool folded, const QString& link,
                    const QString& notes) {
    QString result = QString(2 * depth, u' ') + (free ? QStringLiteral("~") : QString()) + text;
    if (folded)
        result += QStringLiteral(" {folded}");
    if (!link.isEmpty())
        result += QStringLiteral(" <") + link + u'>';
    if (!notes.trimmed().isEmpty())
        result += QStringLiteral(" (") + notes + u')';
    return result;
}

inline QString arrow(const QString& from, const QString& to, const QString& label) {
    return QStringLiteral("\u21E2 %1 -> %2 [%3]").arg(from, to, label);
}

inline bool named(const pugi::xml_node& node, const char* name) {
    const char* full = node.name();
    const char* colon = std::strchr(full, ':');
    return node.type() == pugi::node_element && std::strcmp(colon ? colon + 1 : full, name) == 0;
}

inline pugi::xml_node child(const pugi::xml_node& node, const char* name) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (named(c, name))
            return c;
    }
    return {};
}

inline QString attr(const pugi::xml_node& node, const char* name) {
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        const char* full = a.name();
        const char* colon = std::strchr(full, ':');
        if (std::strcmp(colon ? colon + 1 : full, name) == 0)
            return QString::fromUtf8(a.value());
    }
    return {};
}

// Every piece of character data below `node`, one after another.
inline QString allText(const pugi::xml_node& node) {
    QString text;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            text += QString::fromUtf8(c.value());
        else if (c.type() == pugi::node_element && !named(c, "head"))
            text += allText(c);
    }
    return text;
}

// HTML kept as text in an attribute: tags out, the few entities such files use decoded.
inline QString htmlAttributeText(QString html) {
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    html.remove(tag);
    html.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "))
        .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return html;
}

// --- FreeMind and Freeplane ------------------------------------------------------------------

struct FreeMindWalk {
    QStringList tree, frees;
    QHash<QString, QString> textById;
    QList<std::pair<QString, bool>> sides;
    QList<std::tuple<QString, QString, QString>> arrows; // from id, destination id, label
    int dropped = 0;

    QString textOf(const pugi::xml_node& node) {
        QString text = attr(node, "TEXT");
        if (text.trimmed().startsWith(QLatin1String("<html"), Qt::CaseInsensitive))
            text = htmlAttributeText(text);
        for (pugi::xml_node rich = node.first_child(); rich; rich = rich.next_sibling()) {
            if (named(rich, "richcontent") && attr(rich, "TYPE") == QLatin1String("NODE"))
                text = allText(rich);
        }
        return text;
    }

    QString notesOf(const pugi::xml_node& node) {
        QString details, notes;
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            const QString type = attr(c, "TYPE");
            if (named(c, "richcontent") && type == QLatin1String("DETAILS"))
                details += allText(c);
            else if (named(c, "richcontent") && type == QLatin1String("NOTE"))
                notes += allText(c);
            else if (named(c, "hook") && attr(c, "NAME").contains(QLatin1String("NodeNote")))
                notes += allText(child(c, "text"));
        }
        return details + notes;
    }

    void walk(const pugi::xml_node& node, int depth, QStringList& out) {
        const QString text = textOf(node);
        textById.insert(attr(node, "ID"), text);
        out.append(line(depth, depth == 0 && &out == &frees, text,
                        attr(node, "FOLDED") == QLatin1String("true"), attr(node, "LINK").trimmed(),
                        notesOf(node)));
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            if (named(c, "icon") || named(c, "attribute"))
                ++dropped;
            else if (named(c, "arrowlink"))
                arrows.append({attr(node, "ID"), attr(c, "DESTINATION"),
                               attr(c, "MIDDLE_LABEL") + attr(c, "SOURCE_LABEL") + attr(c, "TARGET_LABEL")});
        }
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            if (!named(c, "node"))
                continue;
            bool free = false;
            for (pugi::xml_node hook = c.first_child(); hook; hook = hook.next_sibling())
                free = free || (named(hook, "hook") && attr(hook, "NAME") == QLatin1String("FreeNode"));
            const QString position = attr(c, "POSITION");
            if (depth == 0 && !free && !position.isEmpty())
                sides.append({textOf(c), position == QLatin1String("right") ||
                                             position == QLatin1String("bottom_or_right")});
            if (free && depth == 0)
                walk(c, 0, frees);
            else
                walk(c, depth + 1, out);
        }
    }
};

inline Outline freeMind(const QByteArray& bytes) {
    pugi::xml_document document;
    document.load_buffer(bytes.constData(), size_t(bytes.size()));
    FreeMindWalk walk;
    walk.walk(child(document.child("map"), "node"), 0, walk.tree);
    Outline outline{walk.tree + walk.frees, walk.dropped, walk.sides};
    // A map holds no arrow from a node to itself, and one arrow per pair of nodes.
    QSet<std::pair<QString, QString>> pairs;
    for (const auto& [from, to, label] : std::as_const(walk.arrows)) {
        if (from != to && walk.textById.contains(from) && walk.textById.contains(to) &&
            !pairs.contains({from, to})) {
            pairs.insert({from, to});
            outline.lines.append(arrow(walk.textById.value(from), walk.textById.value(to), label));
        }
    }
    return outline;
}

// --- XMind ---------------------------------------------------------------------------------

// Links into the archive itself ("xap:" attachments, "xmind:" topics and sheets) lead nowhere once the
// map is out of it.
inline bool outsideLink(const QString& link) {
    return !link.startsWith(QLatin1String("xap:")) && !link.startsWith(QLatin1String("xmind:"));
}

struct XMindJsonWalk {
    QStringList out;
    QList<QJsonObject> frees;
    QHash<QString, QString> textById;
    int dropped = 0;

    void walk(const QJsonObject& topic, int depth, bool free) {
        const QString text = topic[u"title"].toString();
        textById.insert(topic[u"id"].toString(), text);
        QString link = topic[u"href"].toString();
        if (!outsideLink(link)) {
            link.clear();
            ++dropped;
        }
        QString notes = topic[u"notes"][u"plain"][u"content"].toString();
        if (notes.endsWith(u'\n'))
            notes.chop(1);
        out.append(
            line(depth, free, text, topic[u"branch"].toString() == QLatin1String("folded"), link, notes));
        dropped += int(topic[u"markers"].toArray().size() + topic[u"labels"].toArray().size()) +
                   (topic.contains(u"image") ? 1 : 0);
        const QJsonObject children = topic[u"children"].toObject();
        dropped += int(children[u"summary"].toArray().size());
        for (const char* kind : {"attached", "callout"}) {
            for (const QJsonValue c : children[QLatin1String(kind)].toArray())
                walk(c.toObject(), depth + 1, false);
        }
        for (const QJsonValue c : children[u"detached"].toArray())
            frees.append(c.toObject());
    }
};

struct XMindXmlWalk {
    QStringList out;
    QList<pugi::xml_node> frees;
    QHash<QString, QString> textById;
    int dropped = 0;

    void walk(const pugi::xml_node& topic, int depth, bool free) {
        const QString text = allText(child(topic, "title"));
        textById.insert(attr(topic, "id"), text);
        QString link = attr(topic, "href");
        if (!outsideLink(link)) {
            link.clear();
            ++dropped;
        }
        out.append(line(depth, free, text, attr(topic, "branch") == QLatin1String("folded"), link,
                        allText(child(child(topic, "notes"), "plain"))));
        for (const char* kind : {"marker-refs", "labels"}) {
            for (pugi::xml_node c = child(topic, kind).first_child(); c; c = c.next_sibling())
                dropped += c.type() == pugi::node_element ? 1 : 0;
        }
        dropped += child(topic, "img") ? 1 : 0;
        for (pugi::xml_node topics = child(topic, "children").first_child(); topics;
             topics = topics.next_sibling()) {
            const QString type = attr(topics, "type");
            for (pugi::xml_node c = topics.first_child(); c; c = c.next_sibling()) {
                if (!named(c, "topic"))
                    continue;
                if (type == QLatin1String("attached") || type == QLatin1String("callout"))
                    walk(c, depth + 1, false);
                else if (type == QLatin1String("detached"))
                    frees.append(c);
                else
                    ++dropped;
            }
        }
    }
};

// The first sheet, and how many sheets the file holds.
inline Outline xmind(const QByteArray& bytes, int& sheets) {
    const ZipArchive archive = ZipArchive::fromBytes(bytes, {});
    Outline outline;
    sheets = 0;
    if (const std::optional<qsizetype> json = archive.indexOfFile(QStringLiteral("content.json"))) {
        const QJsonArray list = QJsonDocument::fromJson(archive.read(*json)).array();
        sheets = int(list.size());
        const QJsonObject sheet = list.first().toObject();
        XMindJsonWalk walk;
        walk.walk(sheet[u"rootTopic"].toObject(), 0, false);
        while (!walk.frees.isEmpty())
            walk.walk(walk.frees.takeFirst(), 0, true);
        outline = {walk.out, walk.dropped};
        for (const QJsonValue value : sheet[u"relationships"].toArray()) {
            const QJsonObject r = value.toObject();
            outline.lines.append(arrow(walk.textById.value(r[u"end1Id"].toString()),
                                       walk.textById.value(r[u"end2Id"].toString()), r[u"title"].toString()));
        }
        return outline;
    }
    const QByteArray xml = archive.read(*archive.indexOfFile(QStringLiteral("content.xml")));
    pugi::xml_document document;
    document.load_buffer(xml.constData(), size_t(xml.size()));
    pugi::xml_node first;
    for (pugi::xml_node sheet = document.document_element().first_child(); sheet;
         sheet = sheet.next_sibling()) {
        if (named(sheet, "sheet") && ++sheets == 1)
            first = sheet;
    }
    XMindXmlWalk walk;
    walk.walk(child(first, "topic"), 0, false);
    while (!walk.frees.isEmpty())
        walk.walk(walk.frees.takeFirst(), 0, true);
    outline = {walk.out, walk.dropped};
    for (pugi::xml_node r = child(first, "relationships").first_child(); r; r = r.next_sibling()) {
        if (named(r, "relationship"))
            outline.lines.append(arrow(walk.textById.value(attr(r, "end1")),
                                       walk.textById.value(attr(r, "end2")), allText(child(r, "title"))));
    }
    return outline;
}

} // namespace corpus_outline
