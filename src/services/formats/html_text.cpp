/*
 * Turns XHTML rich content into plain text with bold, italic and underline ranges. fromElement
 * walks the tree iteratively: entering an element may open a block and raises the style counters
 * through adjust, and leaving it lowers them and may close the block. Text nodes pass through
 * Collector, which collapses the file's indentation, tracks whether the current line has content,
 * and merges neighbouring ranges that share the same style. fromMarkup parses its text as XML
 * first; when that fails it falls back to stripping tags with regular expressions and returns no
 * styles.
 */
#include "services/formats/html_text.h"

#include "services/formats/xml_utils.h"

#include <QRegularExpression>
#include <cstring>

namespace {

bool isBlock(const char* name) {
    static const char* const blocks[] = {"p",  "div", "li", "h1",    "h2",  "h3",         "h4", "h5", "h6",
                                         "tr", "ul",  "ol", "table", "pre", "blockquote", "dd", "dt"};
    for (const char* block : blocks) {
        if (std::strcmp(name, block) == 0)
            return true;
    }
    return false;
}

// Writes text and keeps its styles as ranges.
class Collector {
public:
    // A block starting mid-line ends that line first. Dropping the pending soft space keeps the
    // new line from starting with a space.
    void openBlock() {
        if (m_lineHasContent)
            lineBreak();
        m_soft = false;
    }
    void closeBlock(bool paragraph, qsizetype startLength) {
        // An empty paragraph is an empty line; other blocks only end the line they filled.
        if (m_lineHasContent || (paragraph && m_out.size() == startLength))
            lineBreak();
        m_soft = false;
    }
    void lineBreak() {
        m_out += u'\n';
        m_lineHasContent = false;
        m_soft = false;
    }
    // Whitespace that holds a line break is the file's formatting: one space at most, none at the edge
    // of a line. Other whitespace is kept as written.
    void text(const QString& chunk, bool preformatted) {
        if (preformatted) {
            append(chunk);
            return;
        }
        qsizetype i = 0;
        while (i < chunk.size()) {
            // U+00A0 counts as text, never whitespace, so non-breaking spaces always survive.
            if (chunk[i].isSpace() && chunk[i] != QChar(0xA0)) {
                qsizetype j = i;
                bool formatting = false;
                while (j < chunk.size() && chunk[j].isSpace() && chunk[j] != QChar(0xA0)) {
                    formatting = formatting || chunk[j] == u'\n' || chunk[j] == u'\r';
                    ++j;
                }
                // A run containing a line break becomes one pending space, and only when the line
                // already has content: "a\n   b" gives "a b", while "a  b" keeps both spaces.
                if (formatting)
                    m_soft = m_lineHasContent;
                else
                    append(chunk.mid(i, j - i));
                i = j;
            } else {
                qsizetype j = i;
                while (j < chunk.size() && !(chunk[j].isSpace() && chunk[j] != QChar(0xA0)))
                    ++j;
                append(chunk.mid(i, j - i));
                i = j;
            }
        }
    }
    // The arguments are nesting counters, so any positive count turns the style on.
    void setStyle(int bold, int italic, int underline) {
        m_bold = bold > 0;
        m_italic = italic > 0;
        m_underline = underline > 0;
    }
    qsizetype size() const { return m_out.size(); }
    HtmlText result() {
        // The newline left by the last block's close is dropped. Ranges are then clipped to the
        // shorter text, and any range left empty is discarded.
        if (m_out.endsWith(u'\n'))
            m_out.chop(1);
        QList<ZarnTextStyleRange> styles;
        for (const ZarnTextStyleRange& range : std::as_const(m_styles)) {
            const int end = std::min<int>(range.end(), int(m_out.size()));
            if (end > range.start())
                styles.append(ZarnTextStyleRange(range.start(), end, std::nullopt, range.bold(),
                                                 range.italic(), range.underline()));
        }
        return {m_out, styles};
    }

private:
    void append(const QString& piece) {
        if (piece.isEmpty())
            return;
        // The pending space is written only before real content, and it takes the current style.
        if (m_soft) {
            m_soft = false;
            appendStyled(QStringLiteral(" "));
        }
        appendStyled(piece);
        m_lineHasContent = true;
    }
    void appendStyled(const QString& piece) {
        const int start = int(m_out.size());
        m_out += piece;
        // Unstyled text adds no range. A styled piece that continues the last range with the same
        // flags extends it, so "<b>a</b><b>b</b>" gives one range from 0 to 2.
        if (!m_bold && !m_italic && !m_underline)
            return;
        if (!m_styles.isEmpty()) {
            const ZarnTextStyleRange& last = m_styles.last();
            if (last.end() == start && last.bold() == m_bold && last.italic() == m_italic &&
                last.underline() == m_underline) {
                m_styles.last() = ZarnTextStyleRange(last.start(), int(m_out.size()), std::nullopt, m_bold,
                                                     m_italic, m_underline);
                return;
            }
        }
        m_styles.append(
            ZarnTextStyleRange(start, int(m_out.size()), std::nullopt, m_bold, m_italic, m_underline));
    }

    QString m_out;
    QList<ZarnTextStyleRange> m_styles;
    bool m_lineHasContent = false;
    bool m_soft = false;
    bool m_bold = false, m_italic = false, m_underline = false;
};

// Counters rather than flags let nested tags of one style close cleanly: in "<b><b>x</b>y</b>",
// the "y" stays bold.
struct Style {
    int bold = 0, italic = 0, underline = 0, pre = 0;
};

// Entering calls this with +1 and leaving with -1, and the same tests run both times, so each
// element removes exactly what it added. The CSS is lowercased and stripped of spaces before
// substring matching, so "Font-Weight: Bold" matches.
void adjust(const pugi::xml_node& element, Style& style, int delta) {
    const char* name = xml_utils::localName(element.name());
    const QString css = xml_utils::toQString(element.attribute("style").value()).toLower().remove(u' ');
    if (!std::strcmp(name, "b") || !std::strcmp(name, "strong") ||
        css.contains(QLatin1String("font-weight:bold")))
        style.bold += delta;
    if (!std::strcmp(name, "i") || !std::strcmp(name, "em") ||
        css.contains(QLatin1String("font-style:italic")))
        style.italic += delta;
    if (!std::strcmp(name, "u") || css.contains(QLatin1String("text-decoration:underline")))
        style.underline += delta;
    if (!std::strcmp(name, "pre"))
        style.pre += delta;
}

} // namespace

namespace html_text {

HtmlText fromElement(const pugi::xml_node& element) {
    // The walk starts at a body element when the element is or contains one; otherwise it starts
    // at the element itself.
    pugi::xml_node scope = xml_utils::hasLocalName(element, "body")
                               ? element
                               : xml_utils::firstDescendantByLocalName(element, "body");
    if (!scope)
        scope = element;
    Collector out;
    Style style;
    // Iterative walk with explicit leave steps, so nesting depth costs no stack.
    struct Step {
        pugi::xml_node node;
        bool leaving;
        qsizetype startLength;
    };
    QList<Step> stack;
    for (pugi::xml_node child = scope.last_child(); child; child = child.previous_sibling())
        stack.append({child, false, 0});
    while (!stack.isEmpty()) {
        const Step step = stack.takeLast();
        const pugi::xml_node node = step.node;
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
            out.text(xml_utils::toQString(node.value()), style.pre > 0);
            continue;
        }
        if (node.type() != pugi::node_element)
            continue;
        const char* name = xml_utils::localName(node.name());
        // head, script and style are skipped on entry and never get a leave step, so their
        // contents never reach the output.
        if (!std::strcmp(name, "head") || !std::strcmp(name, "script") || !std::strcmp(name, "style"))
            continue;
        if (step.leaving) {
            adjust(node, style, -1);
            out.setStyle(style.bold, style.italic, style.underline);
            if (isBlock(name))
                out.closeBlock(!std::strcmp(name, "p"), step.startLength);
            continue;
        }
        // br gets no leave step, and any children it has are never visited.
        if (!std::strcmp(name, "br")) {
            out.lineBreak();
            continue;
        }
        if (isBlock(name))
            out.openBlock();
        adjust(node, style, 1);
        out.setStyle(style.bold, style.italic, style.underline);
        // The recorded size lets closeBlock tell whether this block wrote anything.
        stack.append({node, true, out.size()});
        for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling())
            stack.append({child, false, 0});
    }
    return out.result();
}

HtmlText fromMarkup(const QString& markup) {
    // The named entities HTML editors write that XML does not know.
    QString xml = markup;
    // A numeric reference is valid XML where &nbsp; is not. Any other HTML-only entity still fails
    // the parse and falls through to tag stripping.
    xml.replace(QLatin1String("&nbsp;"), QLatin1String("&#160;"));
    pugi::xml_document document;
    // parseUtf8 returns an error message on failure, so an empty result means the document parsed.
    if (!xml_utils::parseUtf8(document, xml.toUtf8()))
        return fromElement(document);
    // The fallback treats br and the closing p, li, div and heading tags as line ends.
    static const QRegularExpression breaks(QStringLiteral("<\\s*(br|/p|/li|/div|/h\\d)\\b[^>]*>"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    static const QRegularExpression head(QStringLiteral("<head\\b.*</head>"),
                                         QRegularExpression::CaseInsensitiveOption |
                                             QRegularExpression::DotMatchesEverythingOption);
    QString text = markup;
    text.remove(head);
    text.replace(breaks, QStringLiteral("\n"));
    text.remove(tags);
    text.replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&nbsp;"), QString(QChar(0xA0)))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
    QStringList lines;
    for (const QString& line : text.split(u'\n')) {
        // Each line is simplified and blank lines are dropped, so unlike the XML path, this path
        // keeps no empty paragraphs.
        const QString simplified = line.simplified();
        if (!simplified.isEmpty())
            lines.append(simplified);
    }
    return {lines.join(u'\n'), {}};
}

} // namespace html_text
