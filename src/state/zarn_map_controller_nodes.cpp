// Node editing: adding, deleting, resizing, relinking and restyling nodes of the open map.
#include "models/ids.h"
#include "state/map_tree.h"
#include "state/zarn_map_controller.h"
#include "utils/layout_utils.h"
#include "utils/node_layout.h"

#include <algorithm>
#include <cmath>

namespace {

// Where a new parent goes, left of the node it is put above.
constexpr double kNewParentOffsetX = -310;

ZarnNode newNode(double x, double y, int colorIndex, std::optional<QString> parentId = std::nullopt) {
    return ZarnNode({.id = newZarnId(),
                     .positionX = x,
                     .positionY = y,
                     .colorIndex = colorIndex,
                     .parentId = std::move(parentId)});
}

bool isFinitePoint(double x, double y) {
    return std::isfinite(x) && std::isfinite(y);
}

std::optional<QString> trimmedOrNone(const QString& value) {
    const QString trimmed = value.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace

ZarnMap ZarnMapController::autoArranged(const ZarnMap& map) const {
    return m_autoArrangeNodes ? LayoutUtils::arrangeHierarchically(map) : map;
}

void ZarnMapController::commitArranged(const ZarnMap& map) {
    replaceSelectedMap(autoArranged(map));
}

void ZarnMapController::editNode(const QString& nodeId, const std::function<ZarnNode(const ZarnNode&)>& edit,
                                 bool arrange) {
    const std::optional<ZarnMap> open = selectedMap();
    if (!open)
        return;
    const qsizetype index = map_tree::indexOfNode(*open, nodeId);
    if (index < 0)
        return;
    QList<ZarnNode> nodes = open->nodes();
    nodes[index] = edit(nodes[index]);
    const ZarnMap edited = open->copyWith({.nodes = nodes});
    replaceSelectedMap(arrange ? autoArranged(edited) : edited);
}

void ZarnMapController::selectNode(const std::optional<QString>& nodeId) {
    if (!selectedMap() || m_selectedNodeId == nodeId)
        return;
    m_selectedNodeId = nodeId;
    notify();
}

// --- Adding --------------------------------------------------------------------------------------

std::optional<QString> ZarnMapController::addChild(const QString& parentId, std::optional<QPointF> position) {
    const std::optional<ZarnMap> open = selectedMap();
    if (!open)
        return std::nullopt;
    const ZarnNode* parent = open->findNode(parentId);
    if (!parent)
        return std::nullopt;
    QPointF at;
    if (m_autoArrangeNodes)
        at = QPointF(parent->positionX() + NodeLayout::minWidth, parent->positionY()); // re-placed below
    else if (position && isFinitePoint(position->x(), position->y()))
        at = *position;
    else
        at = LayoutUtils::nextChildPosition(*open, parentId);
    const int colorIndex = int((map_tree::childCount(*open, parentId) + 1) % 6);
    const ZarnNode child = newNode(at.x(), at.y(), colorIndex, parentId);

    // The new child is selected and edited, so it must be in sight: folds above it open.
    QList<QString> folds = map_tree::collapsedAncestorsOf(*open, parentId);
    if (parent->isCollapsed())
        folds.append(parentId);
    QList<ZarnNode> nodes = map_tree::unfolded(open->nodes(), folds);
    nodes.append(child);
    QList<ZarnEdge> edges = open->edges();
    edges.append(map_tree::hierarchyEdge(parentId, child.id()));
    m_selectedNodeId = child.id();
    commitArranged(open->copyWith({.nodes = nodes, .edges = edges}));
    return child.id();
}

std::optional<QString> ZarnMapController::addChildToSelected() {
    if (!m_selectedNodeId)
        return std::nullopt;
    return addChild(*m_selectedNodeId);
}

std::optional<QString> ZarnMapController::addChildToSelectedAt(double x, double y) {
    if (!m_selectedNodeId)
        return std::nullopt;
    return addChild(*m_selectedNodeId, QPointF(x, y));
}

std::optional<QString> ZarnMapController::addSiblingOf(const QString& nodeId) {
    const std::optional<ZarnMap> open = selectedMap();
    if (!open)
        return std::nullopt;
    const qsizetype index = map_tree::indexOfNode(*open, nodeId);
    if (index < 0)
        return std::nullopt;
    const ZarnNode& node = open->nodes()[index];
    const std::optional<QString> parentId = node.parentId();
    if (!parentId || nodeId == open->rootNodeId() || !open->findNode(*parentId))
        return addChild(nodeId);
    // Right below the node, so it keeps the node's side and comes next among its siblings.
    const double below = node.positionY() + NodeLayout::sizeFor(node).height() + LayoutUtils::siblingGap;
    const ZarnNode sibling =
        newNode(node.positionX(), below, int((map_tree::childCount(*open, *parentId) + 1) % 6), parentId);
    QList<QString> folds = map_tree::collapsedAncestorsOf(*open, *parentId);
    if (open->findNode(*parentId)->isCollapsed())
        folds.append(*parentId);
    QList<ZarnNode> nodes = map_tree::unfolded(open->nodes(), folds);
    nodes.insert(index + 1, sibling);
    QList<ZarnEdge> edges = open->edges();
    edges.append(map_tree::hierarchyEdge(*parentId, sibling.id()));
    m_selectedNodeId = sibling.id();
    commitArranged(open->copyWith({.nodes = nodes, .edges = edges}));
    return sibling.id();
}

std::optional<QString> ZarnMapController::addParentToSelected() {
    const std::optional<ZarnMap> open = selectedMap();
    if (!open || !m_selectedNodeId)
        return std::nullopt;
    const qsizetype index = map_tree::indexOfNode(*open, *m_selectedNodeId);
    if (index < 0)
        return std::nullopt;
    const ZarnNode& node = open->nodes()[index];
    const std::optional<QString> grandparent = node.parentId();
    const ZarnNode parent =
        newNode(node.positionX() + kNewParentOffsetX, node.positionY(), node.colorIndex(), grandparent);

    QList<ZarnNode> nodes = open->nodes();
    nodes[index] = node.copyWith({.parentId = parent.id()});
    nodes.append(parent);
    QList<ZarnEdge> edges = map_tree::withoutHierarchyEdgesTo(open->edges(), node.id());
    if (grandparent)
        edges.append(map_tree::hierarchyEdge(*grandparent, parent.id()));
    edges.append(map_tree::hierarchyEdge(parent.id(), node.id()));

    ZarnMapChanges changes{.nodes = nodes, .edges = edges};
    if (node.id() == open->rootNodeId())
        changes.rootNodeId = parent.id();
    m_selectedNodeId = parent.id();
    commitArranged(open->copyWith(changes));
    return parent.id();
}

std::optional<QString> ZarnMapController::addStandaloneNode(double x, double y) {
    return addFreeNode(x, y, {});
}

std::optional<QString> ZarnMapController::addStandaloneImageNode(double x, double y,
                                                                 const QByteArray& imageData,
                                                                 const QString& imageMimeType,
                                                                 const QString& imageName) {
    const QByteArray data = imageData.trimmed();
    if (data.isEmpty())
        return std::nullopt;
    return addFreeNode(
        x, y,
        {.imageData = data, .imageMimeType = imageMimeType.trimmed(), .imageName = imageName.trimmed()});
}

std::optional<QString> ZarnMapController::addFreeNode(double x, double y, const ZarnNodeChanges& extra) {
    const std::optional<ZarnMap> open = selectedMap();
    if (!open || !isFinitePoint(x, y))
        return std::nullopt;
    const ZarnNode node = newNode(x, y, int(open->nodes().size() % 6)).copyWith(extra);
    QList<ZarnNode> nodes = open->nodes();
    nodes.append(node);
    m_selectedNodeId = node.id();
    replaceSelectedMap(open->copyWith({.nodes = nodes}));
    return node.id();
}

// --- Deleting ------------------------------------------------------------------------------------

void ZarnMapController::deleteNode(const QString& nodeId, bool keepChildren) {
    const std::optional<ZarnMap> open = selectedMap();
    if (!open || nodeId == open->rootNodeId())
        return;
    const ZarnNode* node = open->findNode(nodeId);
    if (!node)
        return;
    const std::optional<QString> parentId = node->parentId();
    // A parent that names nothing (or the node itself) in a damaged map counts as none, so children
    // never inherit a dangling parent.
    const bool parentExists = parentId && *parentId != nodeId && open->findNode(*parentId);

    QList<ZarnNode> nodes;
    QList<ZarnEdge> edges;
    if (keepChildren) {
        std::optional<QString> firstChild;
        QList<QString> children;
        nodes.reserve(open->nodes().size());
        for (const ZarnNode& n : open->nodes()) {
            if (n.id() == nodeId)
                continue;
            if (n.parentId() == nodeId) {
                children.append(n.id());
                nodes.append(parentExists ? n.copyWith({.parentId = *parentId})
                                          : n.copyWith({.clearParentId = true}));
            } else {
                nodes.append(n);
            }
        }
        edges = open->edges();
        edges.removeIf([&](const ZarnEdge& e) { return e.fromNodeId() == nodeId || e.toNodeId() == nodeId; });
        if (parentExists) {
            for (const QString& child : std::as_const(children))
                edges.append(map_tree::hierarchyEdge(*parentId, child));
        }
        if (m_selectedNodeId == nodeId) {
            if (parentExists)
                m_selectedNodeId = parentId;
            else if (!children.isEmpty())
                m_selectedNodeId = children.first();
            else
                m_selectedNodeId.reset();
        }
    } else {
        QSet<QString> removed = map_tree::descendantsOf(*open, nodeId);
        removed.insert(nodeId);
        // In a damaged map the root may hang below the node; it stays, cut loose from the branch.
        const bool rootWasBelow = removed.remove(open->rootNodeId());
        nodes.reserve(open->nodes().size());
        for (const ZarnNode& n : open->nodes()) {
            if (removed.contains(n.id()))
                continue;
            nodes.append(rootWasBelow && n.id() == open->rootNodeId() ? n.copyWith({.clearParentId = true})
                                                                      : n);
        }
        edges = open->edges();
        edges.removeIf([&](const ZarnEdge& e) {
            return removed.contains(e.fromNodeId()) || removed.contains(e.toNodeId());
        });
        m_selectedNodeId = parentExists ? *parentId : open->rootNodeId();
    }
    commitArranged(open->copyWith({.nodes = nodes, .edges = edges}));
}

// --- Size, text and other fields -------------------------------------------------------------------

void ZarnMapController::resizeNode(const QString& nodeId, double width, double height) {
    if (std::isnan(width) || std::isnan(height))
        return;
    const double w = std::clamp(width, kMinNodeWidth, kMaxNodeWidth);
    const double h = std::clamp(height, kMinNodeHeight, kMaxNodeHeight);
    editNode(
        nodeId, [&](const ZarnNode& n) { return n.copyWith({.width = w, .height = h}); }, true);
}

void ZarnMapController::updateNodeText(const QString& nodeId, const QString& text) {
    updateNodeRichText(nodeId, text, {});
}

void ZarnMapController::updateNodeRichText(const QString& nodeId, const QString& text,
                                           const QList<ZarnTextStyleRange>& styles) {
    const QString trimmed = text.trimmed();
    const QList<ZarnTextStyleRange> normalized = normalizedTextStyles(trimmed, styles);
    editNode(
        nodeId, [&](const ZarnNode& n) { return n.copyWith({.text = trimmed, .textStyles = normalized}); },
        true);
}

QList<ZarnTextStyleRange> ZarnMapController::normalizedTextStyles(const QString& text,
                                                                  const QList<ZarnTextStyleRange>& styles) {
    return clampedTextStyles(styles, int(std::min<qsizetype>(text.size(), std::numeric_limits<int>::max())));
}

void ZarnMapController::setNodeColor(const QString& nodeId, int colorIndex) {
    editNode(
        nodeId, [&](const ZarnNode& n) { return n.copyWith({.colorIndex = colorIndex}); }, false);
}

void ZarnMapController::updateNodeNotes(const QString& nodeId, const QString& notes) {
    const std::optional<QString> value = trimmedOrNone(notes);
    editNode(
        nodeId, [&](const ZarnNode& n) { return n.copyWith({.notes = value, .clearNotes = !value}); }, false);
}

void ZarnMapController::updateNodeLink(const QString& nodeId, const QString& link) {
    const std::optional<QString> value = trimmedOrNone(link);
    editNode(
        nodeId, [&](const ZarnNode& n) { return n.copyWith({.link = value, .clearLink = !value}); }, false);
}

void ZarnMapController::updateNodeImage(const QString& nodeId, const QByteArray& imageData,
                                        const QString& imageMimeType, const QString& imageName) {
    const QByteArray data = imageData.trimmed();
    if (data.isEmpty()) {
        clearNodeImage(nodeId);
        return;
    }
    editNode(
        nodeId,
        [&](const ZarnNode& n) {
            return n.copyWith({.imageData = data,
                               .imageMimeType = imageMimeType.trimmed(),
                               .imageName = imageName.trimmed()});
        },
        false);
}

void ZarnMapController::clearNodeImage(const QString& nodeId) {
    editNode(
        nodeId, [](const ZarnNode& n) { return n.copyWith({.clearImage = true}); }, false);
}

// --- Relinking -----------------------------------------------------------------------------------

void ZarnMapController::linkNodeToParent(const QString& nodeId, const QString& newParentId) {
    const std::optional<ZarnMap> open = selectedMap();
    if (!open || nodeId == newParentId || nodeId == open->rootNodeId())
        return;
    const qsizetype index = map_tree::indexOfNode(*open, nodeId);
    if (index < 0 || !open->findNode(newParentId))
        return;
    const ZarnNode& node = open->nodes()[index];
    if (node.parentId() == newParentId || map_tree::descendantsOf(*open, nodeId).contains(newParentId))
        return;
    QList<ZarnNode> nodes = open->nodes();
    nodes[index] = node.copyWith({.parentId = newParentId, .clearManualOffset = true});
    QList<ZarnEdge> edges = map_tree::withoutHierarchyEdgesTo(open->edges(), nodeId);
    edges.append(map_tree::hierarchyEdge(newParentId, nodeId));
    m_selectedNodeId = nodeId;
    commitArranged(open->copyWith({.nodes = nodes, .edges = edges}));
}

void ZarnMapController::unlinkNode(const QString& nodeId) {
    const std::optional<ZarnMap> open = selectedMap();
    if (!open || nodeId == open->rootNodeId())
        return;
    const qsizetype index = map_tree::indexOfNode(*open, nodeId);
    if (index < 0 || !open->nodes()[index].parentId())
        return;
    QList<ZarnNode> nodes = open->nodes();
    nodes[index] = nodes[index].copyWith({.clearParentId = true});
    m_selectedNodeId = nodeId;
    commitArranged(
        open->copyWith({.nodes = nodes, .edges = map_tree::withoutHierarchyEdgesTo(open->edges(), nodeId)}));
}

// --- Visibility ----------------------------------------------------------------------------------

QList<ZarnNode> ZarnMapController::visibleNodes(const ZarnMap& map) {
    const QSet<QString> hidden = map_tree::hiddenByCollapse(map);
    if (hidden.isEmpty())
        return map.nodes();
    QList<ZarnNode> result;
    for (const ZarnNode& node : map.nodes()) {
        if (!hidden.contains(node.id()))
            result.append(node);
    }
    return result;
}

QList<ZarnEdge> ZarnMapController::visibleEdges(const ZarnMap& map) {
    QSet<QString> visible;
    for (const ZarnNode& node : visibleNodes(map))
        visible.insert(node.id());
    QList<ZarnEdge> result;
    for (const ZarnEdge& edge : map.edges()) {
        if (visible.contains(edge.fromNodeId()) && visible.contains(edge.toNodeId()))
            result.append(edge);
    }
    return result;
}
