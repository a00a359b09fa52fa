/*
 * Declares ZarnEdge, an immutable value holding two node ids, a reference flag, a label and a
 * control-point offset, and ZarnEdgeChanges, the optional fields that copyWith applies to a copy.
 */
#pragma once

#include "models/json_io.h"

#include <QString>
#include <optional>

// An empty optional leaves that field as it is. The endpoints and the kind of edge cannot be
// changed here, only rebuilt through the constructor.
struct ZarnEdgeChanges {
    std::optional<QString> label;
    std::optional<double> controlOffsetX;
    std::optional<double> controlOffsetY;
};

// A hierarchy edge (parent to child, mirroring the child's parentId) or a reference arrow.
class ZarnEdge {
public:
    ZarnEdge() = default;
    ZarnEdge(QString id, QString fromNodeId, QString toNodeId, bool isReference = false, QString label = {},
             double controlOffsetX = 0, double controlOffsetY = 0)
        : m_id(std::move(id)), m_fromNodeId(std::move(fromNodeId)), m_toNodeId(std::move(toNodeId)),
          m_isReference(isReference), m_label(std::move(label)), m_controlOffsetX(controlOffsetX),
          m_controlOffsetY(controlOffsetY) {}

    const QString& id() const { return m_id; }
    const QString& fromNodeId() const { return m_fromNodeId; }
    const QString& toNodeId() const { return m_toNodeId; }
    bool isReference() const { return m_isReference; }
    const QString& label() const { return m_label; }
    double controlOffsetX() const { return m_controlOffsetX; }
    double controlOffsetY() const { return m_controlOffsetY; }

    ZarnEdge copyWith(const ZarnEdgeChanges& changes) const;

    // Compares all seven members, so two edges that differ only in a control offset are unequal.
    bool operator==(const ZarnEdge&) const = default;

    void toJson(JsonSink& sink) const;
    static ZarnEdge fromJson(const rapidjson::Value& object);

private:
    QString m_id;
    QString m_fromNodeId;
    QString m_toNodeId;
    bool m_isReference = false;
    QString m_label;
    double m_controlOffsetX = 0;
    double m_controlOffsetY = 0;
};
