#pragma once

#include "models/map_index.h"
#include "models/zarn_map.h"
#include "utils/scratch_vector.h"

#include <QSizeF>
#include <QString>

#include <cmath>
#include <optional>
#include <span>
#include <vector>

// A map seen by the layout functions: the tree of its `MapIndex` (the shared one when built), plus each
// node's place copied once and its size measured once.
class LayoutGraph {
public:
    explicit LayoutGraph(const ZarnMap& map);
    LayoutGraph(const LayoutGraph&) = delete;
    LayoutGraph& operator=(const LayoutGraph&) = delete;

    int count() const { return m_index->count(); }
    const ZarnNode& node(int i) const { return m_index->node(i); }
    // First node with this id, or -1.
    int indexOf(const QString& id) const { return m_index->indexOf(id); }
    // The node's position and manual offset, copied in the indexing pass so that the layout reads each
    // node record once.
    double x(int i) const { return (*m_places)[size_t(i)].x; }
    double y(int i) const { return (*m_places)[size_t(i)].y; }
    double offsetX(int i) const { return (*m_places)[size_t(i)].offsetX; }
    double offsetY(int i) const { return (*m_places)[size_t(i)].offsetY; }
    // Index of the parent, or -1 for a top-level node.
    int parentOf(int i) const { return m_index->parentOf(i); }
    std::span<const int> childrenOf(int i) const { return m_index->childrenOf(i); }
    // The node's size with the layout text style, measured on first use.
    QSizeF size(int i) const {
        const Place& place = (*m_places)[size_t(i)];
        return place.measured ? place.size : measure(i);
    }
    // Measures every node now, in list order: for callers that need all sizes anyway.
    void measureAll() const;
    // The node and all its descendants by parent links (cycle-safe), the node first.
    std::vector<int> subtreeOf(int i) const { return m_index->subtreeOf(i); }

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
    // Everything the layout reads of one node, side by side.
    struct Place {
        double x, y, offsetX, offsetY;
        QSizeF size;
        bool measured;
    };
    QSizeF measure(int i) const;

    std::shared_ptr<const MapIndex> m_index;
    mutable ScratchVector<Place> m_places;
};

// A non-finite layout result (from NaN or overflowing coordinates in a file) falls back to `fallback`
// when that is finite, else to 0, so a map never ends up with coordinates it cannot save.
inline double finiteOr(double value, double fallback) {
    if (std::isfinite(value))
        return value;
    return std::isfinite(fallback) ? fallback : 0;
}
