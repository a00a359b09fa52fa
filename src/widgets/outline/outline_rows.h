#pragma once

#include "models/zarn_map.h"

#include <QList>
#include <QString>

// One line of the outline: a node and how deep it sits.
struct OutlineRow {
    QString nodeId;
    int nodeIndex = 0; // into map.nodes()
    int depth = 0;

    bool operator==(const OutlineRow&) const = default;
};

// The root first, then every node without a (living) parent in node order, each followed by its whole
// subtree, children in node order. Every node appears at most once, so a damaged map whose parents form
// a loop still gives a finite list; nodes only reachable through such a loop are left out.
QList<OutlineRow> outlineRows(const ZarnMap& map);
