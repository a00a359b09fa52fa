/*
 * Keeps the current ranges, node style and zoom. For each block it asks
 * styled_text_format::blockFormats for that block's formats and applies them with setFormat.
 * setRanges redraws only when the ranges differ; setStyle always redraws.
 */
#include "widgets/inline_editor/style_range_highlighter.h"

#include "widgets/inline_editor/styled_text_format.h"

StyleRangeHighlighter::StyleRangeHighlighter(QTextDocument* document) : SpellHighlighter(document) {}

void StyleRangeHighlighter::setRanges(const QList<ZarnTextStyleRange>& ranges) {
    if (ranges == m_ranges)
        return;
    m_ranges = ranges;
    rehighlight();
}

void StyleRangeHighlighter::setStyle(const NodeTextStyle& style, double zoom) {
    m_style = style;
    m_zoom = zoom;
    rehighlight();
}

void StyleRangeHighlighter::highlightText(const QString& text) {
    // With no ranges, no formats are set on the block.
    if (m_ranges.isEmpty())
        return;
    const int blockStart = currentBlock().position();
    for (const QTextLayout::FormatRange& range :
         styled_text_format::blockFormats(m_ranges, blockStart, int(text.size()), m_style, m_zoom))
        setFormat(range.start, range.length, range.format);
}
