#pragma once

#include "utils/node_text_style.h"

#include <QString>
#include <Qt>

// Measures node labels with QTextLayout and remembers the results, because the same label is measured
// again on every arrangement, repaint and export. Thread-safe: the cache is guarded by a mutex and
// measuring itself runs outside it.
//
// Text is shaped at one fixed reference pixel size with design metrics and scaled linearly, so
// fractional font sizes (stage enlargement) measure consistently and no screen hinting gets in.
// Hard line breaks (\n, \r\n, \r, U+2028, U+2029) start new lines.
//
// Without a QGuiApplication there is no font engine; text is then estimated from its length so that
// command-line tools and GUI-less tests still get stable, plausible sizes instead of a crash.
class TextMeasurer {
public:
    // Width of the widest line laid out without wrapping.
    static double naturalWidth(const QString& text, const NodeTextStyle& style, double textScale,
                               Qt::LayoutDirection direction);
    // Number of lines when wrapped to `wrapWidth` (at word boundaries, inside a word when it is longer
    // than a line); at least 1.
    static int lineCount(const QString& text, const NodeTextStyle& style, double textScale,
                         Qt::LayoutDirection direction, double wrapWidth);
    // Height of one line: font size × scale × line height.
    static double lineHeight(const NodeTextStyle& style, double textScale);

    static void clearCache();
    static qsizetype cacheSize();
};
