/*
 * Word-wraps plain text for the exported sheet, using a fits predicate supplied by the caller so
 * the same rules work with any way of measuring. wrap() fills lines greedily word by word and
 * breaks words wider than a line into code-point pieces through splitLongWord(). It stops at the
 * line limit derived from the area height and marks the cut with withEllipsis(), which trims the
 * last line until it fits with three dots added. singleLine() turns line breaks into spaces and
 * applies the same ellipsis.
 */
#include "painting/sheet_text.h"

#include "painting/sheet_style.h"

#include <QFontMetricsF>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace SheetText {

namespace {

const QString kEllipsis = QStringLiteral("...");

// Lines collected so far; reports when the limit is reached so wrapping can stop there.
struct LineSink {
    QStringList lines;
    int limit;
    bool add(const QString& line) {
        lines.append(line);
        // Returns true once the limit is reached, including on the call that reaches it.
        return lines.size() >= limit;
    }
};

} // namespace

Fits fitsWithin(const Measure& measure, double width) {
    return [measure, width](const QString& text) { return measure(text) <= width; };
}

int maxLines(double areaHeight) {
    // A hair of tolerance so 3 × 18.88 lines fit in 56.64 despite binary rounding.
    return std::max(static_cast<int>(std::floor(areaHeight / SheetStyle::kLineHeight + 1e-9)), 1);
}

QStringList wrap(const QString& text, double areaHeight, const Fits& fits) {
    if (text.isEmpty())
        return {QString()};
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    LineSink sink{{}, maxLines(areaHeight)};
    QString current;
    for (const QString& word : text.split(whiteSpace, Qt::SkipEmptyParts)) {
        const QString candidate = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
        if (fits(candidate)) {
            current = candidate;
            continue;
        }
        // A word that does not join the current line first flushes that line; if the flush reaches
        // the limit, wrapping ends with an ellipsis on the lines so far.
        if (!current.isEmpty()) {
            if (sink.add(current))
                return withEllipsis(sink.lines, fits);
            current.clear();
        }
        if (fits(word)) {
            current = word;
            continue;
        }
        for (const QString& piece : splitLongWord(word, fits)) {
            // Each full piece becomes its own line; the last piece stays in current so that
            // following words can join it.
            if (!current.isEmpty() && sink.add(current))
                return withEllipsis(sink.lines, fits);
            current = piece;
        }
    }
    if (!current.isEmpty())
        sink.lines.append(current);
    // The trailing line is appended without the limit check, so there can be one line too many;
    // the list is cut back to the limit and marked with the ellipsis.
    if (sink.lines.size() > sink.limit)
        return withEllipsis(sink.lines.mid(0, sink.limit), fits);
    return sink.lines;
}

QStringList splitLongWord(const QString& word, const Fits& fits) {
    QStringList pieces;
    QString piece;
    for (qsizetype i = 0; i < word.size();) {
        // A surrogate pair is one code point and never split.
        const qsizetype length = word.at(i).isHighSurrogate() && i + 1 < word.size() ? 2 : 1;
        const QString point = word.mid(i, length);
        i += length;
        // An empty piece always takes the code point, so a character wider than the line still
        // forms a piece of its own.
        if (piece.isEmpty() || fits(piece + point)) {
            piece += point;
        } else {
            pieces.append(piece);
            piece = point;
        }
    }
    if (!piece.isEmpty())
        pieces.append(piece);
    return pieces;
}

QStringList withEllipsis(QStringList lines, const Fits& fits) {
    if (lines.isEmpty())
        return {kEllipsis};
    QString last = lines.takeLast();
    // When not even the bare ellipsis fits, last ends up empty and the line is just the ellipsis.
    while (!last.isEmpty() && !fits(last + kEllipsis)) {
        // Drop a whole surrogate pair at once so no half character reaches the output.
        const bool pair =
            last.size() >= 2 && last.back().isLowSurrogate() && last.at(last.size() - 2).isHighSurrogate();
        last.chop(pair ? 2 : 1);
    }
    lines.append(last + kEllipsis);
    return lines;
}

QString singleLine(const QString& text, const QFontMetricsF& metrics, double width) {
    QString line = text;
    for (QChar& c : line) {
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    const Fits fits = [&](const QString& s) { return metrics.horizontalAdvance(s) <= width; };
    if (fits(line))
        return line;
    return withEllipsis({line}, fits).constFirst();
}

} // namespace SheetText
