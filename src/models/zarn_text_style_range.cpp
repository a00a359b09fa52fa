#include "models/zarn_text_style_range.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <climits>

namespace {
constexpr const char* kContext = "text style";

int clampToInt(qint64 v) { return int(std::clamp<qint64>(v, INT_MIN, INT_MAX)); }
} // namespace

void ZarnTextStyleRange::toJson(JsonSink& sink) const {
    sink.startObject();
    sink.key("start");
    sink.integer(m_start);
    sink.key("end");
    sink.integer(m_end);
    sink.key("fontSize");
    if (m_fontSize)
        sink.real(*m_fontSize);
    else
        sink.null();
    sink.key("bold");
    sink.boolean(m_bold);
    sink.key("italic");
    sink.boolean(m_italic);
    sink.key("underline");
    sink.boolean(m_underline);
    sink.endObject();
}

ZarnTextStyleRange ZarnTextStyleRange::fromJson(const rapidjson::Value& o) {
    return ZarnTextStyleRange(clampToInt(json::integerOr(o, "start", 0, kContext)),
                              clampToInt(json::integerOr(o, "end", 0, kContext)),
                              json::optionalNumber(o, "fontSize", kContext), json::boolOr(o, "bold", false, kContext),
                              json::boolOr(o, "italic", false, kContext),
                              json::boolOr(o, "underline", false, kContext));
}
