/*
 * Helpers for layout tests: they read node positions, manual offsets and ids out of a ZarnMap,
 * build tables of expected positions, and compare them. positionOf and offsetOf give NaN
 * coordinates for an id the map does not hold, so a missing node fails any comparison instead of
 * matching (0, 0). COMPARE_POSITIONS depends on that. It checks only the ids in the expected
 * table, allows a difference of 1e-9 on each axis, and names the node and both positions when a
 * check fails.
 */
#pragma once

#include "models/zarn_map.h"

#include <QHash>
#include <QPointF>
#include <QStringList>

#include <cmath>

using Positions = QHash<QString, QPointF>;

// Positions by node id; a function rather than brace-initialising QHash, whose nested braces are ambiguous.
inline Positions at(std::initializer_list<std::pair<const char*, QPointF>> list) {
    // QHash::insert overwrites, so a repeated id keeps its last listed position.
    Positions result;
    for (const auto& [id, point] : list)
        result.insert(QString::fromUtf8(id), point);
    return result;
}

inline QPointF positionOf(const ZarnMap& map, const QString& id) {
    const ZarnNode* node = map.findNode(id);
    return node ? QPointF(node->positionX(), node->positionY()) : QPointF(qQNaN(), qQNaN());
}

inline QPointF offsetOf(const ZarnMap& map, const QString& id) {
    const ZarnNode* node = map.findNode(id);
    return node ? QPointF(node->manualOffsetX(), node->manualOffsetY()) : QPointF(qQNaN(), qQNaN());
}

// Ids come out in the order map.nodes() yields them, so tests can check node order as well as
// which nodes are present.
inline QStringList idsOf(const ZarnMap& map) {
    QStringList ids;
    for (const ZarnNode& node : map.nodes())
        ids << node.id();
    return ids;
}

// Checks X and Y of every node; a map with no nodes counts as all finite.
inline bool allFinite(const ZarnMap& map) {
    for (const ZarnNode& node : map.nodes()) {
        if (!std::isfinite(node.positionX()) || !std::isfinite(node.positionY()))
            return false;
    }
    return true;
}

// Compares the listed nodes only; a failure names the node and both positions.
#define COMPARE_POSITIONS(map, expected)                                                                     \
    do {                                                                                                     \
        for (auto it = (expected).cbegin(); it != (expected).cend(); ++it) {                                 \
            const QPointF actual = positionOf((map), it.key());                                              \
            QVERIFY2(std::abs(actual.x() - it->x()) < 1e-9 && std::abs(actual.y() - it->y()) < 1e-9,         \
                     qPrintable(QStringLiteral("%1 at (%2, %3), expected (%4, %5)")                          \
                                    .arg(it.key())                                                           \
                                    .arg(actual.x())                                                         \
                                    .arg(actual.y())                                                         \
                                    .arg(it->x())                                                            \
                                    .arg(it->y())));                                                         \
        }                                                                                                    \
    } while (false)
