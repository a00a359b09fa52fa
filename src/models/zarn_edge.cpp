#include "models/zarn_edge.h"

#include <rapidjson/document.h>

namespace {
constexpr const char* kContext = "edge";
}

ZarnEdge ZarnEdge::copyWith(const ZarnEdgeChanges& c) const {
    ZarnEdge e = *this;
    if (c.label)
        e.m_label = *c.label;
    if (c.controlOffsetX)
        e.m_controlOffsetX = *c.controlOffsetX;
    if (c.controlOffsetY)
        e.m_controlOffsetY = *c.controlOffsetY;
    return e;
}

void ZarnEdge::toJson(JsonSink& sink) const {
    sink.startObject();
    sink.key("id");
    sink.string(m_id);
    sink.key("fromNodeId");
    sink.string(m_fromNodeId);
    sink.key("toNodeId");
    sink.string(m_toNodeId);
    sink.key("isReference");
    sink.boolean(m_isReference);
    sink.key("label");
    sink.string(m_label);
    sink.key("controlOffsetX");
    sink.real(m_controlOffsetX);
    sink.key("controlOffsetY");
    sink.real(m_controlOffsetY);
    sink.endObject();
}

ZarnEdge ZarnEdge::fromJson(const rapidjson::Value& o) {
    if (!o.IsObject())
        throw JsonReadError(QStringLiteral("edge: must be an object"));
    return ZarnEdge(json::requiredString(o, "id", kContext), json::requiredString(o, "fromNodeId", kContext),
                    json::requiredString(o, "toNodeId", kContext), json::boolOr(o, "isReference", false, kContext),
                    json::stringOr(o, "label", QString(), kContext),
                    json::numberOr(o, "controlOffsetX", 0, kContext),
                    json::numberOr(o, "controlOffsetY", 0, kContext));
}
