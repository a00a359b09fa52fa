#include "utils/text_replace.h"

#include "utils/map_search.h"

#include <algorithm>
#include <limits>

namespace text_replace {

namespace {

// The text folded code point by code point, with where each folded unit came from, so a match found
// in the folded form maps back to whole code points of the original.
struct FoldedText {
    QString text;
    QList<int> origin;     // original offset of the code point behind each folded unit
    QList<bool> firstUnit; // whether the unit is the first its code point produced
};

// The find bar's folding; with `matchCase` the same without folding the case.
QString foldCodePoint(QStringView codePoint, bool matchCase) {
    return matchCase ? map_search::foldKeepingCase(codePoint) : map_search::fold(codePoint);
}

FoldedText foldWithOrigins(const QString& text, bool matchCase) {
    FoldedText out;
    out.text.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype width = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QStringView codePoint = QStringView(text).mid(i, width);
        const bool ascii = width == 1 && text[i].unicode() < 0x80;
        const QString folded = ascii ? (matchCase ? QString(text[i]) : QString(text[i].toLower()))
                                     : foldCodePoint(codePoint, matchCase);
        for (qsizetype k = 0; k < folded.size(); ++k) {
            out.text.append(folded[k]);
            out.origin.append(int(i));
            out.firstUnit.append(k == 0);
        }
        i += width;
    }
    return out;
}

QString foldQuery(const QString& query, bool matchCase) {
    return foldWithOrigins(query, matchCase).text;
}

} // namespace

QList<Match> findAll(const QString& text, const QString& query, bool matchCase) {
    QList<Match> found;
    if (query.isEmpty() || text.isEmpty() || text.size() > std::numeric_limits<int>::max() / 2)
        return found;
    const QString needle = foldQuery(query, matchCase);
    if (needle.isEmpty())
        return found;
    const FoldedText hay = foldWithOrigins(text, matchCase);
    qsizetype from = 0;
    while (true) {
        const qsizetype at = hay.text.indexOf(needle, from);
        if (at < 0)
            break;
        const qsizetype last = at + needle.size(); // one past the match in the folded text
        // A match must start and end on whole code points of the original.
        const bool startsWhole = hay.firstUnit[at];
        const bool endsWhole = last == hay.text.size() || hay.firstUnit[last];
        if (!startsWhole || !endsWhole) {
            from = at + 1;
            continue;
        }
        const int start = hay.origin[at];
        // Marks that folded to nothing after the match belong to its last letter.
        const int end = last == hay.text.size() ? int(text.size()) : hay.origin[last];
        found.append({start, end - start});
        from = last;
    }
    return found;
}

StyledText replaceAll(const QString& text, const QList<ZarnTextStyleRange>& styles, const QString& query,
                      const QString& replacement, bool matchCase) {
    StyledText out{text, styles, 0};
    const QList<Match> matches = findAll(text, query, matchCase);
    if (matches.isEmpty())
        return out;
    const int n = int(replacement.size());
    // From the last match back, so earlier offsets stay valid.
    for (auto it = matches.crbegin(); it != matches.crend(); ++it) {
        const int a = it->start;
        const int b = it->start + it->length;
        const int delta = n - it->length;
        out.text.replace(a, it->length, replacement);
        for (ZarnTextStyleRange& range : out.styles) {
            int s = range.start();
            int e = range.end();
            if (e <= a)
                continue;
            if (s >= b) {
                s += delta;
                e += delta;
            } else {
                s = std::min(s, a);
                e = e >= b ? e + delta : a + n;
            }
            range =
                ZarnTextStyleRange(s, e, range.fontSize(), range.bold(), range.italic(), range.underline());
        }
    }
    out.styles = clampedTextStyles(out.styles, int(out.text.size()));
    out.count = int(matches.size());
    return out;
}

bool nodeContains(const ZarnNode& node, const QString& query, const Options& options) {
    if (options.texts && !findAll(node.text(), query, options.matchCase).isEmpty())
        return true;
    return options.notes && node.notes() && !findAll(*node.notes(), query, options.matchCase).isEmpty();
}

MapResult replaceInMap(const ZarnMap& map, const QString& query, const QString& replacement,
                       const Options& options, const QString& nodeId) {
    MapResult result{map, 0, {}};
    if (query.isEmpty())
        return result;
    QList<ZarnNode> nodes = map.nodes();
    for (ZarnNode& node : nodes) {
        if (!nodeId.isEmpty() && node.id() != nodeId)
            continue;
        ZarnNodeChanges changes;
        int count = 0;
        if (options.texts) {
            const StyledText text =
                replaceAll(node.text(), node.textStyles(), query, replacement, options.matchCase);
            if (text.count > 0) {
                changes.text = text.text;
                changes.textStyles = text.styles;
                count += text.count;
            }
        }
        if (options.notes && node.notes()) {
            const StyledText notes = replaceAll(*node.notes(), {}, query, replacement, options.matchCase);
            if (notes.count > 0) {
                if (notes.text.trimmed().isEmpty())
                    changes.clearNotes = true;
                else
                    changes.notes = notes.text;
                count += notes.count;
            }
        }
        if (count == 0)
            continue;
        node = node.copyWith(changes);
        result.count += count;
        result.changedNodes.append(node.id());
    }
    if (result.count > 0)
        result.map = map.copyWith({.nodes = nodes});
    return result;
}

} // namespace text_replace
