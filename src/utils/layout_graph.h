#pragma once

#include "models/zarn_node.h"

#include <QHash>
#include <QSizeF>
#include <QString>

#include <cmath>
#include <optional>
#include <span>
#include <vector>

// Index of a node list for the layout functions: nodes by position in the list, parents and children
// as list indices, sizes measured once each. A parent id naming no node makes a top-level node; where
// ids repeat, children hang under the first node with that id, so the parent links form at most one
// tree per top-level node plus cycles that no top-level node reaches.
class LayoutGraph {
public:
    explicit LayoutGraph(const QList<ZarnNode>& nodes);

    int count() const { return int(m_parent.size()); }
    const ZarnNode& node(int i) const { return m_nodes[i]; }
    // First node with this id, or -1.
    int indexOf(const QString& id) const { return m_indexById.value(id, -1); }
    // The node's position and manual offset, copied in the indexing pass so that the layout reads each
    // node record once.
    double x(int i) const { return m_geometry[i].x; }
    double y(int i) const { return m_geometry[i].y; }
    double offsetX(int i) const { return m_geometry[i].offsetX; }
    double offsetY(int i) const { return m_geometry[i].offsetY; }
    // Index of the parent, or -1 for a top-level node.
    int parentOf(int i) const { return m_parent[i]; }
    std::span<const int> childrenOf(int i) const {
        return {m_children.data() + m_childStart[i], m_children.data() + m_childStart[i + 1]};
    }
    // The node's size with the layout text style, measured on first use.
    QSizeF size(int i) const;
    // The node and all its descendants by parent links (cycle-safe), the node first.
    std::vector<int> subtreeOf(int i) const;

    // +1 when the node's horizontal centre is at or right of the reference's, else -1.
    static int sideOf(double x, double width, double referenceX, double referenceWidth) {
        return x + width / 2 >= referenceX + referenceWidth / 2 ? 1 : -1;
    }
    // Orders by y with NaN last, so sorting stays well defined on damaged coordinates.
    static bool lessY(double a, double b) {
        if (std::isnan(a))
            return false;
        return std::isnan(b) || a < b;
    }

private:
    struct Geometry {
        double x, y, offsetX, offsetY;
    };
    const QList<ZarnNode>& m_nodes;
    std::vector<Geometry> m_geometry;
    QHash<QString, int> m_indexById;
    std::vector<int> m_parent;
    std::vector<int> m_childStart;
    std::vector<int> m_children;
    mutable std::vector<QSizeF> m_sizes;
    mutable std::vector<bool> m_measured;
};

// A non-finite layout result (from NaN or overflowing coordinates in a file) falls back to `fallback`
// when that is finite, else to 0, so a map never ends up with coordinates it cannot save.
inline double finiteOr(double value, double fallback) {
    if (std::isfinite(value))
        return value;
    return std::isfinite(fallback) ? fallback : 0;
}
