/*
 * Turns node styles and style ranges into Qt fonts and character formats scaled by zoom, and
 * cleans text arriving by paste or drop. Scaled sizes are rounded to whole pixels and kept at 1 or
 * more. blockFormats clips whole-text ranges to one block and shifts them to block-relative
 * offsets. sanitizedInput maps every line-break form to "\n".
 */
#include "widgets/inline_editor/styled_text_format.h"

#include <algorithm>

namespace styled_text_format {

namespace {
QFont::Weight cssWeight(int weight) {
    // Clamps to 100..900, so 950 becomes 900, and casts the number straight to the enum.
    return QFont::Weight(std::clamp(weight, 100, 900));
}
} // namespace

QFont baseFont(const NodeTextStyle& style, double zoom) {
    QFont font(style.family);
    // Example: 16 at zoom 1.25 gives 20 px. 0.2 at zoom 2 rounds to 0 and is raised to 1.
    font.setPixelSize(std::max(1, int(std::lround(style.fontSize * zoom))));
    font.setWeight(cssWeight(style.weight));
    font.setItalic(style.italic);
    return font;
}

QTextCharFormat formatFor(const ZarnTextStyleRange& range, const NodeTextStyle& /*base*/, double zoom) {
    QTextCharFormat format;
    if (range.fontSize()) {
        // Example: a size of 22 at zoom 0.5 gives an 11 px property.
        format.setProperty(QTextFormat::FontPixelSize,
                           std::max(1, int(std::lround(*range.fontSize() * zoom))));
    }
    if (range.bold())
        format.setFontWeight(QFont::ExtraBold);
    if (range.italic())
        format.setFontItalic(true);
    if (range.underline())
        format.setFontUnderline(true);
    return format;
}

QList<QTextLayout::FormatRange> blockFormats(const QList<ZarnTextStyleRange>& normalizedRanges,
                                             int blockStart, int blockLength, const NodeTextStyle& style,
                                             double zoom) {
    QList<QTextLayout::FormatRange> result;
    const int blockEnd = blockStart + blockLength;
    for (const ZarnTextStyleRange& range : normalizedRanges) {
        const int from = std::max(range.start(), blockStart);
        // Example: range 5..20 in a block starting at 10 with length 6 clips to 10..16, stored as
        // start 0, length 6.
        const int to = std::min(range.end(), blockEnd);
        if (from >= to)
            continue;
        result.append({from - blockStart, to - from, formatFor(range, style, zoom)});
    }
    return result;
}

QString sanitizedInput(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (u == '\r') {
            result.append(QLatin1Char('\n'));
            // CRLF yields one "\n", not two.
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else if (u == '\n' || u == QChar::LineSeparator || u == QChar::ParagraphSeparator) {
            result.append(QLatin1Char('\n'));
        } else if (u == '\t') {
            result.append(QLatin1Char(' '));
        } else if (u < 0x20 || (u >= 0x7F && u <= 0x9F)) {
            continue;
        } else {
            result.append(c);
        }
    }
    return result;
}

} // namespace styled_text_format
