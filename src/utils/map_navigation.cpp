/*
 * Chooses the node an arrow key moves the selection to, and how far to scroll the view so a node
 * stays inside a margin of the viewport. target builds one Box per distinct shown id, each
 * pointing into shownNodes. Parent links resolve only among shown nodes, and a node that names
 * itself as its parent counts as having none. Left and Right step between parent and children by
 * side, while Up and Down step through a column sorted by y. followShift works out each axis on
 * its own, in viewport coordinates.
 */
#include "utils/map_navigation.h"

#include <algorithm>
#include <utility>

namespace map_navigation {
namespace {

// A shown node with the size it is drawn at. node points into shownNodes, so a Box is valid only
// during target.
struct Box {
    const ZarnNode* node;
    QSizeF size;
    double centreX() const { return node->positionX() + size.width() / 2; }
};

// +1 right, -1 left: the same rule as the arrangement (equal centres are right).
int sideOf(const Box& node, const Box& reference) {
    return node.centreX() >= reference.centreX() ? 1 : -1;
}

// Topmost by y; equal heights keep list order.
const Box* topmost(const QList<const Box*>& boxes) {
    const Box* best = nullptr;
    for (const Box* box : boxes) {
        if (!best || box->node->positionY() < best->node->positionY())
            best = box;
    }
    return best;
}

} // namespace

std::optional<QString> target(const QList<ZarnNode>& shownNodes, const QHash<QString, QSizeF>& sizes,
                              const QString& selectedId, Direction direction) {
    QHash<QString, Box> boxes;
    boxes.reserve(shownNodes.size());
    for (const ZarnNode& node : shownNodes) {
        if (!boxes.contains(node.id())) // a repeated id counts once, as the canvas shows it
            boxes.insert(node.id(), {&node, sizes.value(node.id(), QSizeF(188, 76))});
    }
    const auto selected = boxes.constFind(selectedId);
    if (selected == boxes.cend())
        return std::nullopt;
    const Box& self = *selected;
    const auto parentOf = [&](const Box& box) -> const Box* {
        if (!box.node->parentId() || *box.node->parentId() == box.node->id())
            return nullptr;
        const auto it = boxes.constFind(*box.node->parentId());
        return it == boxes.cend() ? nullptr : &*it;
    };
    const Box* parent = parentOf(self);

    if (direction == Direction::left || direction == Direction::right) {
        const int way = direction == Direction::right ? 1 : -1;
        // The parent lies the opposite way from the node's side. For example, a right-hand child
        // (side +1) pressing Left (way -1) goes to its parent.
        if (parent && sideOf(self, *parent) == -way)
            return parent->node->id();
        QList<const Box*> children;
        for (const Box& box : std::as_const(boxes)) {
            // Only children on the side the key points to are candidates. With none there, the key
            // does nothing.
            if (parentOf(box) == &self && sideOf(box, self) == way)
                children.append(&box);
        }
        if (const Box* first = topmost(children))
            return first->node->id();
        return std::nullopt;
    }

    // The column: same parent and side, or every top-level node.
    QList<const Box*> column;
    // Walks shownNodes in list order, so the stable sort keeps equal heights in list order. The
    // pointer check skips every repeat of an id except its first.
    for (const ZarnNode& node : shownNodes) {
        const Box& box = boxes[node.id()];
        if (box.node != &node)
            continue;
        const Box* boxParent = parentOf(box);
        // Top-level nodes share one column because both parents are null.
        if (boxParent != parent)
            continue;
        if (parent && sideOf(box, *parent) != sideOf(self, *parent))
            continue;
        column.append(&box);
    }
    std::stable_sort(column.begin(), column.end(),
                     [](const Box* a, const Box* b) { return a->node->positionY() < b->node->positionY(); });
    const qsizetype at = column.indexOf(&self);
    // Down takes the next node below (larger y) and Up the one above. Past either end of the
    // column there is no target.
    const qsizetype next = at + (direction == Direction::down ? 1 : -1);
    if (at < 0 || next < 0 || next >= column.size())
        return std::nullopt;
    return column[next]->node->id();
}

std::optional<QPointF> followShift(const QRectF& node, QSizeF viewport, double margin) {
    if (!node.isValid() || viewport.isEmpty())
        return std::nullopt;
    // The room is the viewport shrunk by margin on every side. For example, an 800 x 600 viewport
    // with margin 20 gives x from 20 to 780 and y from 20 to 580.
    const QRectF room = QRectF(QPointF(0, 0), viewport).adjusted(margin, margin, -margin, -margin);
    if (room.contains(node))
        return std::nullopt;
    const auto axis = [](double low, double high, double roomLow, double roomHigh) {
        if (high - low > roomHigh - roomLow)
            return (roomLow + roomHigh) / 2 - (low + high) / 2; // too big: centred
        // A node that sticks out on the low side moves by the gap: a left edge at -10 with the
        // room starting at 20 shifts by +30.
        if (low < roomLow)
            return roomLow - low;
        if (high > roomHigh)
            return roomHigh - high;
        return 0.0;
    };
    return QPointF(axis(node.left(), node.right(), room.left(), room.right()),
                   axis(node.top(), node.bottom(), room.top(), room.bottom()));
}

} // namespace map_navigation
