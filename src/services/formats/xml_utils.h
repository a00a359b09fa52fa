#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <pugixml.hpp>

// Helpers over pugixml for the outline formats and the Word previews: names are matched by their local
// part (whatever namespace prefix a producer chose), and every walk is iterative so deeply nested input
// cannot exhaust the stack.
namespace xml_utils {

// The part of a qualified name after its last colon ("w:p" -> "p").
const char* localName(const char* qualifiedName);
bool hasLocalName(const pugi::xml_node& node, const char* name);

// The first attribute whose local name is `name`, or an empty attribute.
pugi::xml_attribute attributeByLocalName(const pugi::xml_node& element, const char* name);
// The first direct child element with this local name, or an empty node.
pugi::xml_node childByLocalName(const pugi::xml_node& element, const char* name);
// The first element below `node` (not `node` itself), in document order, with this exact name or local name.
pugi::xml_node firstDescendantNamed(const pugi::xml_node& node, const char* name);
pugi::xml_node firstDescendantByLocalName(const pugi::xml_node& node, const char* name);

// The element after `current` in document order, staying below `scope`; pass `scope` itself to start.
// Empty once the walk leaves `scope`.
pugi::xml_node nextElementInScope(const pugi::xml_node& current, const pugi::xml_node& scope);

// Calls `visit` for every element below `scope` with this local name, in document order. `visit`
// returns false to stop the walk.
template <typename Visit>
void forEachDescendantByLocalName(const pugi::xml_node& scope, const char* name, Visit&& visit) {
    for (pugi::xml_node node = nextElementInScope(scope, scope); node;
         node = nextElementInScope(node, scope)) {
        if (hasLocalName(node, name) && !visit(node))
            return;
    }
}

// Every character data below `node` joined in document order (what DOM calls its text content).
QString textContent(const pugi::xml_node& node);

QString toQString(const char* utf8);

// White space as Word documents may hold it: ASCII spaces and controls, U+0085, U+00A0, U+1680,
// U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000 and U+FEFF.
bool isWhiteSpace(QChar c);
// Every run of white space replaced by one space.
QString collapseWhiteSpace(QStringView text);
QString trimWhiteSpace(QStringView text);

// Parses UTF-8 text into `document` without expanding anything but the predefined and numeric character
// references (DTDs are skipped, never read). White space in text is kept as written. Returns the
// parser's message with its offset when the text is not well-formed.
std::optional<QString> parseUtf8(pugi::xml_document& document, const QByteArray& utf8);

// What makes UTF-8 text other than one well-formed XML document (an undeclared entity, a control
// character, a second root element, text after the root...), or nullopt when it is one. A document type
// declaration is refused as well: the parts of Word files never carry one, and refusing it means no
// entity it declares is ever expanded, left in the text as written, or fetched.
std::optional<QString> wellFormednessError(const QByteArray& utf8);

// parseUtf8 for text that must be well-formed XML: gives wellFormednessError's message when it is not.
std::optional<QString> parseWellFormedUtf8(pugi::xml_document& document, const QByteArray& utf8);

} // namespace xml_utils
