#pragma once

#include "models/zarn_text_style_range.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

// Pure functions over the styled ranges of a node text. Offsets are UTF-16 code units, ranges are
// half-open. Ranges stay tied to offsets: editing the text never moves them, they are only clamped.
namespace text_style_ranges {

using Ranges = QList<ZarnTextStyleRange>;

// Ranges that carry something, clamped to 0..length, non-empty, sorted by start (stable).
Ranges normalized(const Ranges& ranges, int length);
// The first range holding `offset`, or an unstyled empty range at the offset.
ZarnTextStyleRange styleAt(const Ranges& ranges, int offset);
bool sameStyle(const ZarnTextStyleRange& a, const ZarnTextStyleRange& b);
// Joins neighbours that touch and carry the same style.
Ranges mergeAdjacent(const Ranges& ranges);
// True when every character of start..end passes `test`; false for an empty selection.
bool selectionHasStyle(const Ranges& ranges, int start, int end, int length,
                       const std::function<bool(const ZarnTextStyleRange&)>& test);

// What one command changes on the selected characters; unset fields keep their value.
struct StyleChange {
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    bool clearFontSize = false;
    std::optional<double> fontSize;
};
Ranges applyStyle(const Ranges& ranges, int start, int end, int length, const StyleChange& change);

// One toolbar command on the selection.
enum class StyleCommand { bold, italic, underline, fontSize, clearFontSize };
// Toggles a flag (on for all unless all have it), sets a size (removed when all have it already)
// or clears sizes. Nothing happens for an empty selection.
Ranges applyCommand(const Ranges& ranges, int start, int end, int length, StyleCommand command,
                    double fontSize = 0);

// Bullets in front of the selected lines.
struct BulletResult {
    QString text;
    int selectionStart = 0;
    int selectionEnd = 0;
};
// nullopt for an empty selection.
std::optional<BulletResult> applyBullets(const QString& text, int start, int end);

} // namespace text_style_ranges
