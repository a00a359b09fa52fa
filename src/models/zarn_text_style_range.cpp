/*
 * Writes and reads a node's styled text ranges, and trims a list of ranges to a text length.
 * Reading clamps start and end into int range but does not order them or relate them to any text.
 * clampedTextStyles is the step that fits ranges to a length and drops empty or unstyled ones.
 */
#include "models/zarn_text_style_range.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <climits>
#include <iterator>

namespace {
constexpr const char* kContext = "text style";

// Saturates at the int limits; for example, -3000000000 becomes INT_MIN.
int clampToInt(qint64 v) {
    return int(std::clamp<qint64>(v, INT_MIN, INT_MAX));
}
} // namespace

void ZarnTextStyleRange::toJson(JsonSink& sink) const {
    sink.startObject();
    json::key<"start">(sink);
    sink.integer(m_start);
    json::key<"end">(sink);
    sink.integer(m_end);
    json::key<"fontSize">(sink);
    // An unset size is written as null and read back by optionalNumber.
    if (m_fontSize)
        sink.real(*m_fontSize);
    else
        sink.null();
    json::key<"bold">(sink);
    sink.boolean(m_bold);
    json::key<"italic">(sink);
    sink.boolean(m_italic);
    json::key<"underline">(sink);
    sink.boolean(m_underline);
    sink.endObject();
}

ZarnTextStyleRange ZarnTextStyleRange::fromJson(const rapidjson::Value& o) {
    static constexpr const char* kKeys[] = {"start", "end", "fontSize", "bold", "italic", "underline"};
    json::KeySlots v(kKeys, int(std::size(kKeys)));
    v.read(o);
    // No check orders start before end. An inverted range survives reading and is only dropped by
    // clampedTextStyles.
    const int start = clampToInt(json::integerOr(v[0], "start", 0, kContext));
    const int end = clampToInt(json::integerOr(v[1], "end", 0, kContext));
    const auto fontSize = json::optionalNumber(v[2], "fontSize", kContext);
    const bool bold = json::boolOr(v[3], "bold", false, kContext);
    const bool italic = json::boolOr(v[4], "italic", false, kContext);
    return ZarnTextStyleRange(start, end, fontSize, bold, italic,
                              json::boolOr(v[5], "underline", false, kContext));
}

// For a length of 5, a bold range [3,10) becomes [3,5), and [-2,0) clamps to [0,0) and is dropped.
// A range with no style is dropped before clamping.
QList<ZarnTextStyleRange> clampedTextStyles(const QList<ZarnTextStyleRange>& ranges, int length) {
    QList<ZarnTextStyleRange> kept;
    // An empty text keeps no ranges, which also covers negative lengths.
    if (length < 1)
        return kept;
    for (const ZarnTextStyleRange& range : ranges) {
        if (!range.hasStyle())
            continue;
        const int start = std::clamp(range.start(), 0, length);
        const int end = std::clamp(range.end(), 0, length);
        if (start < end)
            kept.append(ZarnTextStyleRange(start, end, range.fontSize(), range.bold(), range.italic(),
                                           range.underline()));
    }
    return kept;
}
