/*
 * Builds short styled previews of attached Word documents from base64 data. buildPreview decodes
 * the data and chooses a reader by MIME type or file extension. For .docx, docxPreview walks the
 * w:p elements of word/document.xml, turning each into styled runs. A shared VisitBudget caps the
 * element visits, and a running character total cuts the preview at maxPreviewChars. For .doc,
 * legacyDocText collects printable byte runs and then UTF-16LE runs, removes duplicates, and
 * passes the joined text through normalizeText and trimPreview.
 */
#include "services/formats/reference_document_preview_service.h"

#include "services/formats/xml_encoding.h"
#include "services/formats/xml_utils.h"
#include "services/formats/zip_archive.h"

#include <QSet>
#include <algorithm>
#include <cstring>

namespace {

const QString kDocxMimeType =
    QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document");
const QString kDocMimeType = QStringLiteral("application/msword");
// A byte run shorter than this many characters is never passed on; legacyDocText then also drops
// normalised texts of three characters or fewer.
constexpr qsizetype kMinRunLength = 4;

bool isSpaceOrTab(QChar c) {
    return c == u' ' || c == u'\t';
}

QString collapseSpacesAndTabs(QStringView text) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isSpaceOrTab(text[i])) {
            while (i + 1 < text.size() && isSpaceOrTab(text[i + 1]))
                ++i;
            result += u' ';
        } else {
            result += text[i];
        }
    }
    return result;
}

QString trimStart(QStringView text) {
    qsizetype start = 0;
    while (start < text.size() && xml_utils::isWhiteSpace(text[start]))
        ++start;
    return text.sliced(start).toString();
}

QString trimEnd(QStringView text) {
    qsizetype end = text.size();
    while (end > 0 && xml_utils::isWhiteSpace(text[end - 1]))
        --end;
    return text.first(end).toString();
}

// Cuts at `length` code units without splitting a surrogate pair.
QStringView cutAt(QStringView text, qsizetype length) {
    if (text.size() <= length)
        return text;
    if (length > 0 && text[length - 1].isHighSurrogate())
        --length;
    return text.first(length);
}

// Bounds the element visits of one preview. Ordinary documents need about two visits per element; only
// paragraphs nested inside runs again and again (which no word processor writes) can run out, and then
// the preview simply ends there.
class VisitBudget {
public:
    explicit VisitBudget(qint64 visits) : m_left(visits) {}
    // The count goes below zero on the first failing call. With a budget of 1, the first spend()
    // succeeds and the second fails, and from then on exhausted() is true.
    bool spend() { return --m_left >= 0; }
    bool exhausted() const { return m_left < 0; }

private:
    qint64 m_left;
};

// A present property with no val means on, as in <w:b/>; "false", "0" and "off" mean off, and any
// other value counts as on.
bool propertyEnabled(const pugi::xml_node& rPr, const char* name) {
    const pugi::xml_node property = xml_utils::childByLocalName(rPr, name);
    if (!property)
        return false;
    const pugi::xml_attribute val = xml_utils::attributeByLocalName(property, "val");
    if (!val)
        return true;
    const char* value = val.value();
    return std::strcmp(value, "false") != 0 && std::strcmp(value, "0") != 0 && std::strcmp(value, "off") != 0;
}

// Underline has its own check because its val is a style name: any value other than "none",
// "false" or "0" counts as underlined.
bool underlineEnabled(const pugi::xml_node& rPr) {
    const pugi::xml_node underline = xml_utils::childByLocalName(rPr, "u");
    if (!underline)
        return false;
    const pugi::xml_attribute val = xml_utils::attributeByLocalName(underline, "val");
    if (!val)
        return true;
    const char* value = val.value();
    return std::strcmp(value, "none") != 0 && std::strcmp(value, "false") != 0 &&
           std::strcmp(value, "0") != 0;
}

ReferenceDocumentPreviewRun styledRun(const pugi::xml_node& run) {
    ReferenceDocumentPreviewRun result;
    if (const pugi::xml_node rPr = xml_utils::childByLocalName(run, "rPr")) {
        result.bold = propertyEnabled(rPr, "b");
        result.italic = propertyEnabled(rPr, "i");
        result.underline = underlineEnabled(rPr);
    }
    return result;
}

// Visits every element under the run, not only its direct children. Text elements add their text,
// tab and br add a tab and a line feed, and other elements add nothing; the walk stops when the
// budget runs out.
QString runText(const pugi::xml_node& run, VisitBudget& budget) {
    QString text;
    for (pugi::xml_node node = xml_utils::nextElementInScope(run, run); node && budget.spend();
         node = xml_utils::nextElementInScope(node, run)) {
        if (xml_utils::hasLocalName(node, "t"))
            text += xml_utils::textContent(node);
        else if (xml_utils::hasLocalName(node, "tab"))
            text += u'\t';
        else if (xml_utils::hasLocalName(node, "br"))
            text += u'\n';
    }
    return text;
}

// The first ind element found under the paragraph decides. Its left value, or start, is in
// twentieths of a point, so 720 gives 36 points; values beyond 2400 are clamped to 120. A missing
// or non-numeric value gives 0.
double leftIndent(const pugi::xml_node& paragraph, VisitBudget& budget) {
    for (pugi::xml_node node = xml_utils::nextElementInScope(paragraph, paragraph); node && budget.spend();
         node = xml_utils::nextElementInScope(node, paragraph)) {
        if (!xml_utils::hasLocalName(node, "ind"))
            continue;
        pugi::xml_attribute value = xml_utils::attributeByLocalName(node, "left");
        if (!value)
            value = xml_utils::attributeByLocalName(node, "start");
        bool ok = false;
        const qint64 twentieths = QByteArray(value.value()).toLongLong(&ok);
        return std::clamp(ok ? double(twentieths) / 20.0 : 0.0, 0.0, 120.0);
    }
    return 0;
}

// Spaces and tabs collapsed in every run, the paragraph's outer ends trimmed, empty runs dropped.
QList<ReferenceDocumentPreviewRun> normalizedRuns(QList<ReferenceDocumentPreviewRun> runs) {
    // Only the first run loses leading white space and only the last loses trailing; for example
    // [" a  b", "c "] becomes ["a b", "c"].
    for (qsizetype i = 0; i < runs.size(); ++i) {
        QString text = collapseSpacesAndTabs(runs[i].text);
        if (i == 0)
            text = trimStart(text);
        if (i == runs.size() - 1)
            text = trimEnd(text);
        runs[i].text = std::move(text);
    }
    runs.removeIf([](const ReferenceDocumentPreviewRun& run) { return run.text.isEmpty(); });
    return runs;
}

std::optional<ReferenceDocumentPreviewParagraph> docxParagraph(const pugi::xml_node& paragraph,
                                                               VisitBudget& budget) {
    QList<ReferenceDocumentPreviewRun> runs;
    // Only direct runs: text nested deeper (such as inside a hyperlink) is not read.
    for (pugi::xml_node child = paragraph.first_child(); child; child = child.next_sibling()) {
        if (!xml_utils::hasLocalName(child, "r"))
            continue;
        ReferenceDocumentPreviewRun run = styledRun(child);
        run.text = runText(child, budget);
        if (!run.text.isEmpty())
            runs.append(std::move(run));
    }
    runs = normalizedRuns(std::move(runs));
    if (runs.isEmpty())
        return std::nullopt;
    // The indent is read after the runs and draws on the same budget, so a paragraph can get
    // indent 0 when the budget ran out on its runs.
    return ReferenceDocumentPreviewParagraph{std::move(runs), leftIndent(paragraph, budget)};
}

// A paragraph longer than the whole preview is cut, so one huge paragraph cannot bypass the limit. True
// when it was cut.
bool cutParagraph(ReferenceDocumentPreviewParagraph& paragraph, qsizetype maxChars) {
    qsizetype kept = 0;
    for (qsizetype i = 0; i < paragraph.runs.size(); ++i) {
        QString& text = paragraph.runs[i].text;
        // For example, with maxChars 10 and runs of 6 and 8 characters, the second run is cut to 4
        // and any later runs are dropped.
        if (kept + text.size() > maxChars) {
            text = cutAt(text, maxChars - kept).toString();
            paragraph.runs.resize(i + 1);
            paragraph.runs.removeIf(
                [](const ReferenceDocumentPreviewRun& run) { return run.text.isEmpty(); });
            return true;
        }
        kept += text.size();
    }
    return false;
}

// Calls `take` with every run of printable bytes, in order, while it returns true. Runs are found as index
// ranges first, so the many short runs of binary data never become strings.
template <typename Take> bool forEachPrintableRun(const QByteArray& bytes, Take&& take) {
    // Printable means tab, LF, CR or ASCII 32–126. The loop runs one step past the end, so a run
    // that reaches the last byte is still passed on.
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i <= size; ++i) {
        const bool printable =
            i < size && (data[i] == 9 || data[i] == 10 || data[i] == 13 || (data[i] >= 32 && data[i] <= 126));
        if (printable)
            continue;
        // A false return from take ends the scan at once and is passed back to the caller.
        if (i - start >= kMinRunLength && !take(QString::fromLatin1(bytes.constData() + start, i - start)))
            return false;
        start = i + 1;
    }
    return true;
}

// The same for runs of little-endian UTF-16 code units at even offsets; a last odd byte is ignored.
template <typename Take> bool forEachUtf16LeRun(const QByteArray& bytes, Take&& take) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype units = bytes.size() / 2;
    // Unit i is made of bytes 2i (low) and 2i+1 (high); only code units below 0xD800 and tab, LF
    // and CR count as text, so surrogates and everything above are separators.
    auto unitAt = [data](qsizetype i) { return char16_t(data[2 * i] | (data[2 * i + 1] << 8)); };
    qsizetype start = 0;
    for (qsizetype i = 0; i <= units; ++i) {
        if (i < units) {
            const char16_t unit = unitAt(i);
            if (unit == 9 || unit == 10 || unit == 13 || (unit >= 32 && unit <= 0xD7FF))
                continue;
        }
        if (i - start >= kMinRunLength) {
            QString run(i - start, Qt::Uninitialized);
            for (qsizetype k = start; k < i; ++k)
                run[k - start] = QChar(unitAt(k));
            if (!take(std::move(run)))
                return false;
        }
        start = i + 1;
    }
    return true;
}

} // namespace

QString ReferenceDocumentPreviewParagraph::plainText() const {
    QString text;
    for (const ReferenceDocumentPreviewRun& run : runs)
        text += run.text;
    return text;
}

// Each piece is trimmed with xml_utils' white-space rule and becomes one plain run at indent 0.
ReferenceDocumentTextPreview ReferenceDocumentTextPreview::plain(const QString& text) {
    ReferenceDocumentTextPreview preview;
    for (const QStringView piece : QStringView(text).split(u'\n', Qt::SkipEmptyParts)) {
        const QString trimmed = xml_utils::trimWhiteSpace(piece);
        if (!trimmed.isEmpty())
            preview.paragraphs.append({{{trimmed}}, 0});
    }
    return preview;
}

std::optional<ReferenceDocumentTextPreview>
ReferenceDocumentPreviewService::buildPreview(const ReferenceDocument& document) {
    QByteArray base64 = document.data();
    // Spaces and line breaks inside the stored base64 are removed first; any other invalid
    // character makes decoding fail, and then there is no preview.
    base64.removeIf([](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; });
    const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const QString name = document.name().toLower();
    // The .docx test comes first, so a .docx MIME type or extension wins over any .doc match.
    if (document.mimeType() == kDocxMimeType || name.endsWith(QStringLiteral(".docx")))
        return docxPreview(*decoded);
    if (document.mimeType() == kDocMimeType || name.endsWith(QStringLiteral(".doc"))) {
        const QString text = legacyDocText(*decoded);
        if (!text.isEmpty())
            return ReferenceDocumentTextPreview::plain(text);
    }
    return std::nullopt;
}

std::optional<ReferenceDocumentTextPreview>
ReferenceDocumentPreviewService::docxPreview(const QByteArray& bytes) {
    std::optional<QByteArray> xml;
    try {
        xml = ZipArchive::fromBytes(bytes).readFile(QStringLiteral("word/document.xml"));
    } catch (const ZipError&) {
        return std::nullopt;
    }
    // Entry text that is missing or not valid UTF-8 gives no preview, as does XML that is not
    // well-formed in the next step.
    if (!xml || !QByteArrayView(*xml).isValidUtf8())
        return std::nullopt;
    pugi::xml_document document;
    if (xml_utils::parseWellFormedUtf8(document, *xml))
        return std::nullopt;

    ReferenceDocumentTextPreview preview;
    qsizetype total = 0;
    // The budget grows with the XML size: a 50,000-byte document.xml allows 4·50,000 + 100,000 =
    // 300,000 visits.
    VisitBudget budget(4 * qint64(xml->size()) + 100000);
    xml_utils::forEachDescendantByLocalName(document, "p", [&](const pugi::xml_node& p) {
        std::optional<ReferenceDocumentPreviewParagraph> paragraph = docxParagraph(p, budget);
        bool cut = false;
        if (paragraph) {
            cut = cutParagraph(*paragraph, maxPreviewChars);
            total += paragraph->plainText().size();
            preview.paragraphs.append(std::move(*paragraph));
        }
        // total counts paragraphs after cutting, so the preview can pass the limit by most of one
        // paragraph: with paragraphs of 7,000 and 6,000 characters, both are kept (13,000), then
        // "..." is added.
        if (total > maxPreviewChars || cut || (budget.exhausted() && !preview.paragraphs.isEmpty())) {
            preview.paragraphs.append({{{QStringLiteral("...")}}, 0});
            return false;
        }
        // One visit is spent per paragraph. When the budget runs out before any paragraph is kept,
        // the walk ends with an empty preview and buildPreview gets nullopt.
        return budget.spend();
    });
    if (preview.paragraphs.isEmpty())
        return std::nullopt;
    return preview;
}

QString ReferenceDocumentPreviewService::legacyDocText(const QByteArray& bytes) {
    QStringList kept;
    QSet<QString> seen;
    qsizetype joinedLength = 0;
    // Kept runs are trimmed and joined by single line feeds, so the joined text needs no further
    // normalising and nothing after the first maxPreviewChars characters can show: the scan stops there.
    auto take = [&](const QString& run) {
        QString text = normalizeText(run);
        if (text.size() > 3 && !seen.contains(text)) {
            seen.insert(text);
            // The joined length counts one line feed before every kept text except the first:
            // "abcd" then "efgh" gives 4, then 9.
            joinedLength += text.size() + (kept.isEmpty() ? 0 : 1);
            kept.append(std::move(text));
        }
        return joinedLength <= maxPreviewChars;
    };
    // The UTF-16 scan runs only when the byte scan went through to the end without reaching the
    // limit.
    if (forEachPrintableRun(bytes, take))
        forEachUtf16LeRun(bytes, take);
    return trimPreview(kept.join(u'\n'));
}

// Only line feeds count here; carriage returns stay as they are. For example, "a\n\n\n\nb" becomes
// "a\n\nb", while one or two line feeds are kept as they are.
QString ReferenceDocumentPreviewService::normalizeText(const QString& text) {
    const QString collapsed = collapseSpacesAndTabs(text);
    QString result;
    result.reserve(collapsed.size());
    for (qsizetype i = 0; i < collapsed.size();) {
        if (collapsed[i] != u'\n') {
            result += collapsed[i++];
            continue;
        }
        qsizetype end = i;
        while (end < collapsed.size() && collapsed[end] == u'\n')
            ++end;
        result += end - i >= 3 ? QStringLiteral("\n\n") : collapsed.sliced(i, end - i);
        i = end;
    }
    return xml_utils::trimWhiteSpace(result);
}

QString ReferenceDocumentPreviewService::trimPreview(const QString& text) {
    const QString normalized = normalizeText(text);
    if (normalized.size() <= maxPreviewChars)
        return normalized;
    // Trailing white space is removed at the cut so the "..." line follows text directly.
    return trimEnd(cutAt(normalized, maxPreviewChars)) + QStringLiteral("\n...");
}
