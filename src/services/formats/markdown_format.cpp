/*
 * Converts between a map and a Markdown outline. parse normalises the bytes, finds the highest
 * heading level and whether anything precedes its first heading, then walks the lines once:
 * headings and list items become nodes through ImportedMapBuilder, and other lines are collected
 * per node and decoded at the end. decodeInline and encodeInline, built on decodeInto and
 * escapeAt, turn one node's text and style ranges into inline Markdown and back. encode writes
 * each tree depth-first, its first two depths as headings and deeper ones as indented bullets.
 */
#include "services/formats/markdown_format.h"

#include "l10n/app_localizations.h"
#include "services/formats/outline_format_error.h"

#include <QRegularExpression>

namespace {

// Shared by the columns lambda and the paragraph indentation cut in parse, so both measure tabs
// the same way.
constexpr int kTabWidth = 4;
// Marks a note line that comes from a code block.
constexpr QChar kVerbatim = QChar(0x1);

// Only ASCII punctuation can be backslash-escaped; wider code units are rejected before
// std::ispunct, so it only ever sees a value in the char range.
bool isAsciiPunct(QChar c) {
    const char16_t u = c.unicode();
    return u < 128 && std::ispunct(int(u));
}

// Accumulates text with bold, italic and underline ranges.
class Styled {
public:
    // Text is appended whatever the flags are, but a range is recorded only while some flag is on.
    // A piece that directly follows a range with the same flags widens that range instead of
    // adding one, so appending "a" then "b" in bold gives one range from 0 to 2. An empty piece
    // appended while styled can leave a zero-width range.
    void append(QStringView piece) {
        const int start = int(text.size());
        text += piece;
        if (!bold && !italic && !underline)
            return;
        if (!styles.isEmpty()) {
            const ZarnTextStyleRange& last = styles.last();
            if (last.end() == start && last.bold() == bold && last.italic() == italic &&
                last.underline() == underline) {
                styles.last() =
                    ZarnTextStyleRange(last.start(), int(text.size()), std::nullopt, bold, italic, underline);
                return;
            }
        }
        styles.append(ZarnTextStyleRange(start, int(text.size()), std::nullopt, bold, italic, underline));
    }
    QString text;
    QList<ZarnTextStyleRange> styles;
    // The current flags, toggled by decodeInto as it meets markers; they apply to every later
    // append until toggled back.
    bool bold = false, italic = false, underline = false;
};

// Decodes a character reference at the start of text and sets length to the characters it
// consumed; returns nullopt and leaves length unchanged when there is none. For example, "&#x41;"
// gives "A" with length 6.
std::optional<QString> decodeEntity(QStringView text, qsizetype& length) {
    static const QRegularExpression entity(
        QStringLiteral("^&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|amp|lt|gt|quot|nbsp|apos);"));
    const QRegularExpressionMatch match = entity.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    length = match.capturedLength();
    const QStringView name = match.capturedView(1);
    if (name.startsWith(u'#')) {
        bool ok = false;
        const uint code = name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive)
                              ? name.mid(2).toUInt(&ok, 16)
                              : name.mid(1).toUInt(&ok, 10);
        // Zero, surrogates and values past the Unicode range are not a single valid code point, so
        // they become the replacement character U+FFFD.
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return QString(QChar(0xFFFD));
        const char32_t c = code;
        return QString::fromUcs4(&c, 1);
    }
    if (name == QLatin1String("amp"))
        return QStringLiteral("&");
    if (name == QLatin1String("lt"))
        return QStringLiteral("<");
    if (name == QLatin1String("gt"))
        return QStringLiteral(">");
    if (name == QLatin1String("quot"))
        return QStringLiteral("\"");
    if (name == QLatin1String("apos"))
        return QStringLiteral("'");
    // nbsp is the only alternative the pattern accepts that is left at this point.
    return QString(QChar(0xA0));
}

// The link destination after "](": returns its length including the closing parenthesis.
std::optional<QString> readDestination(QStringView text, qsizetype& length) {
    // Spaces and tabs after "(" are skipped, but length still counts them because it is measured
    // from the start of text.
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    QString destination;
    // Angle-bracket form: it may hold spaces and parentheses, ends at the first '>', and resolves
    // backslash escapes and references. A '<' or a line break inside it, or no '>' at all, means
    // there is no destination.
    if (i < text.size() && text[i] == u'<') {
        ++i;
        while (i < text.size() && text[i] != u'>') {
            if (text[i] == u'\\' && i + 1 < text.size() && isAsciiPunct(text[i + 1])) {
                destination += text[i + 1];
                i += 2;
                continue;
            }
            qsizetype entityLength = 0;
            if (text[i] == u'&') {
                if (const std::optional<QString> decoded = decodeEntity(text.mid(i), entityLength)) {
                    destination += *decoded;
                    i += entityLength;
                    continue;
                }
            }
            if (text[i] == u'<' || text[i] == u'\n')
                return std::nullopt;
            destination += text[i++];
        }
        if (i >= text.size())
            return std::nullopt;
        ++i;
    } else {
        // Bare form: it ends at white space or at a ')' that closes no '(' opened within it, so
        // "a(b)c) x" gives "a(b)c". References are kept as written here.
        int depth = 0;
        while (i < text.size()) {
            const QChar c = text[i];
            if (c == u'\\' && i + 1 < text.size() && isAsciiPunct(text[i + 1])) {
                destination += text[i + 1];
                i += 2;
                continue;
            }
            if (c.isSpace() || (c == u')' && depth == 0))
                break;
            if (c == u'(')
                ++depth;
            if (c == u')')
                --depth;
            destination += c;
            ++i;
        }
    }
    // An optional title in quotes is skipped.
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    // A title runs to the next identical quote, with no escape handling. An unclosed title voids
    // the whole destination.
    if (i < text.size() && (text[i] == u'"' || text[i] == u'\'')) {
        const QChar quote = text[i];
        const qsizetype close = text.indexOf(quote, i + 1);
        if (close < 0)
            return std::nullopt;
        i = close + 1;
        while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
            ++i;
    }
    // Whatever is left must be the closing ')', or the brackets are not a link. For "x) more" the
    // destination is "x" and length is 2.
    if (i >= text.size() || text[i] != u')')
        return std::nullopt;
    length = i + 1;
    return destination;
}

// The closing bracket matching the "[" at 0, skipping escapes and code; -1 when there is none.
qsizetype closingBracket(QStringView text) {
    // The '[' at position 0 raises depth to 1, so nested pairs balance: "[a[b]c](x)" gives 6. A
    // backslash skips the next character, so an escaped bracket never counts.
    int depth = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\') {
            ++i;
        } else if (text[i] == u'[') {
            ++depth;
        } else if (text[i] == u']') {
            if (--depth == 0)
                return i;
        }
    }
    return -1;
}

// Positions outside the text count as no word character, so a mark at either end of the text is
// never inside a word.
bool isWordChar(QStringView text, qsizetype i) {
    return i >= 0 && i < text.size() && text[i].isLetterOrNumber();
}

// Decodes inline Markdown into out. It recurses for link text, so that text's styles join the same
// range list, and the flags carry across the recursion. At each position it tries these in order:
// escape, reference, line break, underline tag, comment, code span, emphasis mark, link or image;
// anything else is copied. result gets the first non-blank link and a count of images.
void decodeInto(QStringView text, Styled& out, markdown_format::Inline& result) {
    static const QRegularExpression lineBreak(QStringLiteral("^<br\\s*/?>"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression underlineTag(QStringLiteral("^</?u>"),
                                                 QRegularExpression::CaseInsensitiveOption);
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        const QStringView rest = text.mid(i);
        if (c == u'\\' && i + 1 < text.size() && isAsciiPunct(text[i + 1])) {
            out.append(text.mid(i + 1, 1));
            i += 2;
            continue;
        }
        if (c == u'&') {
            qsizetype length = 0;
            if (const std::optional<QString> decoded = decodeEntity(rest, length)) {
                out.append(*decoded);
                i += length;
                continue;
            }
        }
        if (c == u'<') {
            if (const QRegularExpressionMatch m = lineBreak.match(rest); m.hasMatch()) {
                out.append(u"\n");
                i += m.capturedLength();
                continue;
            }
            if (const QRegularExpressionMatch m = underlineTag.match(rest); m.hasMatch()) {
                // An opening tag turns underline on and a closing tag turns it off. The tags do
                // not nest, so "<u><u>x</u>" ends underline after x.
                out.underline = !rest.startsWith(QLatin1String("</"));
                i += m.capturedLength();
                continue;
            }
            // An unclosed comment falls through, and its characters are copied as text.
            if (rest.startsWith(QLatin1String("<!--"))) {
                const qsizetype end = rest.indexOf(QLatin1String("-->"));
                if (end >= 0) {
                    i += end + 3;
                    continue;
                }
            }
        }
        if (c == u'`') {
            qsizetype run = 0;
            while (i + run < text.size() && text[i + run] == u'`')
                ++run;
            // A span closes at the next run of the same number of backticks. For "`` a ``", the
            // one surrounding space on each side is stripped to give "a", unless the content is
            // only spaces. Without a closing run, the backticks are copied and decoding resumes
            // after them.
            const QString fence(run, u'`');
            const qsizetype close = text.indexOf(fence, i + run);
            if (close >= 0) {
                QStringView code = text.mid(i + run, close - i - run);
                if (code.size() >= 2 && code.startsWith(u' ') && code.endsWith(u' ') &&
                    !code.trimmed().isEmpty())
                    code = code.mid(1, code.size() - 2);
                out.append(code);
                i = close + run;
                continue;
            }
            out.append(fence);
            i += run;
            continue;
        }
        if (c == u'*' || c == u'_') {
            // A doubled mark toggles bold and a single mark toggles italic, so a run of three
            // reads as a double mark followed by a single one.
            const bool twice = i + 1 < text.size() && text[i + 1] == c;
            // Underscores inside a word are letters, as in snake_case.
            if (c == u'_' && isWordChar(text, i - 1) && isWordChar(text, i + (twice ? 2 : 1))) {
                out.append(text.mid(i, twice ? 2 : 1));
                i += twice ? 2 : 1;
                continue;
            }
            const qsizetype length = twice ? 2 : 1;
            bool& flag = twice ? out.bold : out.italic;
            // An opening mark without a closing one later on is a plain character.
            if (!flag && text.indexOf(text.mid(i, length), i + length) < 0) {
                out.append(text.mid(i, length));
                i += length;
                continue;
            }
            flag = !flag;
            i += length;
            continue;
        }
        // An image is matched like a link from its '[', but it is only counted: neither its text
        // nor its address reaches the output.
        const bool image = c == u'!' && i + 1 < text.size() && text[i + 1] == u'[';
        if (c == u'[' || image) {
            const qsizetype start = image ? i + 1 : i;
            const qsizetype close = closingBracket(text.mid(start));
            // A bracket with no match, or with no '(' right after its ']', falls through: the
            // single character is copied, and decoding continues inside the brackets.
            if (close > 0 && start + close + 1 < text.size() && text[start + close + 1] == u'(') {
                qsizetype length = 0;
                const std::optional<QString> destination =
                    readDestination(text.mid(start + close + 2), length);
                if (destination) {
                    if (image) {
                        ++result.droppedImages;
                    } else {
                        // Link text is decoded in place, so styles inside it apply. Only the first
                        // link with a non-blank destination is kept; later links keep just their
                        // text.
                        decodeInto(text.mid(start + 1, close - 1), out, result);
                        if (!result.link && !destination->trimmed().isEmpty())
                            result.link = *destination;
                    }
                    i = start + close + 2 + length;
                    continue;
                }
            }
        }
        out.append(text.mid(i, 1));
        ++i;
    }
}

// --- Writing ---------------------------------------------------------------------------------------

QString numericReference(QChar c) {
    // Writes the UTF-16 code unit in decimal, which decodeEntity's numeric branch reads back. For
    // example, a tab becomes "&#9;".
    return QStringLiteral("&#%1;").arg(c.unicode());
}

// The character at `i` of a line as written in Markdown. Leading and trailing white space (which readers
// trim) and control characters become references; markup characters get a backslash; `lineStart` also
// guards the markers that only count at the start of a line.
QString escapeAt(QStringView line, qsizetype i, qsizetype first, qsizetype last, bool lineStart) {
    // The same pattern as decodeEntity. An '&' is escaped only where a reader would take it as a
    // reference, so "&amp;" is written "\&amp;" while "a & b" stays as it is.
    static const QRegularExpression entityLike(
        QStringLiteral("^&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|amp|lt|gt|quot|nbsp|apos);"));
    const QChar c = line[i];
    const char16_t u = c.unicode();
    // first and last bound the trimmed text; last is exclusive.
    if (i < first || i >= last || (u < 0x20 && u != u'\t') || u == 0x7F)
        return numericReference(c);
    const QString plain(c);
    const QString escaped = QStringLiteral("\\") + c;
    switch (u) {
    case u'\\':
    case u'`':
    case u'*':
    case u'_':
    case u'[':
    case u']':
    case u'<':
    case u'>':
        return escaped;
    case u'&':
        return entityLike.match(line.mid(i)).hasMatch() ? escaped : plain;
    case u'#': {
        // At the start of a line, and in a heading's closing run.
        qsizetype j = i;
        while (j < last && line[j] == u'#')
            ++j;
        // For "C#" the run reaches last, so it is written "C\#"; in "a#b" the run stops before b
        // and the '#' stays plain.
        return (lineStart && i == first) || j == last ? escaped : plain;
    }
    case u'-':
    case u'+':
    case u'=':
    case u'|':
    case u'~':
        // These characters matter only as the first character of a line, where they could be read
        // as block markup.
        return lineStart && i == first ? escaped : plain;
    case u'.':
    case u')': {
        // "12. text" would read as a numbered item.
        if (!lineStart || i == first)
            return plain;
        // The character is escaped only when every character from first up to it is a digit. So
        // "12. x" becomes "12\. x", and "1.5" becomes "1\.5" as well.
        for (qsizetype k = first; k < i; ++k) {
            if (!line[k].isDigit())
                return plain;
        }
        return escaped;
    }
    default:
        return plain;
    }
}

// Computes the trim bounds once for the whole line, then escapes each character against them. A
// line of only white space has first equal to last, so every character becomes a reference.
QString escapeLine(QStringView line, bool lineStart) {
    qsizetype first = 0, last = line.size();
    while (first < last && line[first].isSpace())
        ++first;
    while (last > first && line[last - 1].isSpace())
        --last;
    QString out;
    out.reserve(line.size() + 8);
    for (qsizetype i = 0; i < line.size(); ++i)
        out += escapeAt(line, i, first, last, lineStart);
    return out;
}

// Returns the URL unchanged when nothing in it would end or confuse a bare destination. Otherwise
// it wraps the URL in angle brackets, backslash-escapes '\', '<', '>' and '&', and writes control
// characters as references, all of which readDestination's angle form undoes. An empty URL becomes
// "<>".
QString encodeDestination(const QString& url) {
    bool plain = !url.isEmpty();
    for (const QChar c : url) {
        if (c.isSpace() || c == u'(' || c == u')' || c == u'<' || c == u'>' || c == u'\\' || c == u'&' ||
            c.unicode() < 0x20)
            plain = false;
    }
    if (plain)
        return url;
    QString out = QStringLiteral("<");
    for (const QChar c : url) {
        if (c == u'\\' || c == u'<' || c == u'>' || c == u'&')
            out += u'\\';
        if (c.unicode() < 0x20)
            out += numericReference(c);
        else
            out += c;
    }
    return out + u'>';
}

// Per-character style flags that encodeInline gathers from possibly overlapping ranges.
struct Flags {
    bool bold = false, italic = false, underline = false;
};

} // namespace

namespace markdown_format {

// Zero-width ranges are removed here. The remaining ranges come in text order and never overlap,
// because each one starts where the text ended when it was made.
Inline decodeInline(QStringView markdown) {
    Styled out;
    Inline result;
    decodeInto(markdown, out, result);
    result.text = out.text;
    for (const ZarnTextStyleRange& range : std::as_const(out.styles)) {
        if (range.end() > range.start())
            result.styles.append(range);
    }
    return result;
}

// Builds a per-character flag array by OR-ing every range, clamped to the text, then emits markers
// only where the flags change. Overlapping or adjacent ranges therefore merge: "ab" with bold on 0
// to 1 becomes "**a**b". escapeAt escapes every markup character of the text itself, so the
// inserted markers cannot be confused with it.
QString encodeInline(const QString& text, const QList<ZarnTextStyleRange>& styles) {
    QList<Flags> flags(text.size());
    for (const ZarnTextStyleRange& range : styles) {
        for (qsizetype i = std::max(0, range.start()); i < std::min<qsizetype>(range.end(), text.size());
             ++i) {
            flags[i].bold = flags[i].bold || range.bold();
            flags[i].italic = flags[i].italic || range.italic();
            flags[i].underline = flags[i].underline || range.underline();
        }
    }
    // A line break is "<br>"; the markers go between the escaped characters.
    QString out;
    Flags open;
    // At a single boundary, underline closes before the emphasis markers and opens after them. '*'
    // and '**' toggle, matching the way decodeInto toggles its flags.
    const auto switchTo = [&](const Flags& next) {
        if (open.underline && !next.underline)
            out += QLatin1String("</u>");
        if (open.bold != next.bold)
            out += QLatin1String("**");
        if (open.italic != next.italic)
            out += u'*';
        if (!open.underline && next.underline)
            out += QLatin1String("<u>");
        open = next;
    };
    const QStringView whole(text);
    qsizetype first = 0, last = whole.size();
    while (first < last && whole[first].isSpace())
        ++first;
    while (last > first && whole[last - 1].isSpace())
        --last;
    // lineStart is true only at the first non-space character. After a "<br>" the text still
    // continues on the same Markdown line, so nothing there can start block markup.
    for (qsizetype i = 0; i < whole.size(); ++i) {
        switchTo(flags[i]);
        if (whole[i] == u'\n') {
            out += QLatin1String("<br>");
            continue;
        }
        out += escapeAt(whole, i, first, last, i == first);
    }
    // Closes whatever is still open, so every marker is paired.
    switchTo({});
    return out;
}

// Each builder.add is paired with a notes.append, so notes[i] always holds the lines of builder
// node i; the note assembly at the end depends on this.
ImportedMaps parse(const QByteArray& bytes, const QString& fallbackTitle) {
    const AppLocalizations& l10n = systemL10n();
    QString source = QString::fromUtf8(bytes);
    // A leading byte-order mark is dropped, then CRLF and lone CR become LF, so split sees only
    // one separator.
    if (source.startsWith(QChar(0xFEFF)))
        source.remove(0, 1);
    source.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    source.replace(u'\r', u'\n');
    // A blank file holds no map: refused, rather than a map of one node named after the file.
    if (source.trimmed().isEmpty())
        throw OutlineFormatError(l10n.interchangeNoText());
    QList<QStringView> lines = QStringView(source).split(u'\n');

    // Front matter ("---" ... "---") holds settings, not content.
    qsizetype first = 0;
    // Front matter is skipped only when it is closed. An unclosed "---" leaves first at 0, and
    // every line is read as content.
    if (!lines.isEmpty() && lines[0].trimmed() == QLatin1String("---")) {
        for (qsizetype i = 1; i < lines.size(); ++i) {
            if (lines[i].trimmed() == QLatin1String("---") || lines[i].trimmed() == QLatin1String("...")) {
                first = i + 1;
                break;
            }
        }
    }

    // Group 1 holds the level marks and group 2 the text without any closing '#' run. A bare "##"
    // gives an empty node.
    static const QRegularExpression heading(
        QStringLiteral("^ {0,3}(#{1,6})(?:[ \\t]+(.*?))?(?:[ \\t]+#+)?[ \\t]*$"));
    // Group 1 is the indentation, 2 the marker, 3 the blanks after it and 4 the text. A marker
    // alone on a line also matches.
    static const QRegularExpression item(
        QStringLiteral("^([ \\t]*)([-*+]|[0-9]{1,9}[.)])(?:([ \\t]+)(.*))?$"));
    // A thematic break of three or more of the same character, possibly spaced. Lines like "- - -"
    // also match the item pattern, so callers test this one as well.
    static const QRegularExpression rule(QStringLiteral("^ {0,3}([-*_])([ \\t]*\\1){2,}[ \\t]*$"));
    // Any line starting with three or more backticks or tildes toggles the fence state.
    static const QRegularExpression fence(QStringLiteral("^[ \\t]*(```+|~~~+)"));
    static const QRegularExpression quote(QStringLiteral("^[ \\t]{0,3}> ?"));
    static const QRegularExpression fold(QStringLiteral("[ \\t]*<!--[ \\t]*markmap:[ \\t]*fold[ \\t]*-->"));

    // Width in columns, with tab stops every kTabWidth: " \t" is 4 columns and "\t  " is 6.
    const auto columns = [](QStringView indent) {
        int width = 0;
        for (const QChar c : indent)
            width = c == u'\t' ? (width / kTabWidth + 1) * kTabWidth : width + 1;
        return width;
    };

    // The highest heading level present, and whether anything makes a node before its first heading.
    int topLevel = 7;
    bool contentBeforeTop = false;
    bool inFence = false;
    for (qsizetype i = first; i < lines.size(); ++i) {
        if (fence.match(lines[i]).hasMatch())
            inFence = !inFence;
        if (inFence)
            continue;
        if (const QRegularExpressionMatch m = heading.match(lines[i]); m.hasMatch())
            topLevel = std::min<int>(topLevel, int(m.capturedLength(1)));
    }
    inFence = false;
    // Only a heading of the top level ends the search. A deeper heading or a list item before it
    // sets contentBeforeTop, so a synthetic root is made to hold those nodes.
    for (qsizetype i = first; i < lines.size() && topLevel < 7; ++i) {
        if (fence.match(lines[i]).hasMatch())
            inFence = !inFence;
        if (inFence)
            continue;
        const QRegularExpressionMatch h = heading.match(lines[i]);
        if (h.hasMatch() && h.capturedLength(1) == topLevel)
            break;
        if (h.hasMatch() || (item.match(lines[i]).hasMatch() && !rule.match(lines[i]).hasMatch())) {
            contentBeforeTop = true;
            break;
        }
    }

    ImportedMapBuilder builder;
    int dropped = 0;
    QList<QStringList> notes;
    int root = -1;
    // A synthetic root, named after the file, is made when there is no heading or when content
    // precedes the first top heading. Its notes slot keeps notes aligned with builder indices.
    if (topLevel == 7 || contentBeforeTop) {
        ZarnNodeFields fields;
        fields.text = fallbackTitle.trimmed().isEmpty() ? l10n.outlineImportedMapTitle() : fallbackTitle;
        root = builder.add(std::move(fields), ImportedMapBuilder::topLevel);
        notes.append(QStringList());
    }
    // An open heading or list item. For items, contentColumn is the column where their paragraph
    // text starts.
    struct Open {
        int level; // heading level, or for list items 100 + indentation
        int index;
        int contentColumn;
    };
    QList<Open> headings; // open headings, outermost first
    QList<Open> items;    // open list items of the current heading
    // current is the node that receives the following paragraph lines; contentColumn is how many
    // columns of indentation those lines lose.
    int current = root;
    int contentColumn = 0;
    inFence = false;

    // Makes a node from one line's raw inline text. A fold comment anywhere in the line sets
    // collapsed and is removed, trailing layout blanks are cut, and the rest is decoded, with its
    // first link becoming the node's link. Each call adds a notes slot at the same index.
    const auto addNode = [&](QStringView raw, int parent) {
        QString markdown = raw.toString();
        bool folded = false;
        if (markdown.contains(fold)) {
            folded = true;
            markdown.remove(fold);
        }
        // Trailing spaces are layout; spaces that belong to the text were written as references.
        while (!markdown.isEmpty() && (markdown.back() == u' ' || markdown.back() == u'\t'))
            markdown.chop(1);
        const markdown_format::Inline decoded = markdown_format::decodeInline(markdown);
        dropped += decoded.droppedImages;
        ZarnNodeFields fields;
        fields.text = decoded.text;
        fields.textStyles = decoded.styles;
        fields.link = decoded.link;
        fields.isCollapsed = folded;
        const int index = builder.add(std::move(fields), parent);
        notes.append(QStringList());
        return index;
    };

    for (qsizetype i = first; i < lines.size(); ++i) {
        const QStringView line = lines[i];
        // Fence lines themselves are dropped. Lines between them go verbatim to the current node,
        // or are lost if no node exists yet.
        if (fence.match(line).hasMatch()) {
            inFence = !inFence;
            continue;
        }
        if (inFence) {
            // Code is kept as written; the mark tells the note assembly not to read it as Markdown.
            if (current >= 0)
                notes[current].append(kVerbatim + line.toString());
            continue;
        }
        if (const QRegularExpressionMatch h = heading.match(line); h.hasMatch()) {
            const int level = int(h.capturedLength(1));
            // A heading ends every open list and closes open headings of the same or a deeper
            // level. With levels 1 and 3 open, a level-2 heading closes the level-3 one and nests
            // under level 1.
            items.clear();
            while (!headings.isEmpty() && headings.last().level >= level)
                headings.removeLast();
            // With no heading open, a deeper heading hangs from the root, and so does a top
            // heading once a root exists. Otherwise the first top heading becomes a top-level node
            // and then the root itself.
            int parent = headings.isEmpty() ? ImportedMapBuilder::topLevel : headings.last().index;
            if (headings.isEmpty() && (level > topLevel || root >= 0))
                parent = root;
            if (level == topLevel && !contentBeforeTop && root >= 0)
                parent = ImportedMapBuilder::topLevel; // a later top heading stands free
            current = addNode(h.capturedView(2), parent);
            if (root < 0)
                root = current;
            headings.append({level, current, 0});
            // Under a heading, paragraph lines keep their indentation.
            contentColumn = 0;
            continue;
        }
        const QRegularExpressionMatch m = item.match(line);
        // A marker alone on the line makes an empty item.
        if (m.hasMatch() && !rule.match(line).hasMatch() &&
            (m.capturedLength(3) > 0 || m.capturedLength(4) == 0)) {
            const int indent = columns(m.capturedView(1));
            // Items at the same or deeper indentation are closed, so an item nests under the
            // nearest open item indented less. For "- a", "  - b", "- c", the item c closes both b
            // and a.
            while (!items.isEmpty() && items.last().level >= indent)
                items.removeLast();
            // Outside a list, the item hangs from the innermost open heading, or from the root
            // when no heading is open.
            int parent =
                !items.isEmpty() ? items.last().index : (headings.isEmpty() ? root : headings.last().index);
            // When no parent exists yet, a root titled with fallbackTitle as given is made first,
            // together with its notes slot.
            if (parent < 0) {
                ZarnNodeFields fields;
                fields.text = fallbackTitle;
                root = parent = builder.add(std::move(fields), ImportedMapBuilder::topLevel);
                notes.append(QStringList());
            }
            current = addNode(m.capturedView(4), parent);
            // The column where continuation lines start. For "  - foo" it is 2 + 1 + 1 = 4; a
            // marker at the very end of the line still counts one column.
            contentColumn = indent + int(m.capturedLength(2)) + std::max(1, columns(m.capturedView(3)));
            items.append({indent, current, contentColumn});
            continue;
        }
        // Rules are dropped, and so are paragraph lines that come before any node.
        if (rule.match(line).hasMatch() || current < 0)
            continue;
        // A paragraph line: a note of the current node, without the indentation of its item.
        QString text = line.toString();
        int column = 0;
        qsizetype cut = 0;
        // Removes leading blanks only up to contentColumn, using tab stops, so deeper indentation
        // stays in the note. Under a heading contentColumn is 0, so nothing is removed.
        while (cut < text.size() && (text[cut] == u' ' || text[cut] == u'\t') && column < contentColumn) {
            column = text[cut] == u'\t' ? (column / kTabWidth + 1) * kTabWidth : column + 1;
            ++cut;
        }
        text.remove(0, cut);
        // A leading blockquote marker, left after the indentation is cut, is removed as well.
        text.remove(quote);
        while (!text.isEmpty() && (text.back() == u' ' || text.back() == u'\t'))
            text.chop(1);
        notes[current].append(text);
    }
    // Without a root there is no node to build the map from, and builder.node(root) below needs
    // one.
    if (root < 0)
        throw OutlineFormatError(l10n.interchangeNoText());

    for (int index = 0; index < builder.size(); ++index) {
        QStringList& lines = notes[index];
        // Blank lines at either end of a node's notes are dropped; blank lines inside remain as
        // empty note lines.
        while (!lines.isEmpty() && lines.first().trimmed().isEmpty())
            lines.removeFirst();
        while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
            lines.removeLast();
        if (lines.isEmpty())
            continue;
        QStringList decoded;
        for (const QString& noteLine : std::as_const(lines)) {
            // Verbatim lines lose only their marker. They are not decoded, so their markup and
            // references stay as written.
            if (noteLine.startsWith(kVerbatim)) {
                decoded.append(noteLine.mid(1));
                continue;
            }
            // Only the plain text of a note line is kept; its style ranges are not used.
            const markdown_format::Inline inlineText = markdown_format::decodeInline(noteLine);
            dropped += inlineText.droppedImages;
            // A link in the notes is the node's link when it has none (editors write a node's link as
            // a paragraph of its own); otherwise its address stays in the text, never lost.
            ZarnNodeFields& fields = builder.node(index);
            // A note line whose link equals the node's link, including a link adopted just now,
            // keeps only its text. For a node linked to "a", the note "[see](b)" reads "see <b>".
            if (inlineText.link && !fields.link)
                fields.link = inlineText.link;
            if (inlineText.link && fields.link != inlineText.link)
                decoded.append(inlineText.text + QStringLiteral(" <") + *inlineText.link + u'>');
            else
                decoded.append(inlineText.text);
        }
        // Notes that decode to nothing stay unset.
        const QString joined = decoded.join(u'\n');
        if (!joined.isEmpty())
            builder.node(index).notes = joined;
    }
    builder.colourByDepth({});
    // The map title is the root's text with white space collapsed. An empty result falls back the
    // same way the synthetic root's name does.
    QString title = builder.node(root).text.simplified();
    if (title.isEmpty())
        title = fallbackTitle.trimmed().isEmpty() ? l10n.outlineImportedMapTitle() : fallbackTitle;
    return {builder.build(title, root), {}, dropped};
}

// Writes each top of the forest depth-first and in pre-order, using an explicit stack. Depths 0
// and 1 become "#" and "##" headings; deeper nodes become bullets indented two spaces per level
// below depth 2. Every top is written as a level-1 heading, so parse takes the first as the root
// and the later ones as free nodes.
QByteArray encode(const ZarnMap& map) {
    const QList<ZarnNode>& nodes = map.nodes();
    const interchange::Forest forest = interchange::forestOf(map);
    QString out;
    // Notes follow their node after a blank line and end with one. Leading and trailing empty
    // lines travel as "<br>" on the first and last written line: "\nA\n" becomes "<br>A<br>".
    // Notes made only of line breaks, such as "\n\n", become a single line "<br><br>".
    const auto writeNotes = [&out](const ZarnNode& node, const QString& indent) {
        if (!node.notes() || node.notes()->isEmpty())
            return;
        // Readers drop empty lines at the edges of a paragraph block; those of the notes ride as "<br>".
        const QStringList lines = node.notes()->split(u'\n');
        qsizetype first = 0, last = lines.size() - 1;
        while (first < lines.size() && lines[first].isEmpty())
            ++first;
        while (last >= first && lines[last].isEmpty())
            --last;
        out += u'\n';
        if (first > last) {
            out += indent + QStringLiteral("<br>").repeated(lines.size() - 1) + u'\n';
        } else {
            for (qsizetype l = first; l <= last; ++l) {
                // Empty inner lines are written empty, with no indentation, and read back as empty
                // note lines. The other lines are escaped as line starts.
                QString line = lines[l].isEmpty() ? QString() : indent + escapeLine(lines[l], true);
                if (l == first)
                    line.insert(indent.size(), QStringLiteral("<br>").repeated(first));
                if (l == last)
                    line += QStringLiteral("<br>").repeated(lines.size() - 1 - last);
                out += line + u'\n';
            }
        }
        out += u'\n';
    };
    const auto label = [](const ZarnNode& node) {
        QString text = encodeInline(node.text(), node.textStyles());
        // Wrapping the label in link syntax stays unambiguous because encodeInline escapes every
        // bracket in the text.
        if (node.link() && !node.link()->isEmpty())
            text = u'[' + text + QLatin1String("](") + encodeDestination(*node.link()) + u')';
        // Appended after the link, so parse's fold pattern finds and removes it before the text is
        // decoded.
        if (node.isCollapsed())
            text += QLatin1String(" <!-- markmap: fold -->");
        return text;
    };
    struct Step {
        int index;
        int depth;
    };
    for (const int top : forest.tops) {
        QList<Step> stack{{top, 0}};
        while (!stack.isEmpty()) {
            const Step step = stack.takeLast();
            const ZarnNode& node = nodes[step.index];
            const QString text = label(node);
            if (step.depth < 2) {
                // A heading is set apart from what precedes it by a blank line, unless one is
                // already there.
                if (!out.isEmpty() && !out.endsWith(QLatin1String("\n\n")))
                    out += u'\n';
                out += QString(step.depth + 1, u'#') + (text.isEmpty() ? QString() : u' ' + text) + u'\n';
                // A heading without notes is followed by a blank line, so the next block starts on
                // its own.
                if (node.notes() && !node.notes()->isEmpty())
                    writeNotes(node, QString());
                else
                    out += u'\n';
            } else {
                // Depth 2 starts at column 0. The notes indent adds two spaces, matching the
                // content column parse computes for "- text": 0 + 1 + 1.
                const QString indent(2 * (step.depth - 2), u' ');
                out += indent + u'-' + (text.isEmpty() ? QString() : u' ' + text) + u'\n';
                writeNotes(node, indent + QLatin1String("  "));
            }
            const QList<int>& children = forest.children[step.index];
            // Children are pushed in reverse, so the first child is popped next and document order
            // is kept.
            for (qsizetype k = children.size() - 1; k >= 0; --k)
                stack.append({children[k], step.depth + 1});
        }
    }
    return out.toUtf8();
}

} // namespace markdown_format
