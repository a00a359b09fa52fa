/*
 * Turns a Word document into a map: readParagraphs unzips word/document.xml, parses it and lets
 * ParagraphCollector gather each paragraph's text and left indent. parseDocx makes the first
 * paragraph the root's title, gathers speaker-note lines into the root's notes, and turns the rest
 * into section headings at level 1 and points at levels 2 to 5 by indent, each linked to the last
 * node one level up. Durations written as "(N mn)" become a localized note on their node and are
 * removed, with bracket and reference groups, from the node text. Positions follow a fixed grid by
 * level and order.
 */
#include "services/formats/docx_outline_import_service.h"

#include "l10n/app_localizations.h"
#include "models/ids.h"
#include "models/iso_date.h"
#include "services/formats/outline_file_import.h"
#include "services/formats/outline_format_error.h"
#include "services/formats/xml_encoding.h"
#include "services/formats/xml_utils.h"
#include "services/formats/zip_archive.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace {

// Where the root is placed; the other nodes' positions in parseDocx are absolute, not relative to
// these.
constexpr double kRootX = 1650;
constexpr double kRootY = 1350;
// Raw paragraph text read from one document, all paragraphs together. Paragraphs nested in text boxes
// repeat their text in the enclosing paragraph, so hostile nesting could otherwise multiply a small file
// into gigabytes.
constexpr qint64 kMaxTotalParagraphText = qint64(64) << 20;

// `indent` is the first "left" indent found below the paragraph, 0 when there is none.
struct Paragraph {
    QString text;
    qint64 indent = 0;
};

// Matches at the start only, in any case: "N° 12" or "no 3".
const QRegularExpression& outlineNumberPattern() {
    static const QRegularExpression pattern(QStringLiteral("^(no|n°)\\s*\\d+"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression& durationPattern() {
    static const QRegularExpression pattern(QStringLiteral("\\(\\s*\\d+\\s*mn\\s*\\)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Also removes the spaces before the group, then trims: "INTRODUCTION (5 mn)" gives
// "INTRODUCTION".
QString removeDuration(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("\\s*\\(\\s*\\d+\\s*mn\\s*\\)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return QString(text).remove(pattern).trimmed();
}

// "[...]" groups with at least one character inside. Written as a scan rather than a regular expression so
// that long texts full of unmatched brackets stay linear.
QString removeBracketGroups(const QString& text) {
    QString result;
    result.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] == u'[') {
            const qsizetype close = text.indexOf(u']', i + 1);
            // No "]" remains, so nothing after this point can close; the rest is copied as is and
            // the scan stops.
            if (close < 0) {
                result += QStringView(text).sliced(i);
                break;
            }
            // An empty "[]" is not a group and is copied; a group ends at the first "]", so
            // "[[x]]" leaves "]".
            if (close > i + 1) {
                i = close + 1;
                continue;
            }
        }
        result += text[i++];
    }
    return result;
}

bool hasReferenceMarker(QStringView inside) {
    // A marker may start at any position of the group and is matched without case; "w" or "g"
    // followed by a digit, as in "w23", also counts.
    static const char16_t* const markers[] = {u"it-", u"ps", u"mt", u"co", u"hé", u"am"};
    for (qsizetype i = 0; i < inside.size(); ++i) {
        const QChar c = inside[i].toLower();
        if ((c == u'w' || c == u'g') && i + 1 < inside.size() && inside[i + 1] >= u'0' &&
            inside[i + 1] <= u'9')
            return true;
        for (const char16_t* marker : markers) {
            if (inside.sliced(i).startsWith(QStringView(marker), Qt::CaseInsensitive))
                return true;
        }
    }
    return false;
}

// "(...)" groups holding a scripture or publication reference marker, such as "(Mt 22:39)". A group ends
// at the first ")" after its "(", as the pattern "\([^)]*(w\d|it-|g\d|Ps|Mt|Co|Hé|Am)[^)]*\)" reads.
QString removeReferenceGroups(const QString& text) {
    QString result;
    result.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(u'(', i);
        const qsizetype close = open < 0 ? -1 : text.indexOf(u')', open + 1);
        // No "(" left, or none closed after it: the rest is kept unchanged.
        if (close < 0) {
            result += QStringView(text).sliced(i);
            break;
        }
        // Any "(" between `open` and `close` starts a shorter group inside this one, which holds a marker
        // only if this one does; so the leftmost "(" decides.
        result += QStringView(text).sliced(i, open - i);
        const QStringView group = QStringView(text).sliced(open, close - open + 1);
        // The group is tested without its parentheses: "(Mt 22:39)" is dropped, "(voir page 2)"
        // kept.
        if (!hasReferenceMarker(group.sliced(1, group.size() - 2)))
            result += group;
        i = close + 1;
    }
    return result;
}

// Reads the "left" attribute of an "ind" element; a missing or non-integer value gives 0.
qint64 parseIndent(const pugi::xml_node& ind) {
    const pugi::xml_attribute left = xml_utils::attributeByLocalName(ind, "left");
    if (!left)
        return 0;
    bool ok = false;
    const qint64 value = QByteArray(left.value()).toLongLong(&ok);
    return ok ? value : 0;
}

// Reads every "p" element in one pass: a paragraph's text is the "t" texts below it, which form a
// contiguous stretch of all "t" texts in document order, so each paragraph only records where its stretch
// starts and ends.
class ParagraphCollector : public pugi::xml_tree_walker {
public:
    // Called for each node in document order with its depth. Every open paragraph at this depth or
    // deeper has ended, since this node is its sibling or lies outside it, so those are closed
    // before the node is looked at.
    bool for_each(pugi::xml_node& node) override {
        const int level = depth();
        while (!m_open.isEmpty() && m_open.last().depth >= level)
            close();
        if (node.type() != pugi::node_element)
            return true;
        if (xml_utils::hasLocalName(node, "p")) {
            // A paragraph opens a span at the current text count; its end stays -1 until close()
            // sets it. Nested paragraphs are open together, so the outer span also covers the
            // inner texts.
            m_open.append({level, m_spans.size()});
            m_spans.append({m_texts.size(), -1, 0});
        } else if (xml_utils::hasLocalName(node, "t")) {
            QByteArray text;
            // Only direct text and CDATA children count; other children of "t" are skipped.
            for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
                if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
                    text += child.value();
            }
            m_texts.append(QString::fromUtf8(text));
        } else if (xml_utils::hasLocalName(node, "ind")) {
            // The first "ind" below a paragraph decides its indent; those still without one are the
            // innermost open paragraphs.
            const qint64 indent = parseIndent(node);
            for (qsizetype i = m_firstWithoutIndent; i < m_open.size(); ++i)
                m_spans[m_open[i].span].indent = indent;
            // Every open paragraph now has its indent, so a deeper "ind" only reaches paragraphs
            // opened after this point.
            m_firstWithoutIndent = m_open.size();
        }
        return true;
    }

    // The paragraphs with text, in document order; throws when their text is unreasonably large.
    QList<Paragraph> paragraphs() {
        // Paragraphs still open when the walk ends close at the last text.
        while (!m_open.isEmpty())
            close();
        // Prefix sums: offsets[k] is the length of the first k texts, so each span's size is one
        // subtraction and the limit is checked before any text is joined.
        QList<qint64> offsets{0};
        offsets.reserve(m_texts.size() + 1);
        for (const QString& text : m_texts)
            offsets.append(offsets.last() + text.size());
        qint64 total = 0;
        for (const Span& span : m_spans)
            total += offsets[span.endText] - offsets[span.firstText];
        if (total > kMaxTotalParagraphText)
            throw OutlineFormatError(systemL10n().docxTooMuchText());

        QList<Paragraph> result;
        for (const Span& span : m_spans) {
            QString raw;
            for (qsizetype i = span.firstText; i < span.endText; ++i)
                raw += m_texts[i];
            // Runs of white space become one space and the ends are trimmed; paragraphs left empty
            // are dropped, so later indices count only paragraphs with text.
            QString text = xml_utils::trimWhiteSpace(xml_utils::collapseWhiteSpace(raw));
            if (!text.isEmpty())
                result.append({std::move(text), span.indent});
        }
        return result;
    }

private:
    struct Span {
        qsizetype firstText;
        qsizetype endText;
        qint64 indent;
    };
    struct Open {
        int depth;
        qsizetype span;
    };

    // Ends the innermost paragraph at the current text count; lowering m_firstWithoutIndent lets a
    // paragraph opened later at that stack place take an indent again.
    void close() {
        m_spans[m_open.last().span].endText = m_texts.size();
        m_open.removeLast();
        m_firstWithoutIndent = std::min(m_firstWithoutIndent, m_open.size());
    }

    QList<QString> m_texts;
    QList<Span> m_spans;
    QList<Open> m_open;
    qsizetype m_firstWithoutIndent = 0;
};

// Failures are reported in stages: an unreadable archive (with the zip error's message), no
// word/document.xml, bytes that are not UTF-8, then XML that is not well-formed.
QList<Paragraph> readParagraphs(const QByteArray& bytes) {
    const AppLocalizations& l10n = systemL10n();
    std::optional<QByteArray> xml;
    try {
        xml = ZipArchive::fromBytes(bytes).readFile(QStringLiteral("word/document.xml"));
    } catch (const ZipError& error) {
        throw OutlineFormatError(l10n.docxDamagedArchive(), error.message());
    }
    if (!xml)
        throw OutlineFormatError(l10n.docxMissingDocumentXml());
    if (!QByteArrayView(*xml).isValidUtf8())
        throw OutlineFormatError(l10n.docxInvalidText());
    pugi::xml_document document;
    if (const std::optional<QString> error = xml_utils::parseWellFormedUtf8(document, *xml))
        throw OutlineFormatError(l10n.docxInvalidXml(), *error);
    ParagraphCollector collector;
    document.traverse(collector);
    return collector.paragraphs();
}

// A line for the speaker rather than the tree: one starting with an outline number or with one of
// the fixed French openings; the first opening is compared with its case, the speaker-note opening
// in lower case with "à" or "a".
bool isRootNoteLine(const QString& text) {
    if (outlineNumberPattern().match(text).hasMatch())
        return true;
    if (text.startsWith(QStringLiteral("(Il n’est pas nécessaire")))
        return true;
    const QString lower = text.toLower();
    return lower.startsWith(QStringLiteral("note à l’orateur")) ||
           lower.startsWith(QStringLiteral("note a l’orateur"));
}

// A duration group plus text that upper-casing leaves unchanged: "INTRODUCTION (5 mn)" is a
// heading, "Introduction (5 mn)" is not. A paragraph holding only "(5 mn)" counts too, as its rest
// is empty.
bool isSectionHeading(const QString& text) {
    if (!durationPattern().match(text).hasMatch())
        return false;
    const QString withoutDuration = removeDuration(text);
    return withoutDuration == withoutDuration.toUpper();
}

// Levels 2 to 5 from the indent in steps of 288, rounded to nearest: 0 or less gives 2, 288 gives
// 3, 720 (2.5 steps, rounded to 3) gives 5, and anything beyond is held at 5.
int levelFor(qint64 indent) {
    if (indent <= 0)
        return 2;
    const long long steps = std::llround(double(indent) / 288.0);
    return int(std::clamp<long long>(steps + 2, 2, 5));
}

} // namespace

// The parser runs on the chosen file's bytes; the file name without ".docx" is the title used when
// the first paragraph gives none.
QFuture<std::optional<ZarnMap>> DocxOutlineImportService::importOfficialOutline() {
    return importOutlineFile(m_dialogs, systemL10n().docxImportDialogTitle(), QStringLiteral("docx"),
                             &AppLocalizations::docxUnreadableFile,
                             [](const QByteArray& bytes, const QString& fileName) {
                                 return parseDocx(bytes, fallbackTitleFor(fileName));
                             });
}

// Lower-cases everything, then capitalises the first letter of each word except listed small words
// after the first: "LA PAIX DANS LE MONDE" gives "La Paix dans le Monde". Splitting on single
// spaces keeps empty words for doubled spaces, so spacing survives; a lone " a " then becomes " à
// ".
QString DocxOutlineImportService::cleanTitle(const QString& text) {
    static const QSet<QString> smallWords = {"de", "du", "des", "la", "le", "les", "dans",
                                             "à",  "a",  "et",  "en", "l’", "l'"};
    QStringList words = text.toLower().split(u' ');
    for (qsizetype i = 0; i < words.size(); ++i) {
        QString& word = words[i];
        if (!word.isEmpty() && (i == 0 || !smallWords.contains(word)))
            word = word.left(1).toUpper() + word.mid(1);
    }
    return words.join(u' ').replace(QStringLiteral(" a "), QStringLiteral(" à "));
}

// Duration first, then bracket groups, then reference groups, and white space last, so gaps left
// by removed groups collapse to one space.
QString DocxOutlineImportService::cleanNodeText(const QString& text) {
    QString cleaned = removeDuration(text);
    cleaned = removeReferenceGroups(removeBracketGroups(cleaned));
    return xml_utils::trimWhiteSpace(xml_utils::collapseWhiteSpace(cleaned));
}

// Only a final ".docx", in any case: "Plan.DOCX" gives "Plan".
QString DocxOutlineImportService::fallbackTitleFor(const QString& fileName) {
    static const QRegularExpression extension(QStringLiteral("\\.docx$"),
                                              QRegularExpression::CaseInsensitiveOption);
    return QString(fileName).remove(extension);
}

ZarnMap DocxOutlineImportService::parseDocx(const QByteArray& bytes, const QString& fallbackTitle) {
    const AppLocalizations& l10n = systemL10n();
    const QList<Paragraph> paragraphs = readParagraphs(bytes);
    if (paragraphs.isEmpty())
        throw OutlineFormatError(l10n.docxNoUsableText());

    // When cleaning leaves the title blank it falls back to the file name, then to the localized
    // default title.
    QString title = cleanTitle(paragraphs.first().text);
    if (title.trimmed().isEmpty())
        title = fallbackTitle.trimmed().isEmpty() ? l10n.outlineImportedMapTitle() : fallbackTitle;

    const QString rootId = newZarnId();
    QList<ZarnNode> nodes{ZarnNode({.id = rootId, .text = title, .positionX = kRootX, .positionY = kRootY})};
    QList<ZarnEdge> edges;
    // levels[h] is the id of the node last placed at level h (empty: forgotten); level 0 is the root.
    QString levels[6] = {rootId};
    int sections = 0;
    int points = 0;
    bool sectionStarted = false;
    QStringList rootNotes;

    // Paragraph 0 was the title, so the loop starts at 1.
    for (qsizetype i = 1; i < paragraphs.size(); ++i) {
        const Paragraph& paragraph = paragraphs[i];
        if (isRootNoteLine(paragraph.text)) {
            rootNotes << paragraph.text;
            continue;
        }
        const bool heading = isSectionHeading(paragraph.text);
        // Once a speaker note has been seen, and until the first heading, every following
        // non-heading line joins the root notes too.
        if (!sectionStarted && !rootNotes.isEmpty() && !heading) {
            rootNotes << paragraph.text;
            continue;
        }
        const int level = heading ? 1 : levelFor(paragraph.indent);
        // A forgotten parent level falls back to the root: a level-3 point right after a heading,
        // whose level 2 was cleared, hangs from the root.
        const QString parentId = levels[level - 1].isEmpty() ? rootId : levels[level - 1];

        std::optional<QString> note;
        const QRegularExpressionMatch duration = durationPattern().match(paragraph.text);
        if (duration.hasMatch())
            note = l10n.docxSuggestedDuration(duration.captured());

        if (heading) {
            sectionStarted = true;
            ++sections;
            points = 0;
        } else {
            ++points;
        }
        // x grows 290 per level: a heading at 2240, a level-2 point at 2530. The first section
        // heading sits at y 980; a level-2 point first in that section at 360 + 472 + 105 + 68 =
        // 1005. Points before any heading use sections 0.
        const double x = 1950 + 290 * level;
        const double y = heading ? 360 * sections + 620 : 360 * sections + 472 + 105 * points + 34 * level;
        // Headings cycle colours by section number, points by level plus section, both modulo 6.
        const int colorIndex = heading ? sections % 6 : (level + sections) % 6;

        const QString id = newZarnId();
        nodes.append(ZarnNode({.id = id,
                               .text = cleanNodeText(paragraph.text),
                               .positionX = x,
                               .positionY = y,
                               .colorIndex = colorIndex,
                               .notes = note,
                               .parentId = parentId}));
        edges.append(ZarnEdge(newZarnId(), parentId, id));
        // This node becomes the parent for the next level down, and deeper levels are forgotten so
        // a later deep point cannot attach under an earlier branch.
        levels[level] = id;
        for (int above = level + 1; above < 6; ++above)
            levels[above].clear();
    }

    // The root's notes are the collected lines, one per line, or the title when there were none.
    const QString rootNotesText = rootNotes.isEmpty() ? title : rootNotes.join(u'\n');
    nodes[0] = nodes[0].copyWith({.notes = rootNotesText});
    // The map is created and updated at the same instant.
    const QDateTime now = iso_date::now();
    return ZarnMap({.id = newZarnId(),
                    .title = title,
                    .createdAt = now,
                    .updatedAt = now,
                    .nodes = std::move(nodes),
                    .edges = std::move(edges),
                    .rootNodeId = rootId});
}
