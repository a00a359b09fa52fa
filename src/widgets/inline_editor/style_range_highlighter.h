#pragma once

#include "models/zarn_text_style_range.h"
#include "utils/node_text_style.h"

#include "widgets/spelling/spell_highlighter.h"

// Draws the style ranges over the editor's text as layout formats, so the document itself holds
// plain text only and the ranges stay tied to offsets whatever is typed; misspelled words are
// underlined over them.
class StyleRangeHighlighter : public SpellHighlighter {
    Q_OBJECT

public:
    explicit StyleRangeHighlighter(QTextDocument* document);

    // Normalised ranges; redraws the whole text.
    void setRanges(const QList<ZarnTextStyleRange>& ranges);
    void setStyle(const NodeTextStyle& style, double zoom);

protected:
    void highlightText(const QString& text) override;

private:
    QList<ZarnTextStyleRange> m_ranges;
    NodeTextStyle m_style;
    double m_zoom = 1;
};
