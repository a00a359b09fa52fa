#pragma once

#include "services/formats/imported_map_builder.h"

#include <QByteArray>
#include <QString>

// Markdown outlines. Reading: headings make the tree by level, list items nest under the nearest heading
// by their indentation, other lines under an item become its notes, **bold** and *italic* become style
// ranges and the first [text](url) of an item its link. The first heading of the highest level is the
// root; later ones of that level are free nodes. A "<!-- markmap: fold -->" comment folds its node.
// Writing: the root and its children as headings, deeper nodes as nested bullets, notes as paragraphs
// below their node; every character that would read as markup is escaped, so texts come back as written.
namespace markdown_format {

// Throws OutlineFormatError when no node can be made of the text.
ImportedMaps parse(const QByteArray& bytes, const QString& fallbackTitle);
QByteArray encode(const ZarnMap& map);

// One node's text as Markdown inline content, and back. Exposed for tests.
QString encodeInline(const QString& text, const QList<ZarnTextStyleRange>& styles);
struct Inline {
    QString text;
    QList<ZarnTextStyleRange> styles;
    std::optional<QString> link;
    int droppedImages = 0;
};
Inline decodeInline(QStringView markdown);

} // namespace markdown_format
