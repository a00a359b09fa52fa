/*
 * Edits lists of style ranges through pure functions. selectionHasStyle and applyStyle both cut
 * the text at every range bound plus the selection bounds. Each piece between two neighbouring
 * points is then treated as one style, taken from styleAt at its start. applyCommand turns a
 * toolbar command into a StyleChange by testing the selection, then hands normalised ranges to
 * applyStyle. applyStyle normalises and merges its output again. applyBullets works on the plain
 * text instead, prefixing the selected lines.
 */
#include "widgets/inline_editor/text_style_ranges.h"

#include <algorithm>

namespace text_style_ranges {

namespace {

ZarnTextStyleRange withBounds(const ZarnTextStyleRange& r, int start, int end) {
    // Keeps every style field of r and replaces only its bounds.
    return ZarnTextStyleRange(start, end, r.fontSize(), r.bold(), r.italic(), r.underline());
}

// The selection bounds, every range bound, clamped, unique and ascending.
QList<int> cuttingPoints(const Ranges& ranges, int a, int b, int length) {
    // Callers pass a and b already clamped; only the range bounds are clamped here.
    QList<int> points{a, b};
    for (const ZarnTextStyleRange& r : ranges) {
        points.append(std::clamp(r.start(), 0, length));
        points.append(std::clamp(r.end(), 0, length));
    }
    std::sort(points.begin(), points.end());
    // Removing duplicates after sorting ensures no piece has zero width.
    points.erase(std::unique(points.begin(), points.end()), points.end());
    return points;
}

} // namespace

Ranges normalized(const Ranges& ranges, int length) {
    Ranges result;
    // An empty text keeps no ranges at all.
    if (length < 1)
        return result;
    for (const ZarnTextStyleRange& r : ranges) {
        if (!r.hasStyle())
            continue;
        const int start = std::clamp(r.start(), 0, length);
        const int end = std::clamp(r.end(), 0, length);
        if (start < end)
            result.append(withBounds(r, start, end));
    }
    // The stable sort keeps the input order among equal starts. Since styleAt takes the first
    // match, the earlier range wins where ranges overlap.
    std::stable_sort(
        result.begin(), result.end(),
        [](const ZarnTextStyleRange& x, const ZarnTextStyleRange& y) { return x.start() < y.start(); });
    return result;
}

ZarnTextStyleRange styleAt(const Ranges& ranges, int offset) {
    for (const ZarnTextStyleRange& r : ranges) {
        if (r.start() <= offset && offset < r.end())
            return r;
    }
    // An empty range stands for unstyled text.
    return ZarnTextStyleRange(offset, offset);
}

bool sameStyle(const ZarnTextStyleRange& a, const ZarnTextStyleRange& b) {
    // Touching is part of the test: equal styles that don't meet end to start don't match.
    return a.end() == b.start() && a.fontSize() == b.fontSize() && a.bold() == b.bold() &&
           a.italic() == b.italic() && a.underline() == b.underline();
}

Ranges mergeAdjacent(const Ranges& ranges) {
    Ranges result;
    for (const ZarnTextStyleRange& r : ranges) {
        // Compares only with the last kept range, so the input must already be sorted.
        if (!result.isEmpty() && sameStyle(result.last(), r))
            result.last() = withBounds(result.last(), result.last().start(), r.end());
        else
            result.append(r);
    }
    return result;
}

bool selectionHasStyle(const Ranges& ranges, int start, int end, int length,
                       const std::function<bool(const ZarnTextStyleRange&)>& test) {
    const int a = std::clamp(start, 0, length), b = std::clamp(end, 0, length);
    if (a >= b)
        return false;
    const QList<int> points = cuttingPoints(ranges, a, b, length);
    // Example: bold 2..5 and selection 0..5 give points 0, 2, 5. Piece 0..2 is unstyled, so the
    // test fails.
    for (qsizetype i = 0; i + 1 < points.size(); ++i) {
        const int f = points[i], g = points[i + 1];
        // Pieces outside the selection are not tested.
        if (f < b && g > a && !test(styleAt(ranges, f)))
            return false;
    }
    return true;
}

Ranges applyStyle(const Ranges& ranges, int start, int end, int length, const StyleChange& change) {
    const int a = std::clamp(start, 0, length), b = std::clamp(end, 0, length);
    // An empty or inverted selection returns the input untouched.
    if (a >= b)
        return ranges;
    const QList<int> points = cuttingPoints(ranges, a, b, length);
    Ranges kept;
    for (qsizetype i = 0; i + 1 < points.size(); ++i) {
        const int f = points[i], g = points[i + 1];
        const ZarnTextStyleRange r = styleAt(ranges, f);
        // Pieces outside the selection keep the style of the first range covering them, so
        // overlapping ranges come out flattened.
        ZarnTextStyleRange segment = withBounds(r, f, g);
        if (f < b && g > a) {
            std::optional<double> size = r.fontSize();
            // Clearing the size takes precedence over setting one.
            if (change.clearFontSize)
                size = std::nullopt;
            else if (change.fontSize)
                size = change.fontSize;
            segment = ZarnTextStyleRange(f, g, size, change.bold.value_or(r.bold()),
                                         change.italic.value_or(r.italic()),
                                         change.underline.value_or(r.underline()));
        }
        // Unstyled pieces are dropped instead of stored.
        if (segment.hasStyle())
            kept.append(segment);
    }
    // Example: bold 0..4, then bold applied to 4..8 with length 10. The points are 0, 4, 8, 10.
    // Pieces 0..4 and 4..8 are bold, and 8..10 is dropped. Merging leaves one range, 0..8.
    return mergeAdjacent(normalized(kept, length));
}

Ranges applyCommand(const Ranges& ranges, int start, int end, int length, StyleCommand command,
                    double fontSize) {
    if (start < 0 || end < 0 || start == end)
        return ranges;
    const Ranges current = normalized(ranges, length);
    auto all = [&](const std::function<bool(const ZarnTextStyleRange&)>& test) {
        return selectionHasStyle(current, start, end, length, test);
    };
    StyleChange change;
    switch (command) {
    case StyleCommand::bold:
        // Turns bold on unless every selected character already has it; in that case it turns bold
        // off.
        change.bold = !all([](const ZarnTextStyleRange& r) { return r.bold(); });
        break;
    case StyleCommand::italic:
        change.italic = !all([](const ZarnTextStyleRange& r) { return r.italic(); });
        break;
    case StyleCommand::underline:
        change.underline = !all([](const ZarnTextStyleRange& r) { return r.underline(); });
        break;
    case StyleCommand::fontSize:
        // Example: if the whole selection is already 18 and 18 is chosen again, the size is
        // removed.
        if (all([fontSize](const ZarnTextStyleRange& r) { return r.fontSize() == fontSize; }))
            change.clearFontSize = true;
        else
            change.fontSize = fontSize;
        break;
    case StyleCommand::clearFontSize:
        change.clearFontSize = true;
        break;
    }
    return applyStyle(current, start, end, length, change);
}

std::optional<BulletResult> applyBullets(const QString& text, int start, int end) {
    if (start < 0 || end < 0 || start == end)
        return std::nullopt;
    const int length = int(text.size());
    // Orders the two ends, so a backwards selection works as well.
    const int s = std::clamp(std::min(start, end), 0, length);
    int e = std::clamp(std::max(start, end), 0, length);
    // Moves back to the start of the first selected line. Example: in "ab\ncd" with s = 4, the
    // last "\n" before it is at 2, so the line starts at 3.
    const int blockStart = s == 0 ? 0 : int(text.lastIndexOf(QLatin1Char('\n'), s - 1)) + 1;
    // A selection ending at the start of a line does not take that line.
    if (e > blockStart && e <= length && text.at(e - 1) == QLatin1Char('\n'))
        e -= 1;
    if (e < blockStart)
        e = blockStart;
    QStringList lines = text.mid(blockStart, e - blockStart).split(QLatin1Char('\n'));
    for (QString& line : lines) {
        // Lines that already start with "- " or "• " are left as they are.
        if (!line.startsWith(QStringLiteral("- ")) && !line.startsWith(QStringLiteral("• ")))
            line.prepend(QStringLiteral("• "));
    }
    const QString block = lines.join(QLatin1Char('\n'));
    BulletResult result;
    result.text = text.left(blockStart) + block + text.mid(e);
    result.selectionStart = blockStart;
    // The new selection covers the rewritten lines. Example: "ab\ncd" with 0..5 becomes "• ab\n•
    // cd" with selection 0..9.
    result.selectionEnd = blockStart + int(block.size());
    return result;
}

} // namespace text_style_ranges
