#pragma once

#include "models/zarn_text_style_range.h"
#include "utils/node_text_style.h"

#include <QFont>
#include <QList>
#include <QString>

// The display rule for a node's styled text, shared by the node painter and the inline editor.
namespace StyledText {

// Ranges that carry a style, clamped to 0..length, empty ones dropped, sorted by start. Empty when
// length < 1. The stored ranges are never changed.
QList<ZarnTextStyleRange> normalizedTextStyles(const QList<ZarnTextStyleRange>& ranges, int length);

// One run of text in one style.
struct Span {
    int start = 0; // UTF-16 code units
    int end = 0;
    double fontSize = 16;
    int weight = 700; // CSS weight
    bool italic = false;
    bool underline = false;
    bool operator==(const Span&) const = default;
};

// The runs covering `text`: plain runs in the base style between styled ones. An empty text gives
// one empty run. Ranges may overlap; each styled run ends where its range ends.
QList<Span> styledSpans(const QString& text, const NodeTextStyle& base,
                        const QList<ZarnTextStyleRange>& ranges);

// The font of a run (pixel sizes, so text scales with the painter).
QFont fontFor(const NodeTextStyle& base, const Span& span);
QFont fontFor(const NodeTextStyle& style);

} // namespace StyledText
