/*
 * Turns a node's stored style ranges into runs that cover its text without overlapping, and builds
 * the QFont for each run. styledSpans normalizes the ranges, then walks them with a cursor and
 * fills the gaps with plain runs in the base style. fontFor then gives each run its font.
 */
#include "painting/styled_text.h"

#include "utils/node_layout.h"

#include <algorithm>

namespace StyledText {

QList<ZarnTextStyleRange> normalizedTextStyles(const QList<ZarnTextStyleRange>& ranges, int length) {
    QList<ZarnTextStyleRange> kept = clampedTextStyles(ranges, length);
    // The sort is stable, so ranges with the same start keep their stored order. The earlier one
    // claims the shared characters and the later one is trimmed or skipped.
    std::stable_sort(kept.begin(), kept.end(), [](const ZarnTextStyleRange& a, const ZarnTextStyleRange& b) {
        return a.start() < b.start();
    });
    return kept;
}

QList<Span> styledSpans(const QString& text, const NodeTextStyle& base,
                        const QList<ZarnTextStyleRange>& ranges) {
    const Span plainStyle{0, 0, base.fontSize, base.weight, base.italic, false};
    const auto plain = [&](int start, int end) {
        Span span = plainStyle;
        span.start = start;
        span.end = end;
        return span;
    };
    if (text.isEmpty())
        return {plain(0, 0)};
    const int length = static_cast<int>(text.size());
    const QList<ZarnTextStyleRange> normalized = normalizedTextStyles(ranges, length);
    if (normalized.isEmpty())
        return {plain(0, length)};
    QList<Span> spans;
    int cursor = 0;
    for (const ZarnTextStyleRange& range : normalized) {
        if (cursor < range.start())
            spans.append(plain(cursor, range.start()));
        // Overlapping ranges would show their shared characters twice; each one starts where the
        // previous run ended.
        const int start = std::max(range.start(), cursor);
        // Example: ranges [0,5) and [3,10) give runs [0,5) and [5,10). A later range [2,4) ends
        // before the cursor at 5 and adds nothing.
        if (start >= range.end())
            continue;
        Span span{start,
                  range.end(),
                  range.fontSize() && *range.fontSize() > 0 ? *range.fontSize() : base.fontSize,
                  range.bold() ? 800 : base.weight,
                  range.italic() || base.italic,
                  range.underline()};
        spans.append(span);
        cursor = range.end();
    }
    if (cursor < length)
        spans.append(plain(cursor, length));
    return spans;
}

QFont fontFor(const NodeTextStyle& base, const Span& span) {
    NodeLayout::ensureFontsLoaded();
    QFont font(base.family);
    // The pixel size is rounded and never falls below 1, so 0.4 rounds to 0 and becomes 1.
    font.setPixelSize(std::max(1, qRound(span.fontSize)));
    // Weights outside 100..900 are pulled in, so 950 becomes 900.
    font.setWeight(static_cast<QFont::Weight>(std::clamp(span.weight, 100, 900)));
    font.setItalic(span.italic);
    font.setUnderline(span.underline);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QFont fontFor(const NodeTextStyle& style) {
    return fontFor(style, Span{0, 0, style.fontSize, style.weight, style.italic, false});
}

} // namespace StyledText
