#pragma once

#include "models/zarn_text_style_range.h"

#include <QList>
#include <QString>
#include <pugixml.hpp>

// The plain text of rich content as mind-map editors write it (XHTML inside their XML): one line per
// paragraph, list item or heading, line breaks kept, the indentation of the file dropped. Bold, italic
// and underline come back as style ranges.
struct HtmlText {
    QString text;
    QList<ZarnTextStyleRange> styles;
};

namespace html_text {

// From an element of a parsed document (the html element or anything holding the body).
HtmlText fromElement(const pugi::xml_node& element);
// From HTML written as text (an attribute holding "<html>..."); HTML that is not well-formed loses its
// tags and keeps its text.
HtmlText fromMarkup(const QString& markup);

} // namespace html_text
