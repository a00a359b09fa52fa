#pragma once

#include "models/zarn_text_style_range.h"
#include "utils/node_text_style.h"

#include <QFont>
#include <QList>
#include <QString>
#include <QTextLayout>

// How the inline editor turns style ranges into text formats, and what it accepts from the clipboard.
namespace styled_text_format {

// The node's base font at a zoom factor.
QFont baseFont(const NodeTextStyle& style, double zoom);
// The base font changed by one range: its size (scaled), extra bold, italic, underline.
QTextCharFormat formatFor(const ZarnTextStyleRange& range, const NodeTextStyle& style, double zoom);
// The formats of one block of text starting at `blockStart` with `blockLength` characters, from
// normalised ranges given in whole-text offsets; offsets in the result are relative to the block.
QList<QTextLayout::FormatRange> blockFormats(const QList<ZarnTextStyleRange>& normalizedRanges,
                                             int blockStart, int blockLength, const NodeTextStyle& style,
                                             double zoom);
// Pasted or dropped text as a node holds it: line breaks as "\n", tabs as spaces, no other control
// characters.
QString sanitizedInput(const QString& text);

} // namespace styled_text_format
