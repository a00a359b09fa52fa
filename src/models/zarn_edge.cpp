/*
 * Implements the copy-with-changes, JSON writing and JSON reading of a hierarchy or reference edge
 * between two nodes. copyWith starts from a full copy and replaces only the label and control
 * offsets named in the changes. toJson writes all seven keys in a fixed order, defaults included,
 * and fromJson reads the same keys back: it requires the id and both node ids and falls back to
 * defaults for the rest.
 */
#include "models/zarn_edge.h"

#include <rapidjson/document.h>

#include <iterator>

namespace {
constexpr const char* kContext = "edge";
}

// The id, both node ids and isReference are copied unchanged, because ZarnEdgeChanges has no entry
// for them.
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
    json::key<"id">(sink);
    sink.string(m_id);
    json::key<"fromNodeId">(sink);
    sink.string(m_fromNodeId);
    json::key<"toNodeId">(sink);
    sink.string(m_toNodeId);
    json::key<"isReference">(sink);
    sink.boolean(m_isReference);
    json::key<"label">(sink);
    sink.string(m_label);
    json::key<"controlOffsetX">(sink);
    sink.real(m_controlOffsetX);
    json::key<"controlOffsetY">(sink);
    sink.real(m_controlOffsetY);
    sink.endObject();
}

// Anything but an object throws at once. The three ids are required, and the others default to
// false, an empty label and 0, 0 offsets.
ZarnEdge ZarnEdge::fromJson(const rapidjson::Value& o) {
    if (!o.IsObject())
        throw JsonReadError(QStringLiteral("edge: must be an object"));
    static constexpr const char* kKeys[] = {"id",    "fromNodeId",     "toNodeId",      "isReference",
                                            "label", "controlOffsetX", "controlOffsetY"};
    // Each v[i] below is read under the key at kKeys[i], so the array order and the indexes must
    // change together.
    json::KeySlots v(kKeys, int(std::size(kKeys)));
    v.read(o);
    QString id = json::requiredString(v[0], "id", kContext);
    QString from = json::requiredString(v[1], "fromNodeId", kContext);
    QString to = json::requiredString(v[2], "toNodeId", kContext);
    return ZarnEdge(std::move(id), std::move(from), std::move(to),
                    json::boolOr(v[3], "isReference", false, kContext),
                    json::stringOr(v[4], "label", QString(), kContext),
                    json::numberOr(v[5], "controlOffsetX", 0, kContext),
                    json::numberOr(v[6], "controlOffsetY", 0, kContext));
}
