/*
 * Parses UTF-8 XML into pugixml documents and walks them without recursion, matching names by
 * their local part. nextInScope is a pre-order step bounded by a scope node: it goes down to a
 * first child, or else climbs toward the scope taking the first next sibling. nextElementInScope,
 * the descendant searches and textContent are all loops over that step. parseWellFormedUtf8 first
 * checks the text with QXmlStreamReader, refusing malformed input and any DTD, and only then loads
 * the same bytes with pugixml.
 */
#include "services/formats/xml_utils.h"

#include <QXmlStreamReader>
#include <cstring>

namespace xml_utils {

// strrchr takes the last colon, so "a:b:c" gives "c"; a name without a colon comes back unchanged.
const char* localName(const char* qualifiedName) {
    const char* colon = std::strrchr(qualifiedName, ':');
    return colon ? colon + 1 : qualifiedName;
}

// Only element nodes can match, so text, comment and processing-instruction nodes never do,
// whatever their name.
bool hasLocalName(const pugi::xml_node& node, const char* name) {
    return node.type() == pugi::node_element && std::strcmp(localName(node.name()), name) == 0;
}

pugi::xml_attribute attributeByLocalName(const pugi::xml_node& element, const char* name) {
    for (pugi::xml_attribute attribute = element.first_attribute(); attribute;
         attribute = attribute.next_attribute()) {
        if (std::strcmp(localName(attribute.name()), name) == 0)
            return attribute;
    }
    return {};
}

pugi::xml_node childByLocalName(const pugi::xml_node& element, const char* name) {
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (hasLocalName(child, name))
            return child;
    }
    return {};
}

// Compares the whole qualified name, so "p" does not find "w:p"; firstDescendantByLocalName below
// is the prefix-blind variant.
pugi::xml_node firstDescendantNamed(const pugi::xml_node& node, const char* name) {
    for (pugi::xml_node it = nextElementInScope(node, node); it; it = nextElementInScope(it, node)) {
        if (std::strcmp(it.name(), name) == 0)
            return it;
    }
    return {};
}

pugi::xml_node firstDescendantByLocalName(const pugi::xml_node& node, const char* name) {
    for (pugi::xml_node it = nextElementInScope(node, node); it; it = nextElementInScope(it, node)) {
        if (hasLocalName(it, name))
            return it;
    }
    return {};
}

namespace {

// Example: with scope A holding B (which holds C) and then D, the steps from A give B, C, D and
// then an empty node. The climb stops at `scope`, so the scope's own siblings are never visited.
pugi::xml_node nextInScope(const pugi::xml_node& current, const pugi::xml_node& scope) {
    if (pugi::xml_node child = current.first_child())
        return child;
    for (pugi::xml_node node = current; node && node != scope; node = node.parent()) {
        if (pugi::xml_node sibling = node.next_sibling())
            return sibling;
    }
    return {};
}

} // namespace

pugi::xml_node nextElementInScope(const pugi::xml_node& current, const pugi::xml_node& scope) {
    pugi::xml_node node = nextInScope(current, scope);
    // Skips text, comment and other non-element nodes until an element or the end of the scope.
    while (node && node.type() != pugi::node_element)
        node = nextInScope(node, scope);
    return node;
}

QString textContent(const pugi::xml_node& node) {
    QByteArray utf8;
    // The walk starts below `node`, so for a text node passed in directly the result is empty.
    for (pugi::xml_node it = nextInScope(node, node); it; it = nextInScope(it, node)) {
        if (it.type() == pugi::node_pcdata || it.type() == pugi::node_cdata)
            utf8 += it.value();
    }
    // pugixml values are UTF-8, so the pieces are joined as bytes and decoded once.
    return QString::fromUtf8(utf8);
}

QString toQString(const char* utf8) {
    return QString::fromUtf8(utf8);
}

bool isWhiteSpace(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x09 && u <= 0x0D) || u == 0x20 || u == 0x85 || u == 0xA0 || u == 0x1680 ||
           (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029 || u == 0x202F || u == 0x205F ||
           u == 0x3000 || u == 0xFEFF;
}

// Nothing is trimmed: "  x\t\n" becomes " x ", and "a \t b" becomes "a b".
QString collapseWhiteSpace(QStringView text) {
    QString result;
    result.reserve(text.size());
    bool inSpace = false;
    for (const QChar c : text) {
        if (isWhiteSpace(c)) {
            if (!inSpace)
                result += u' ';
            inSpace = true;
        } else {
            result += c;
            inSpace = false;
        }
    }
    return result;
}

QString trimWhiteSpace(QStringView text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isWhiteSpace(text[start]))
        ++start;
    // This loop stops at `start`, so text made only of white space gives an empty string.
    while (end > start && isWhiteSpace(text[end - 1]))
        --end;
    return text.sliced(start, end - start).toString();
}

std::optional<QString> parseUtf8(pugi::xml_document& document, const QByteArray& utf8) {
    // No parse_doctype: a DTD is skipped whole, so declared entities never expand. No
    // parse_wconv_attribute: line breaks written inside attributes stay line breaks.
    constexpr unsigned options =
        pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol | pugi::parse_ws_pcdata;
    const pugi::xml_parse_result result =
        document.load_buffer(utf8.constData(), size_t(utf8.size()), options, pugi::encoding_utf8);
    // An empty optional means success; on failure the message carries pugixml's byte offset into
    // `utf8`.
    if (result)
        return std::nullopt;
    return QStringLiteral("%1 (offset %2)").arg(QString::fromUtf8(result.description())).arg(result.offset);
}

std::optional<QString> wellFormednessError(const QByteArray& utf8) {
    // The reader checks the text as already decoded, so an encoding the declaration names is not honoured
    // a second time. Namespace prefixes are matched by local name and need no declaration here.
    QXmlStreamReader reader(QString::fromUtf8(utf8));
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        // A DTD is reported where it is met, before any later syntax error in the text.
        if (reader.readNext() == QXmlStreamReader::DTD)
            return QStringLiteral("a document type declaration is not allowed (line %1, column %2)")
                .arg(reader.lineNumber())
                .arg(reader.columnNumber());
    }
    // atEnd() also turns true after an error, so the loop ends at the first error and its position
    // is the one reported.
    if (!reader.hasError())
        return std::nullopt;
    return QStringLiteral("%1 (line %2, column %3)")
        .arg(reader.errorString())
        .arg(reader.lineNumber())
        .arg(reader.columnNumber());
}

std::optional<QString> parseWellFormedUtf8(pugi::xml_document& document, const QByteArray& utf8) {
    // The check runs before loading, so on any error `document` is never loaded by this call.
    if (std::optional<QString> error = wellFormednessError(utf8))
        return error;
    return parseUtf8(document, utf8);
}

} // namespace xml_utils
