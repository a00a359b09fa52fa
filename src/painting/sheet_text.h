#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QFontMetricsF;

// Wraps node texts for the exports. SVG has no automatic wrapping, and the PNG and PDF use the same
// lines so every format breaks a label at the same places.
namespace SheetText {

// True when the string, laid out on one line, is at most the available width.
using Fits = std::function<bool(const QString&)>;
// Width of a string laid out on one line in the node text style.
using Measure = std::function<double(const QString&)>;

Fits fitsWithin(const Measure& measure, double width);

// Lines of `text` (already trimmed) for a text area `areaHeight` high; cut texts end in "...".
QStringList wrap(const QString& text, double areaHeight, const Fits& fits);

// Pieces of a word too wide for one line, each fitting (a code point wider than the line stands alone).
QStringList splitLongWord(const QString& word, const Fits& fits);

// Shortens the last line until it fits with "..." appended.
QStringList withEllipsis(QStringList lines, const Fits& fits);

// `text` on one line (line breaks become spaces) for a box `width` wide, ending in "..." when cut.
QString singleLine(const QString& text, const QFontMetricsF& metrics, double width);

// The most lines a text area of this height holds.
int maxLines(double areaHeight);

} // namespace SheetText
