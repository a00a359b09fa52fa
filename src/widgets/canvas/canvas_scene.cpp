/*
 * Keeps the shown geometry of a map in step with its inputs and reports what must be drawn again.
 * update runs its steps in a fixed order: the style check, measuring, the scene rectangle and
 * origin, reusing items by id, shifting gliding points, then routing the edges when something
 * changed. updateDraft is the narrow path for the one node being edited. setGlidingPositions lets
 * the edges follow animated nodes between rebuilds. Items and gliding points are in scene-view
 * coordinates, which are the absolute coordinates minus the origin.
 */
#include "widgets/canvas/canvas_scene.h"

#include "utils/node_layout.h"

#include <QGuiApplication>
#include <cmath>

namespace {

// sizeFor reads only these fields: a node moved by the arrangement keeps its measured size.
bool sameMeasure(const ZarnNode& a, const ZarnNode& b) {
    // When isSameAs holds, the answer is settled. Otherwise only the size fields, whether an image
    // is present and, for image nodes, the text decide whether the cached size still holds.
    if (a.isSameAs(b))
        return true;
    return a.width() == b.width() && a.height() == b.height() && a.hasImage() == b.hasImage() &&
           (!a.hasImage() || a.text() == b.text());
}

bool sameEdges(const QList<ZarnEdge>& a, const QList<ZarnEdge>& b) {
    // Equal data pointers mean both lists share storage, and only then is the element-by-element
    // comparison skipped.
    return a.constData() == b.constData() || a == b;
}

} // namespace

QRectF CanvasScene::contentBounds(bool padded) const {
    // The helper works in absolute scene coordinates, and subtracting the origin turns them into
    // scene-view coordinates.
    return CanvasGeometry::contentBounds(m_nodes, m_sizes, displayPositionsOrNull(), padded)
        .translated(-origin());
}

CanvasScene::UpdateResult CanvasScene::update(const CanvasInputs& inputs, const std::optional<Draft>& draft) {
    UpdateResult result;
    // Must run before measuring, because a style change clears the size cache so every node is
    // measured with the new style.
    const bool styleChanged = updateTextStyle(inputs);
    measureNodes(inputs, draft);

    const QPointF oldOrigin = origin();
    m_sceneRect = CanvasGeometry::sceneRect(m_nodes, m_sizes, displayPositionsOrNull());
    // Example: an origin moving from (-100,-50) to (-140,-50) gives an originShift of (-40,0).
    result.originShift = origin() - oldOrigin;

    updateItems(result);
    // Runs after updateItems, so it drops gliders whose node no longer has an item.
    shiftGliding(result.originShift);

    const bool edgesChanged =
        !sameEdges(m_edgeList, inputs.visibleEdges) || inputs.rightAngleEdges != m_rightAngle;
    // m_routed forces the first routing even when nothing else changed. Any re-route also marks
    // geometryChanged for the caller.
    if (result.geometryChanged || edgesChanged || styleChanged || !m_routed) {
        m_edgeList = inputs.visibleEdges;
        m_rightAngle = inputs.rightAngleEdges;
        routeEdges();
        result.dirty |= m_edges.takeChangedArea();
        result.geometryChanged = true;
    }
    // A style change or any origin move shifts or restyles everything drawn, so the whole view is
    // redrawn.
    result.everything = styleChanged || !result.originShift.isNull();
    return result;
}

bool CanvasScene::updateTextStyle(const CanvasInputs& inputs) {
    NodeTextStyle style;
    // The stage scale only counts when it is finite and positive. Example: a scale of 1.5 gives a
    // font size of 24.
    if (inputs.stageMode && std::isfinite(inputs.stageFontScale) && inputs.stageFontScale > 0)
        style.fontSize = 16 * inputs.stageFontScale;
    // The raw mode and scale are compared as well, so changing either one clears the cache even
    // when the resulting style is equal.
    const bool changed =
        !(style == m_style) || inputs.stageMode != m_stageMode || inputs.stageFontScale != m_stageFontScale;
    if (changed)
        m_measured.clear();
    m_style = style;
    m_stageMode = inputs.stageMode;
    m_stageFontScale = inputs.stageFontScale;
    return changed;
}

// Sizes: re-measure only nodes whose data or layout text changed; then the display positions.
void CanvasScene::measureNodes(const CanvasInputs& inputs, const std::optional<Draft>& draft) {
    // Only a stage scale above 1 enlarges boxes. Each node then also gets a default-style base
    // size, which places it.
    const bool stageScaled = inputs.stageMode && inputs.stageFontScale > 1;
    const Qt::LayoutDirection direction = QGuiApplication::layoutDirection();
    CanvasGeometry::Sizes sizes;
    CanvasGeometry::Sizes baseSizes;
    sizes.reserve(inputs.visibleNodes.size());
    QHash<QString, Measured> measured;
    measured.reserve(inputs.visibleNodes.size());
    for (const ZarnNode& node : inputs.visibleNodes) {
        // The edited node is measured with its live draft instead of its stored text.
        const QString& text = draft && draft->nodeId == node.id() ? draft->text : node.text();
        const auto previous = m_measured.constFind(node.id());
        // A cached size is reused only when the node was measured last pass with the same text and
        // sameMeasure still holds.
        const bool unchanged =
            previous != m_measured.constEnd() && previous->text == text && sameMeasure(previous->node, node);
        QSizeF size;
        if (unchanged) {
            size = previous->size;
        } else {
            size = stageScaled ? NodeLayout::enlargedSizeFor(node, text, direction, 1, m_style)
                               : NodeLayout::sizeFor(node, text, direction, 1, m_style);
        }
        measured.insert(node.id(), {node, text, size});
        sizes.insert(node.id(), size);
        if (stageScaled) {
            const auto base = m_baseSizes.constFind(node.id());
            // The base size is reused only for an unchanged node with a base from the last scaled
            // pass. An unscaled pass leaves m_baseSizes empty.
            baseSizes.insert(node.id(), base != m_baseSizes.constEnd() && unchanged
                                            ? *base
                                            : NodeLayout::sizeFor(node, text, direction, 1, NodeTextStyle()));
        }
    }
    // The cache keeps only the nodes visible now, so a hidden node is measured again when it
    // reappears.
    m_measured = std::move(measured);
    m_displayPositions = CanvasGeometry::displayPositions(
        inputs.visibleNodes, stageScaled ? baseSizes : sizes, sizes, inputs.stageMode, inputs.stageFontScale);
    m_baseSizes = std::move(baseSizes);
    m_sizes = std::move(sizes);
    m_nodes = inputs.visibleNodes;
}

// Items, in drawing order, kept by id. The dirty area takes the old and new places of what changed.
void CanvasScene::updateItems(UpdateResult& result) {
    // Built fresh and swapped in at the end, so whatever remains in m_items after the loop belongs
    // to nodes that are gone.
    std::unordered_map<QString, std::unique_ptr<CanvasNodeItem>> items;
    items.reserve(m_nodes.size());
    m_order.clear();
    m_order.reserve(m_nodes.size());
    for (const ZarnNode& node : m_nodes) {
        if (items.count(node.id()))
            continue; // a duplicated id shows once
        const QSizeF size = m_sizes.value(node.id());
        const QPointF target = CanvasGeometry::positionOf(node, displayPositionsOrNull()) - origin();
        auto found = m_items.find(node.id());
        std::unique_ptr<CanvasNodeItem> item;
        if (found != m_items.end()) {
            item = std::move(found->second);
            m_items.erase(found);
            const bool same = item->node().isSameAs(node) && item->size() == size;
            const bool moved = item->targetPosition() + result.originShift != target;
            // Keep the drawn place steady when only the origin moved.
            item->setPosition(item->position() - result.originShift);
            if (!same || moved) {
                result.changedIds.insert(node.id());
                // The old box is marked before update, and the new drawn box and the target box
                // after it.
                result.dirty |= item->paintBounds();
                // A change of data alone, with the same size and place, is not a geometry change.
                if (item->size() != size || moved)
                    result.geometryChanged = true;
                item->update(node, size, target);
                result.dirty |= item->paintBounds() | item->paintBoundsAt(target);
            } else {
                item->update(node, size, target);
            }
        } else {
            // A new node counts as both changed and a geometry change.
            item = std::make_unique<CanvasNodeItem>(node, size, target);
            result.changedIds.insert(node.id());
            result.geometryChanged = true;
            result.dirty |= item->paintBounds();
        }
        m_order.append(item.get());
        items.emplace(node.id(), std::move(item));
    }
    // These items had no visible node this pass: their last drawn area is repainted, and they are
    // destroyed when m_items is replaced.
    for (const auto& [id, item] : m_items) {
        result.removedIds.insert(id);
        result.dirty |= item->paintBounds();
        result.geometryChanged = true;
    }
    m_items = std::move(items);
}

// Gliding nodes keep their drawn place when the origin moves; those that left stop gliding.
void CanvasScene::shiftGliding(QPointF originShift) {
    for (auto it = m_gliding.begin(); it != m_gliding.end();) {
        if (m_items.count(it.key())) {
            *it -= originShift;
            ++it;
        } else {
            it = m_gliding.erase(it);
        }
    }
}

CanvasScene::UpdateResult CanvasScene::updateDraft(const Draft& draft) {
    UpdateResult result;
    const auto measured = m_measured.find(draft.nodeId);
    CanvasNodeItem* item = this->item(draft.nodeId);
    // Falls back to a full redraw when the node is unmeasured or has no item. It also falls back
    // under stage scaling, since this path only uses sizeFor and does not recompute display
    // positions.
    if (measured == m_measured.end() || !item || (m_stageMode && m_stageFontScale > 1)) {
        result.everything = true;
        return result;
    }
    // The text is the same as cached, so there is nothing to measure or route.
    if (measured->text == draft.text)
        return result;
    measured->text = draft.text;
    const QSizeF size =
        NodeLayout::sizeFor(measured->node, draft.text, QGuiApplication::layoutDirection(), 1, m_style);
    // The box keeps its size, so only the cached text changes and the result stays empty.
    if (size == measured->size)
        return result;
    measured->size = size;
    m_sizes.insert(draft.nodeId, size);
    result.changedIds.insert(draft.nodeId);
    result.geometryChanged = true;
    result.dirty |= item->paintBounds();
    // The item keeps its node and target, and only its size changes.
    item->update(item->node(), size, item->targetPosition());
    result.dirty |= item->paintBounds();

    const QPointF oldOrigin = origin();
    m_sceneRect = CanvasGeometry::sceneRect(m_nodes, m_sizes, displayPositionsOrNull());
    result.originShift = origin() - oldOrigin;
    if (!result.originShift.isNull()) {
        // Rare: the box reached the scene margin. Every item moves in scene-view coordinates.
        for (CanvasNodeItem* each : m_order) {
            each->setPosition(each->position() - result.originShift);
            each->setTarget(each->targetPosition() - result.originShift);
        }
        for (QPointF& position : m_gliding)
            position -= result.originShift;
        result.everything = true; // the canvas moves the view with the origin, then draws it all
    }
    routeEdges();
    result.dirty |= m_edges.takeChangedArea();
    return result;
}

QRectF CanvasScene::setGlidingPositions(const QHash<QString, QPointF>& positions) {
    // Both tables are empty, so the edges already sit on the nodes' places: there is no re-route
    // and the area is empty.
    if (positions.isEmpty() && m_gliding.isEmpty())
        return {};
    m_gliding = positions;
    routeEdges();
    return m_edges.takeChangedArea();
}

CanvasGeometry::Positions CanvasScene::edgePositions() const {
    if (m_gliding.isEmpty())
        return m_displayPositions;
    CanvasGeometry::Positions positions = m_displayPositions;
    // Gliding points are in scene-view coordinates, and adding the origin matches the absolute
    // display positions. Example: (30,20) with an origin of (-100,-50) becomes (-70,-30).
    for (auto it = m_gliding.cbegin(); it != m_gliding.cend(); ++it)
        positions.insert(it.key(), it.value() + origin());
    return positions;
}

void CanvasScene::routeEdges() {
    // The positions include gliding nodes, so edges follow the drawn bodies instead of the
    // targets.
    EdgePaintInput edges{m_nodes,      m_edgeList, m_sizes, edgePositions(), m_stageMode, m_stageFontScale,
                         m_rightAngle, origin(),   {}};
    m_edges.setInput(std::move(edges), m_stageMode, m_stageFontScale);
    m_routed = true;
}
