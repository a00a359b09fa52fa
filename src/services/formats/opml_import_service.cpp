/*
 * Turns the bytes of an OPML file into a new map. parseOpml decodes and cleans the text, parses
 * it, then flattens the body's outline elements into FlatItems in pre-order with collectItems.
 * markCollapsed then folds items using the head's expansionState, and parseOpml turns each kept
 * item into a node and an edge to its parent. Flat indices tie these steps together:
 * FlatItem::parent, the expansionState positions and the id list all index the same list, so the
 * order of the items must not change between the steps.
 */
#include "services/formats/opml_import_service.h"

#include "l10n/app_localizations.h"
#include "models/ids.h"
#include "models/iso_date.h"
#include "services/formats/outline_file_import.h"
#include "services/formats/outline_format_error.h"
#include "services/formats/xml_encoding.h"
#include "services/formats/xml_utils.h"
#include "utils/node_layout.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <optional>

namespace {

// Layout in scene units: the root sits at (kRootX, kTopY), an item of depth d at x = kRootX +
// kColumnStep·d (depth 1 → 520, depth 2 → 880), and consecutive nodes are kVerticalGap apart below
// each other's boxes.
constexpr double kRootX = 160;
constexpr double kTopY = 140;
constexpr double kColumnStep = 360;
constexpr double kVerticalGap = 34;

// One outline item, flattened: items are kept in document pre-order, so a parent always comes before its
// children and a tree of any depth is handled without recursion.
struct FlatItem {
    QString text;
    std::optional<QString> note;
    std::optional<QString> link;
    // Index of the parent item in the flat list; -1 for a top-level outline, which hangs from the
    // root.
    qsizetype parent = -1;
    // Set only by markCollapsed, and only on items that have at least one child.
    bool collapsed = false;
    // 1 for the outlines directly under body; it also picks the column and the colour index.
    int depth = 1;
    // Whether the item becomes a node; collectItems settles it after the walk.
    bool kept = false;
};

// Skips text, comments and elements with other names, so only outline siblings are walked.
pugi::xml_node nextOutlineSibling(pugi::xml_node node) {
    for (node = node.next_sibling(); node; node = node.next_sibling()) {
        if (xml_utils::hasLocalName(node, "outline"))
            return node;
    }
    return {};
}

pugi::xml_node firstOutlineChild(const pugi::xml_node& element) {
    return xml_utils::childByLocalName(element, "outline");
}

// The label comes from "text" matched by local name, or else from a plain "title" attribute; when
// neither exists the attribute is null, its value is empty and the item stays unlabelled.
FlatItem itemFromElement(const pugi::xml_node& element, qsizetype parent, int depth) {
    pugi::xml_attribute label = xml_utils::attributeByLocalName(element, "text");
    if (!label)
        label = element.attribute("title");
    FlatItem item;
    item.text = OpmlImportService::cleanText(xml_utils::toQString(label.value()));
    const QString note =
        OpmlImportService::cleanText(xml_utils::toQString(element.attribute("_note").value()));
    if (!note.isEmpty())
        item.note = note;
    // Links and folded branches as other outliners write them (and as the OPML export writes them).
    const QString url = xml_utils::toQString(element.attribute("url").value());
    if (!url.isEmpty())
        item.link = url;
    item.parent = parent;
    item.depth = depth;
    return item;
}

// Walks the outline tree depth-first with an explicit stack of frames, each holding the next
// sibling to visit at one level together with that level's parent index and depth.
QList<FlatItem> collectItems(const pugi::xml_node& body) {
    QList<FlatItem> items;
    struct Frame {
        pugi::xml_node next;
        qsizetype parent;
        int depth;
    };
    // The single starting frame covers the outlines directly under body, with parent -1 at depth
    // 1.
    QList<Frame> stack{{firstOutlineChild(body), -1, 1}};
    while (!stack.isEmpty()) {
        Frame& frame = stack.last();
        if (!frame.next) {
            stack.removeLast();
            continue;
        }
        const pugi::xml_node element = frame.next;
        // The frame moves on to the next sibling before the child frame is pushed, so that once
        // every descendant is done the walk resumes with that sibling.
        frame.next = nextOutlineSibling(element);
        const qsizetype index = items.size();
        items.append(itemFromElement(element, frame.parent, frame.depth));
        const int depth = frame.depth; // `frame` dangles once the stack grows
        if (const pugi::xml_node child = firstOutlineChild(element))
            stack.append({child, index, depth + 1});
    }

    // Children follow their parent, so walking backwards settles every child before its parent: an item
    // is kept when it has a label or a kept child; an unlabelled parent of kept children is an "Idea".
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        FlatItem& item = items[i];
        if (!item.text.isEmpty())
            item.kept = true;
        if (item.kept && item.parent >= 0)
            items[item.parent].kept = true;
    }
    // Any unlabelled item still kept after the backward pass has at least one kept descendant.
    const QString idea = systemL10n().outlineUnlabelledIdea();
    for (FlatItem& item : items) {
        if (item.kept && item.text.isEmpty())
            item.text = idea;
    }
    return items;
}

// Uses the first title element anywhere in the document, cleaned; the order of choice is the OPML
// title, then the file-based fallback, then the localised default.
QString documentTitle(const pugi::xml_document& document, const QString& fallbackTitle) {
    const QString title = OpmlImportService::cleanText(
        xml_utils::textContent(xml_utils::firstDescendantNamed(document, "title")));
    if (!title.trimmed().isEmpty())
        return title;
    if (!fallbackTitle.trimmed().isEmpty())
        return fallbackTitle;
    return systemL10n().outlineImportedMapTitle();
}

// The head's expansionState lists the flat positions of the expanded outlines; an outline with children
// that it leaves out is folded. Without the element nothing is folded.
void markCollapsed(QList<FlatItem>& items, const pugi::xml_node& expansionState) {
    // An expansionState that exists but lists nothing folds every item that has children.
    if (!expansionState)
        return;
    QSet<qsizetype> expanded;
    for (const QString& part : xml_utils::textContent(expansionState).split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qsizetype index = part.trimmed().toLongLong(&ok);
        if (ok)
            expanded.insert(index);
    }
    // Each item with a parent tests that parent once, so a parent is marked as often as it has
    // children. For example, with "0,2" and items 1, 3 and 5 being children of 0, 2 and 4, only
    // item 4 is folded.
    for (qsizetype i = 0; i < items.size(); ++i) {
        const qsizetype parent = items[i].parent;
        if (parent >= 0 && !expanded.contains(parent))
            items[parent].collapsed = true;
    }
}

bool isSpaceOrTab(QChar c) {
    return c == u' ' || c == u'\t';
}

} // namespace

// The parser gets the fallback title from the chosen file's name, so "Plan.opml" gives "Plan".
QFuture<std::optional<ZarnMap>> OpmlImportService::importOpmlOutline() {
    return importOutlineFile(m_dialogs, systemL10n().opmlImportDialogTitle(), QStringLiteral("opml"),
                             &AppLocalizations::opmlUnreadableFile,
                             [](const QByteArray& bytes, const QString& fileName) {
                                 return parseOpml(bytes, fallbackTitleFor(fileName));
                             });
}

QString OpmlImportService::sanitizeXml(QString text) {
    // Only the first U+FEFF is removed; any later one stays in the text.
    const qsizetype bom = text.indexOf(QChar(0xFEFF));
    if (bom >= 0)
        text.remove(bom, 1);
    // Drops C0 controls other than tab, line feed and carriage return, which would otherwise make
    // the XML parser fail.
    text.removeIf([](QChar c) {
        const char16_t u = c.unicode();
        return u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r';
    });
    return text;
}

// For example, " a \t b\r\n  c  " becomes "a b\nc": CRLF and lone CR become line feeds, each line
// is trimmed, and inner runs of spaces and tabs become one space.
QString OpmlImportService::cleanText(const QString& text) {
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalised.replace(u'\r', u'\n');
    QString result;
    result.reserve(normalised.size());
    const QList<QStringView> lines = QStringView(normalised).split(u'\n');
    for (qsizetype l = 0; l < lines.size(); ++l) {
        if (l > 0)
            result += u'\n';
        const QStringView line = lines[l].trimmed();
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (isSpaceOrTab(line[i])) {
                while (i + 1 < line.size() && isSpaceOrTab(line[i + 1]))
                    ++i;
                result += u' ';
            } else {
                result += line[i];
            }
        }
    }
    // The final trim also removes blank leading and trailing lines.
    return result.trimmed();
}

// Only a suffix is removed: "notes.opml.txt" stays as it is, and "Plan.OPML" becomes "Plan".
QString OpmlImportService::fallbackTitleFor(const QString& fileName) {
    static const QRegularExpression extension(QStringLiteral("\\.opml$"),
                                              QRegularExpression::CaseInsensitiveOption);
    QString title = fileName;
    return title.remove(extension);
}

ZarnMap OpmlImportService::parseOpml(const QByteArray& bytes, const QString& fallbackTitle) {
    return parseOpml(bytes, fallbackTitle,
                     [](const ZarnNode& node) { return NodeLayout::sizeFor(node).height(); });
}

ZarnMap OpmlImportService::parseOpml(const QByteArray& bytes, const QString& fallbackTitle,
                                     const NodeHeight& height) {
    const AppLocalizations& l10n = systemL10n();
    // The bytes are decoded leniently and sanitised before parsing, so broken encodings or stray
    // control characters do not make a file unreadable; the parser then sees UTF-8 only.
    const QByteArray text = sanitizeXml(xml_encoding::decodeLenient(bytes)).toUtf8();

    pugi::xml_document document;
    if (const std::optional<QString> error = xml_utils::parseUtf8(document, text))
        throw OutlineFormatError(l10n.opmlInvalidFile(), *error);
    const pugi::xml_node body = xml_utils::firstDescendantNamed(document, "body");
    if (!body)
        throw OutlineFormatError(l10n.opmlInvalidFile(), QStringLiteral("no body element"));

    const QString title = documentTitle(document, fallbackTitle);
    QList<FlatItem> items = collectItems(body);
    // Must run after collectItems, because the expansionState positions index the flat list,
    // unkept items included.
    markCollapsed(items, xml_utils::firstDescendantNamed(document, "expansionState"));
    // A body with no labelled outline at all, including an empty one, is an error rather than a
    // map with only a root.
    if (std::none_of(items.cbegin(), items.cend(), [](const FlatItem& item) { return item.kept; }))
        throw OutlineFormatError(l10n.opmlNoUsableText());

    const QDateTime now = iso_date::now();
    const QString rootId = newZarnId();
    QList<ZarnNode> nodes;
    QList<ZarnEdge> edges;
    nodes.reserve(items.size() + 1);
    edges.reserve(items.size());
    // The root carries the title both as its text and as its notes.
    nodes.append(
        ZarnNode({.id = rootId, .text = title, .positionX = kRootX, .positionY = kTopY, .notes = title}));

    // Each item sits below the whole subtree before it in document order, so the next free y is simply
    // carried along the pre-order walk.
    QList<QString> ids(items.size());
    double y = kTopY;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const FlatItem& item = items[i];
        if (!item.kept)
            continue;
        ids[i] = newZarnId();
        // A kept item's parent is always kept and comes earlier in the list, so its id is already
        // set and never empty.
        const QString& parentId = item.parent >= 0 ? ids[item.parent] : rootId;
        ZarnNode node({.id = ids[i],
                       .text = item.text,
                       .positionX = kRootX + kColumnStep * item.depth,
                       .positionY = y,
                       .colorIndex = item.depth % 6,
                       .isCollapsed = item.collapsed,
                       .notes = item.note,
                       .link = item.link,
                       .parentId = parentId});
        // The root and the first item share y = kTopY. For a first node 40 high, the next one
        // starts at 140 + 40 + 34 = 214.
        y += height(node) + kVerticalGap;
        nodes.append(std::move(node));
        edges.append(ZarnEdge(newZarnId(), parentId, ids[i]));
    }

    return ZarnMap({.id = newZarnId(),
                    .title = title,
                    .createdAt = now,
                    .updatedAt = now,
                    .nodes = std::move(nodes),
                    .edges = std::move(edges),
                    .rootNodeId = rootId});
}
