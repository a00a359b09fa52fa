/*
 * Imports XMind files, which are zip archives holding either content.json (read first) or
 * content.xml. parse checks the archive and its entry names, reads one content entry with a
 * compression-ratio guard, and then reads every sheet that has a root topic with a SheetReader.
 * The reader feeds topics depth-first into an ImportedMapBuilder, records topic ids for the
 * relationships read afterwards, and counts content it cannot carry over. The first sheet becomes
 * the main map and the others follow as further maps; only the first sheet's count of dropped
 * items is reported.
 */
#include "services/formats/xmind_import.h"

#include "l10n/app_localizations.h"
#include "services/formats/export_import_service.h"
#include "services/formats/outline_format_error.h"
#include "services/formats/xml_utils.h"
#include "services/formats/zip_archive.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// An entry that inflates more than this many times its stored size is refused before it is read.
constexpr qint64 kMaxCompressionRatio = 200;
// The ratio check applies only to entries over 1 MiB once inflated: a 300 MiB entry stored in 1
// MiB has a ratio of 300 and is refused, while a 900 KiB entry is never checked.
constexpr qint64 kRatioCheckedFrom = qint64(1) << 20;

QString titleOf(const QString& rootText, const QString& sheetTitle, const QString& fallbackTitle) {
    // The first candidate that is not blank wins, in this order: root topic text, sheet title,
    // file-based fallback. It is returned simplified, so runs of white space become single spaces.
    for (const QString& candidate : {rootText, sheetTitle, fallbackTitle}) {
        if (!candidate.simplified().isEmpty())
            return candidate.simplified();
    }
    return systemL10n().outlineImportedMapTitle();
}

// Links into the archive itself (an attachment, another topic or sheet) lead nowhere once the map is out
// of it: they are left out and counted.
bool leadsOutside(const QString& link) {
    return !link.startsWith(QLatin1String("xap:")) && !link.startsWith(QLatin1String("xmind:"));
}

// XMind 8 writes some line breaks as "&#13;" before the line feed.
QString withLineFeeds(QString text) {
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
}

struct SheetReader {
    ImportedMapBuilder builder;
    // Builder index of each topic id; when an id appears twice the first topic keeps it, and empty
    // ids are not recorded.
    QHash<QString, int> indexById;
    // Counts dropped content: markers, labels, images, summaries, links into the archive and
    // topics of other kinds.
    int dropped = 0;
    // The first topic added, which is always the root topic because the walk starts from it alone.
    int root = -1;

    void remember(const QString& id, int index) {
        if (!id.isEmpty() && !indexById.contains(id))
            indexById.insert(id, index);
        if (root < 0)
            root = index;
    }
    void reference(const QString& from, const QString& to, const QString& title) {
        // Ids never seen are passed on to the builder as -1.
        builder.addReference(indexById.value(from, -1), indexById.value(to, -1), title);
    }
};

// --- content.json ------------------------------------------------------------------------------

void readJsonSheet(const QJsonObject& sheet, SheetReader& reader) {
    struct Frame {
        QJsonObject topic;
        int parent;
    };
    // Depth-first walk with an explicit stack; a sheet whose rootTopic is not an object gives an
    // empty topic here.
    QList<Frame> stack{{sheet.value(QLatin1String("rootTopic")).toObject(), ImportedMapBuilder::topLevel}};
    while (!stack.isEmpty()) {
        const Frame frame = stack.takeLast();
        const QJsonObject& topic = frame.topic;
        ZarnNodeFields fields;
        fields.text = withLineFeeds(topic.value(QLatin1String("title")).toString());
        const QString notes = withLineFeeds(topic.value(QLatin1String("notes"))
                                                .toObject()
                                                .value(QLatin1String("plain"))
                                                .toObject()
                                                .value(QLatin1String("content"))
                                                .toString());
        if (!notes.trimmed().isEmpty())
            fields.notes = notes.endsWith(u'\n') ? notes.chopped(1) : notes;
        const QString href = topic.value(QLatin1String("href")).toString();
        if (!href.isEmpty() && leadsOutside(href))
            fields.link = href;
        else if (!href.isEmpty())
            ++reader.dropped;
        fields.isCollapsed = topic.value(QLatin1String("branch")).toString() == QLatin1String("folded");
        reader.dropped += int(topic.value(QLatin1String("markers")).toArray().size() +
                              topic.value(QLatin1String("labels")).toArray().size() +
                              (topic.contains(QLatin1String("image")) ? 1 : 0));
        // The topic is added before its children, so builder indices follow pre-order and a
        // parent's index is known when its children are queued.
        const int index = reader.builder.add(std::move(fields), frame.parent);
        reader.remember(topic.value(QLatin1String("id")).toString(), index);

        const QJsonObject children = topic.value(QLatin1String("children")).toObject();
        reader.dropped += int(children.value(QLatin1String("summary")).toArray().size());
        QList<Frame> next;
        for (const char* kind : {"attached", "callout"}) {
            for (const QJsonValue& child : children.value(QLatin1String(kind)).toArray())
                next.append({child.toObject(), index});
        }
        // Detached topics float free of the tree.
        for (const QJsonValue& child : children.value(QLatin1String("detached")).toArray())
            next.append({child.toObject(), ImportedMapBuilder::topLevel});
        // Children are pushed in reverse so they pop in document order: attached, then callouts,
        // then detached.
        for (qsizetype k = next.size() - 1; k >= 0; --k)
            stack.append(next[k]);
    }
    for (const QJsonValue& value : sheet.value(QLatin1String("relationships")).toArray()) {
        const QJsonObject relationship = value.toObject();
        reader.reference(relationship.value(QLatin1String("end1Id")).toString(),
                         relationship.value(QLatin1String("end2Id")).toString(),
                         relationship.value(QLatin1String("title")).toString());
    }
}

// --- content.xml -------------------------------------------------------------------------------

QString childText(const pugi::xml_node& element, const char* name) {
    return xml_utils::textContent(xml_utils::childByLocalName(element, name));
}

void readXmlSheet(const pugi::xml_node& sheet, SheetReader& reader) {
    struct Frame {
        pugi::xml_node topic;
        int parent;
    };
    QList<Frame> stack{{xml_utils::childByLocalName(sheet, "topic"), ImportedMapBuilder::topLevel}};
    while (!stack.isEmpty()) {
        const Frame frame = stack.takeLast();
        const pugi::xml_node topic = frame.topic;
        ZarnNodeFields fields;
        fields.text = withLineFeeds(childText(topic, "title"));
        const pugi::xml_node notes = xml_utils::childByLocalName(topic, "notes");
        const QString plain = withLineFeeds(childText(notes, "plain"));
        // Unlike the JSON reader, this keeps a trailing line feed in the notes.
        if (!plain.trimmed().isEmpty())
            fields.notes = plain;
        const QString href = xml_utils::toQString(xml_utils::attributeByLocalName(topic, "href").value());
        if (!href.isEmpty() && leadsOutside(href))
            fields.link = href;
        else if (!href.isEmpty())
            ++reader.dropped;
        if (xml_utils::childByLocalName(topic, "img"))
            ++reader.dropped;
        fields.isCollapsed = QString::fromUtf8(topic.attribute("branch").value()) == QLatin1String("folded");
        for (pugi::xml_node ref : xml_utils::childByLocalName(topic, "marker-refs").children())
            reader.dropped += ref.type() == pugi::node_element ? 1 : 0;
        for (pugi::xml_node label : xml_utils::childByLocalName(topic, "labels").children())
            reader.dropped += label.type() == pugi::node_element ? 1 : 0;
        const int index = reader.builder.add(std::move(fields), frame.parent);
        reader.remember(xml_utils::toQString(topic.attribute("id").value()), index);

        QList<Frame> next;
        for (pugi::xml_node topics : xml_utils::childByLocalName(topic, "children").children()) {
            if (!xml_utils::hasLocalName(topics, "topics"))
                continue;
            const QString type = xml_utils::toQString(topics.attribute("type").value());
            const bool detached = type == QLatin1String("detached");
            // Topic groups of any other type are skipped with their topics counted: only direct
            // topic children are counted, not what lies under them.
            if (!detached && type != QLatin1String("attached") && type != QLatin1String("callout")) {
                for (pugi::xml_node child : topics.children())
                    reader.dropped += xml_utils::hasLocalName(child, "topic") ? 1 : 0;
                continue;
            }
            for (pugi::xml_node child : topics.children()) {
                if (xml_utils::hasLocalName(child, "topic"))
                    next.append({child, detached ? ImportedMapBuilder::topLevel : index});
            }
        }
        for (qsizetype k = next.size() - 1; k >= 0; --k)
            stack.append(next[k]);
    }
    for (pugi::xml_node relationship : xml_utils::childByLocalName(sheet, "relationships").children()) {
        if (!xml_utils::hasLocalName(relationship, "relationship"))
            continue;
        reader.reference(xml_utils::toQString(relationship.attribute("end1").value()),
                         xml_utils::toQString(relationship.attribute("end2").value()),
                         childText(relationship, "title"));
    }
}

ZarnMap finish(SheetReader& reader, const QString& sheetTitle, const QString& fallbackTitle) {
    // Colours are applied to the whole built tree before the map is built.
    reader.builder.colourByDepth({});
    return reader.builder.build(titleOf(reader.builder.node(reader.root).text, sheetTitle, fallbackTitle),
                                reader.root);
}

QByteArray readEntry(const ZipArchive& archive, const QString& name) {
    const std::optional<qsizetype> index = archive.indexOfFile(name);
    // A missing entry reads as empty, which parse treats the same as an absent one.
    if (!index)
        return {};
    const ZipEntry& entry = archive.entries().at(*index);
    // std::max guards against a stored size of zero, which would otherwise make any entry over 1
    // MiB pass.
    if (entry.size > kRatioCheckedFrom &&
        entry.size > kMaxCompressionRatio * std::max<qint64>(1, entry.compressedSize))
        throw OutlineFormatError(systemL10n().interchangeDamagedArchive(),
                                 QStringLiteral("compression ratio"));
    return archive.read(*index);
}

} // namespace

namespace xmind_import {

ImportedMaps parse(const QByteArray& bytes, const QString& fallbackTitle) {
    const AppLocalizations& l10n = systemL10n();
    if (!ZipArchive::looksLikeZip(bytes))
        throw OutlineFormatError(l10n.interchangeNotXMind());
    std::optional<ZipArchive> archive;
    QByteArray json, xml;
    try {
        // ZipErrors from opening or reading are turned into OutlineFormatError in the catch below,
        // with the zip reader's message as the detail.
        archive.emplace(ZipArchive::fromBytes(bytes, ExportImportService::mapFileLimits()));
        for (const ZipEntry& entry : archive->entries()) {
            // Names are only compared, never used as paths; one that tries to leave the archive marks a
            // hostile file.
            if (entry.name.startsWith(u'/') || entry.name.contains(QLatin1String("..")) ||
                entry.name.contains(u'\\') || entry.name.contains(QChar(0)))
                throw OutlineFormatError(l10n.interchangeDamagedArchive(), QStringLiteral("entry name"));
        }
        json = readEntry(*archive, QStringLiteral("content.json"));
        // content.xml is read only when content.json is missing or empty.
        if (json.isEmpty())
            xml = readEntry(*archive, QStringLiteral("content.xml"));
    } catch (const ZipError& error) {
        throw OutlineFormatError(l10n.interchangeDamagedArchive(), error.message());
    }

    ImportedMaps result{ZarnMap(), {}, 0};
    QList<ZarnMap> maps;
    if (!json.isEmpty()) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(json, &error);
        if (error.error != QJsonParseError::NoError || !document.isArray())
            throw OutlineFormatError(l10n.interchangeNotXMind(), error.errorString());
        for (const QJsonValue& value : document.array()) {
            const QJsonObject sheet = value.toObject();
            // Sheets without a root topic object are skipped; when all of them are, the import
            // fails with the no-sheet message.
            if (!sheet.value(QLatin1String("rootTopic")).isObject())
                continue;
            SheetReader reader;
            readJsonSheet(sheet, reader);
            // Only the first sheet's dropped count is recorded, since maps is still empty while
            // that sheet is read.
            if (maps.isEmpty())
                result.droppedItems = reader.dropped;
            maps.append(finish(reader, sheet.value(QLatin1String("title")).toString(), fallbackTitle));
        }
    } else if (!xml.isEmpty()) {
        pugi::xml_document document;
        if (const std::optional<QString> error = xml_utils::parseUtf8(document, xml))
            throw OutlineFormatError(l10n.interchangeNotXMind(), *error);
        const pugi::xml_node content = document.document_element();
        // The root element must be xmap-content, matched by local name, and only its direct sheet
        // children with a topic are read.
        if (!xml_utils::hasLocalName(content, "xmap-content"))
            throw OutlineFormatError(l10n.interchangeNotXMind());
        for (pugi::xml_node sheet : content.children()) {
            if (!xml_utils::hasLocalName(sheet, "sheet") || !xml_utils::childByLocalName(sheet, "topic"))
                continue;
            SheetReader reader;
            readXmlSheet(sheet, reader);
            if (maps.isEmpty())
                result.droppedItems = reader.dropped;
            maps.append(finish(reader, childText(sheet, "title"), fallbackTitle));
        }
    } else {
        throw OutlineFormatError(l10n.interchangeNotXMind());
    }
    if (maps.isEmpty())
        throw OutlineFormatError(l10n.interchangeXMindNoSheet());
    // The first readable sheet is the main map; the rest stay in document order.
    result.map = maps.takeFirst();
    result.furtherMaps = maps;
    return result;
}

} // namespace xmind_import
