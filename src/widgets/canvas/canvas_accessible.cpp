/*
 * Exposes the painted mind map canvas to assistive technology through three kinds of interface:
 * one for the canvas itself, one per handle (a fold mark or the resize handle) and one per shown
 * node. A factory registered by install gives each MindMapCanvas a CanvasAccessible. It lists the
 * handles first and the top-level nodes after them. Node interfaces find their parent and children
 * by asking that canvas interface, looked up again through queryAccessibleInterface, for its
 * cached tree. The tree is rebuilt from the canvas inputs only when their generation changes.
 * Handle and node interfaces are registered once under a string key and reused while registered.
 * They hold only a guarded canvas pointer and a node id, so every answer looks the node up in the
 * scene again.
 */
#include "widgets/canvas/canvas_accessible.h"

#include "l10n/app_localizations.h"
#include "widgets/canvas/mind_map_canvas.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QSet>
#include <QWindow>

namespace {

// More fold marks than this in view are not listed one by one.
constexpr int kMaxListedMarks = 200;

// Keys for handles; node interfaces use "node:" keys, so a fold mark, a resize handle and a node
// with the same id never share a cache entry.
QString keyOf(bool foldMark, const QString& nodeId) {
    return (foldMark ? QStringLiteral("fold:") : QStringLiteral("resize:")) + nodeId;
}

// A fold mark or resize handle of one node, shown as a button. It keeps no pointer to the scene
// item: each call looks the item up by id and turns invalid once the node is gone or no longer
// shows this kind of handle. Only a fold mark offers an action.
class CanvasHandleAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    CanvasHandleAccessible(MindMapCanvas* canvas, bool foldMark, QString nodeId)
        : m_canvas(canvas), m_foldMark(foldMark), m_nodeId(std::move(nodeId)) {}

    bool isValid() const override { return item() != nullptr; }
    // A painted handle has no QObject behind it; it is reached through the canvas interface's
    // cache instead.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return m_canvas && m_canvas->window() ? m_canvas->window()->windowHandle() : nullptr;
    }
    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation) const override {
        return {};
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    // Handles sit directly under the canvas interface, which lists them before the nodes.
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_canvas); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    // Name and Description return the same string. A resize handle falls back to English text when
    // the canvas has no localizations.
    QString text(QAccessible::Text t) const override {
        if (!m_canvas || (t != QAccessible::Name && t != QAccessible::Description))
            return {};
        if (m_foldMark)
            return m_canvas->foldMarkName(m_nodeId);
        const AppLocalizations* l10n = m_canvas->localizations();
        return l10n ? l10n->canvasResizeNode() : QStringLiteral("Resize node");
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        const CanvasNodeItem* handle = item();
        if (!handle)
            return {};
        // The handle's scene rectangle goes through the view transform to canvas coordinates, then
        // to the global screen coordinates that accessibility rectangles use.
        const QRectF scene = m_foldMark ? handle->foldMarkRect() : handle->resizeHandleRect();
        const QRect local = m_canvas->viewMatrix().toTransform().mapRect(scene).toAlignedRect();
        return QRect(m_canvas->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override {
        QAccessible::State s;
        // A handle whose node is gone or no longer shows it reports itself invisible rather than
        // failing.
        s.invisible = !isValid();
        s.focusable = false;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override {
        return m_foldMark ? QStringList{pressAction()} : QStringList{};
    }
    // The conditions are checked again at call time, because the name list may have been read
    // before the node or its fold mark went away.
    void doAction(const QString& name) override {
        if (m_foldMark && name == pressAction() && isValid() &&
            m_canvas->hosts(&MindMapCanvas::toggleCollapsed))
            Q_EMIT m_canvas->toggleCollapsed(m_nodeId);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // The scene item for this id, but only while it still shows the kind of handle this interface
    // stands for.
    const CanvasNodeItem* item() const {
        if (!m_canvas)
            return nullptr;
        const CanvasNodeItem* found = m_canvas->scene().item(m_nodeId);
        if (!found)
            return nullptr;
        return (m_foldMark ? found->showsFoldMark() : found->showsResizeHandle()) ? found : nullptr;
    }

    // Guarded pointer: a deleted canvas reads as null, so every method degrades to an empty
    // answer.
    QPointer<MindMapCanvas> m_canvas;
    bool m_foldMark;
    QString m_nodeId;
};

// One shown node: a tree item named by its text, selected or not, folded or not.
class CanvasNodeAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    CanvasNodeAccessible(MindMapCanvas* canvas, QString nodeId)
        : m_canvas(canvas), m_nodeId(std::move(nodeId)) {}

    // Valid while the canvas interface exists and the scene still has an item for this id.
    bool isValid() const override { return owner() && owner()->isShownNode(m_nodeId); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return m_canvas && m_canvas->window() ? m_canvas->window()->windowHandle() : nullptr;
    }
    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation) const override {
        return {};
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    // Tests only this node's direct children, in child order, against their global rectangles. The
    // first hit wins, and grandchildren are not searched.
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface* node = child(i);
            if (node && node->rect().contains(x, y))
                return node;
        }
        return nullptr;
    }
    // An empty parent id marks a top node, whose parent is the canvas interface itself.
    QAccessibleInterface* parent() const override {
        CanvasAccessible* map = owner();
        if (!map)
            return nullptr;
        const QString parentId = map->parentNodeOf(m_nodeId);
        return parentId.isEmpty() ? static_cast<QAccessibleInterface*>(map) : map->nodeInterface(parentId);
    }
    // Indices follow the order of the cached tree. An out-of-range index gives null.
    QAccessibleInterface* child(int index) const override {
        CanvasAccessible* map = owner();
        if (!map)
            return nullptr;
        const QStringList& children = map->childNodesOf(m_nodeId);
        return index >= 0 && index < children.size() ? map->nodeInterface(children[index]) : nullptr;
    }
    int childCount() const override {
        CanvasAccessible* map = owner();
        return map ? int(map->childNodesOf(m_nodeId).size()) : 0;
    }
    // Compares pointers. This works because nodeInterface hands out the one cached interface per
    // node id.
    int indexOfChild(const QAccessibleInterface* child) const override {
        CanvasAccessible* map = owner();
        if (!map)
            return -1;
        const QStringList& children = map->childNodesOf(m_nodeId);
        for (int i = 0; i < children.size(); ++i)
            if (map->nodeInterface(children[i]) == child)
                return i;
        return -1;
    }

    // Name is the node text with whitespace collapsed, cut to 200 characters, or an "empty node"
    // text. Description joins the fold mark name and the link with ", ", for example "F, Link: L"
    // without localizations, and is empty when neither exists.
    QString text(QAccessible::Text t) const override {
        const ZarnNode* node = this->node();
        if (!node)
            return {};
        // m_canvas is non-null here, because node() returns a node only when the canvas exists.
        const AppLocalizations* l10n = m_canvas->localizations();
        switch (t) {
        case QAccessible::Name: {
            const QString text = node->text().simplified().left(200);
            if (!text.isEmpty())
                return text;
            return l10n ? l10n->editorEmptyNode() : QStringLiteral("Empty node");
        }
        case QAccessible::Description: {
            QStringList parts;
            if (const QString fold = m_canvas->foldMarkName(m_nodeId); !fold.isEmpty())
                parts << fold;
            if (const QString link = node->link().value_or(QString()).trimmed(); !link.isEmpty())
                parts << (l10n ? l10n->canvasLinkMarkTip(link) : QStringLiteral("Link: %1").arg(link));
            return parts.join(QStringLiteral(", "));
        }
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!m_canvas)
            return {};
        const QRect local = m_canvas->nodeRectInViewport(m_nodeId).toAlignedRect();
        return local.isEmpty() ? QRect() : QRect(m_canvas->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::TreeItem; }
    // focused mirrors selected, because keyboard focus stays with the editor and the selection is
    // what it acts on. A collapsed node counts as folded only when it hides something: collapsed
    // with 3 hidden gives expandable and collapsed; not collapsed with 2 shown children gives
    // expandable and expanded; collapsed with 0 hidden and no children gives neither.
    QAccessible::State state() const override {
        QAccessible::State s;
        const ZarnNode* node = this->node();
        if (!node) {
            s.invalid = true;
            return s;
        }
        const CanvasInputs& inputs = m_canvas->inputs();
        // Selectable in an editable map, or in stage mode even when read-only.
        s.selectable = !inputs.readOnly || inputs.stageMode;
        s.focusable = true;
        s.selected = inputs.selectedNodeId == m_nodeId;
        s.focused = s.selected;
        s.offscreen = !m_canvas->rect().intersects(m_canvas->nodeRectInViewport(m_nodeId).toAlignedRect());
        const bool folded = node->isCollapsed() && inputs.hiddenCounts.value(m_nodeId) > 0;
        const bool hasChildren = childCount() > 0 || folded;
        s.expandable = hasChildren;
        s.collapsed = folded;
        s.expanded = hasChildren && !folded;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    // Press is offered only when the canvas hosts selection. Toggle is offered only when it hosts
    // folding and the node has something to fold.
    QStringList actionNames() const override {
        QStringList names;
        if (m_canvas && m_canvas->hosts(&MindMapCanvas::onNodeSelected))
            names << pressAction();
        if (m_canvas && m_canvas->hosts(&MindMapCanvas::toggleCollapsed) && state().expandable)
            names << toggleAction();
        return names;
    }
    // Checks validity and hosting again, because an action name can outlive the state it was
    // listed for.
    void doAction(const QString& name) override {
        if (!isValid())
            return;
        if (name == pressAction() && m_canvas->hosts(&MindMapCanvas::onNodeSelected))
            Q_EMIT m_canvas->onNodeSelected(m_nodeId);
        else if (name == toggleAction() && m_canvas->hosts(&MindMapCanvas::toggleCollapsed))
            Q_EMIT m_canvas->toggleCollapsed(m_nodeId);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // The canvas's own interface, which canvasFactory makes a CanvasAccessible.
    // queryAccessibleInterface returns the one already cached for the canvas after the first call.
    CanvasAccessible* owner() const {
        return m_canvas
                   ? static_cast<CanvasAccessible*>(QAccessible::queryAccessibleInterface(m_canvas.data()))
                   : nullptr;
    }
    // The node data held by the scene item; null once the item has left the scene.
    const ZarnNode* node() const {
        if (!m_canvas)
            return nullptr;
        const CanvasNodeItem* item = m_canvas->scene().item(m_nodeId);
        return item ? &item->node() : nullptr;
    }

    QPointer<MindMapCanvas> m_canvas;
    QString m_nodeId;
};

// Returns null for any other class, so that class gets Qt's own interfaces or another factory's.
QAccessibleInterface* canvasFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("MindMapCanvas"))
        if (auto* canvas = qobject_cast<MindMapCanvas*>(object))
            return new CanvasAccessible(canvas);
    return nullptr;
}

} // namespace

// Client role: the canvas is the area in which the map's own handles and nodes are listed.
CanvasAccessible::CanvasAccessible(MindMapCanvas* canvas) : QAccessibleWidget(canvas, QAccessible::Client) {}

// Asks the accessibility cache to delete every handle and node interface this canvas registered.
CanvasAccessible::~CanvasAccessible() {
    // After the application object is gone the cache is being torn down and frees them itself.
    if (!QCoreApplication::instance())
        return;
    for (QAccessible::Id id : std::as_const(m_children))
        QAccessible::deleteAccessibleInterface(id);
}

// The function-local static makes the factory install happen once per process, even under repeated
// calls.
void CanvasAccessible::install() {
    static const bool installed = [] {
        QAccessible::installFactory(canvasFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

MindMapCanvas* CanvasAccessible::canvas() const {
    return static_cast<MindMapCanvas*>(widget());
}

// Recomputed on every call, so handle indices shift as the view scrolls or the selection moves.
// The selected node's resize handle comes first, if it is shown. Then come the fold marks meeting
// the visible scene area, in scene item order.
QList<CanvasAccessible::Handle> CanvasAccessible::handles() const {
    QList<Handle> result;
    const MindMapCanvas* view = canvas();
    const std::optional<QString>& selected = view->inputs().selectedNodeId;
    if (selected) {
        if (const CanvasNodeItem* item = view->scene().item(*selected); item && item->showsResizeHandle())
            result.append({false, *selected});
    }
    // The widget rectangle is mapped back to scene coordinates through the inverse view transform,
    // so it can be compared with fold mark rectangles.
    const QRectF shown = view->viewMatrix().toTransform().inverted().mapRect(QRectF(view->rect()));
    int marks = 0;
    for (const CanvasNodeItem* item : view->scene().items()) {
        if (item->showsFoldMark() && item->foldMarkRect().intersects(shown)) {
            result.append({true, item->id()});
            // With 250 fold marks in view, only the first 200 in scene order are listed.
            if (++marks >= kMaxListedMarks)
                break;
        }
    }
    return result;
}

// m_tree starts at the all-ones generation, so the first call builds the tree unless the canvas
// reports that same value.
const CanvasAccessible::Tree& CanvasAccessible::tree() const {
    const MindMapCanvas* view = canvas();
    if (m_tree.generation == view->inputsGeneration())
        return m_tree;
    // Built again only when the canvas got new inputs since the last question.
    Tree fresh;
    fresh.generation = view->inputsGeneration();
    const QList<ZarnNode>& nodes = view->inputs().visibleNodes;
    QSet<QString> shown;
    shown.reserve(nodes.size());
    for (const ZarnNode& node : nodes)
        shown.insert(node.id());
    const QString& rootId = view->inputs().map.rootNodeId();
    QSet<QString> placed;
    // A node is linked under its parent only when that parent is shown, is not the node itself,
    // and the node is not the root. A node whose parent is hidden, for example, stays unlinked and
    // becomes a top.
    for (const ZarnNode& node : nodes) {
        const std::optional<QString>& parent = node.parentId();
        // A damaged file may loop through the root: the root always heads the map.
        if (parent && shown.contains(*parent) && *parent != node.id() && node.id() != rootId) {
            fresh.children[*parent].append(node.id());
            fresh.parents.insert(node.id(), *parent);
        }
    }
    // Tops: the root first, then the free-standing trees, in the map's order. A node on a parent
    // loop without the root is lifted to the top so that every shown node can be reached.
    if (shown.contains(rootId))
        fresh.tops.append(rootId);
    // Every shown node left without a kept parent becomes a top, in the order of visibleNodes.
    for (const ZarnNode& node : nodes) {
        if (node.id() != rootId && !fresh.parents.contains(node.id()))
            fresh.tops.append(node.id());
    }
    // Breadth-first walk from the tops that marks every node reachable from them. The placed check
    // stops it from queuing a node twice.
    QList<QString> queue = fresh.tops;
    for (qsizetype i = 0; i < queue.size(); ++i) {
        placed.insert(queue[i]);
        for (const QString& child : fresh.children.value(queue[i]))
            if (!placed.contains(child))
                queue.append(child);
    }
    // Nodes on a parent loop without the root keep their parents, so they are not tops and the
    // walk never reaches them. With A under B and B under A, A comes first in order: its link to B
    // is cut, A becomes a top, and the walk from A places both A and B, so B is skipped.
    if (placed.size() < shown.size()) {
        for (const ZarnNode& node : nodes) {
            if (placed.contains(node.id()))
                continue;
            // Cut the loop above this node.
            const QString parent = fresh.parents.take(node.id());
            fresh.children[parent].removeAll(node.id());
            fresh.tops.append(node.id());
            QList<QString> branch{node.id()};
            for (qsizetype i = 0; i < branch.size(); ++i) {
                placed.insert(branch[i]);
                for (const QString& child : fresh.children.value(branch[i]))
                    if (!placed.contains(child))
                        branch.append(child);
            }
        }
    }
    m_tree = std::move(fresh);
    return m_tree;
}

bool CanvasAccessible::isShownNode(const QString& nodeId) const {
    return canvas()->scene().item(nodeId) != nullptr;
}

// The empty static list lets a node without children return a reference as well. The reference
// points into m_tree and holds only until the next rebuild.
const QStringList& CanvasAccessible::childNodesOf(const QString& nodeId) const {
    static const QStringList none;
    const Tree& shown = tree();
    const auto found = shown.children.constFind(nodeId);
    return found == shown.children.cend() ? none : *found;
}

// Empty for top nodes and for ids not in the tree.
QString CanvasAccessible::parentNodeOf(const QString& nodeId) const {
    return tree().parents.value(nodeId);
}

// Creates and registers an interface only when the key is missing. The accessibility cache then
// owns it; the destructor asks for its deletion by id.
QAccessibleInterface* CanvasAccessible::cached(const QString& key,
                                               const std::function<QAccessibleInterface*()>& make) const {
    if (const auto found = m_children.constFind(key); found != m_children.cend())
        return QAccessible::accessibleInterface(*found);
    QAccessibleInterface* created = make();
    m_children.insert(key, QAccessible::registerAccessibleInterface(created));
    return created;
}

// No interface is made for an id without a scene item. One made earlier stays cached under its id,
// and reports invalid once the node leaves.
QAccessibleInterface* CanvasAccessible::nodeInterface(const QString& nodeId) const {
    if (!isShownNode(nodeId))
        return nullptr;
    return cached(QStringLiteral("node:") + nodeId,
                  [this, &nodeId] { return new CanvasNodeAccessible(canvas(), nodeId); });
}

int CanvasAccessible::childCount() const {
    return int(handles().size() + tree().tops.size());
}

// With 2 handles and 3 tops, indices 0 and 1 are handles, index 3 is tops[1], and index 5 gives
// null.
QAccessibleInterface* CanvasAccessible::child(int index) const {
    const QList<Handle> list = handles();
    if (index < 0)
        return nullptr;
    if (index >= list.size()) {
        const QStringList& tops = tree().tops;
        const qsizetype top = index - list.size();
        return top < tops.size() ? nodeInterface(tops[top]) : nullptr;
    }
    const Handle& handle = list[index];
    return cached(keyOf(handle.foldMark, handle.nodeId), [this, &handle] {
        return new CanvasHandleAccessible(canvas(), handle.foldMark, handle.nodeId);
    });
}

// Looks only at existing cache entries and never creates interfaces. A node below the top level
// gives -1.
int CanvasAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const QList<Handle> list = handles();
    for (int i = 0; i < list.size(); ++i) {
        const auto found = m_children.constFind(keyOf(list[i].foldMark, list[i].nodeId));
        if (found != m_children.cend() && QAccessible::accessibleInterface(*found) == child)
            return i;
    }
    const QStringList& tops = tree().tops;
    for (int i = 0; i < tops.size(); ++i) {
        const auto found = m_children.constFind(QStringLiteral("node:") + tops[i]);
        if (found != m_children.cend() && QAccessible::accessibleInterface(*found) == child)
            return int(list.size()) + i;
    }
    return -1;
}

// Handles are tested before nodes. A node found under the point is returned at whatever depth it
// sits.
QAccessibleInterface* CanvasAccessible::childAt(int x, int y) const {
    const QList<Handle> list = handles();
    for (int i = 0; i < list.size(); ++i) {
        QAccessibleInterface* handle = child(i);
        if (handle && handle->rect().contains(x, y))
            return handle;
    }
    // The node drawn on top under the point.
    const MindMapCanvas* view = canvas();
    // nodeRectInViewport is in canvas coordinates, so the global point is brought into them first.
    const QPointF local = view->mapFromGlobal(QPoint(x, y));
    const QList<CanvasNodeItem*>& items = view->scene().items();
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        if (view->nodeRectInViewport(items[i]->id()).contains(local))
            return nodeInterface(items[i]->id());
    }
    return nullptr;
}

// The selected node's interface, at any depth of the tree, or null with no selection.
QAccessibleInterface* CanvasAccessible::focusChild() const {
    const std::optional<QString>& selected = canvas()->inputs().selectedNodeId;
    return selected ? nodeInterface(*selected) : nullptr;
}

// Returns early when no assistive technology is listening, and when the canvas interface is not a
// CanvasAccessible.
void CanvasAccessible::selectionChanged(MindMapCanvas* canvas) {
    if (!QAccessible::isActive())
        return;
    auto* map = dynamic_cast<CanvasAccessible*>(QAccessible::queryAccessibleInterface(canvas));
    if (!map)
        return;
    const QString selected = canvas->inputs().selectedNodeId.value_or(QString());
    // m_announced keeps a selection from being reported twice. Clearing the selection records the
    // empty id but sends no event.
    if (selected == map->m_announced)
        return;
    map->m_announced = selected;
    QAccessibleInterface* node = selected.isEmpty() ? nullptr : map->nodeInterface(selected);
    if (!node)
        return;
    QAccessibleEvent selection(node, QAccessible::Selection);
    QAccessible::updateAccessibility(&selection);
    // The keyboard's place is the editor around the canvas: the selected node is what it acts on.
    const QWidget* focus = QApplication::focusWidget();
    // The focus event goes out only while keyboard focus is on the canvas or on a widget that
    // contains it.
    if (focus && (focus == canvas || focus->isAncestorOf(canvas))) {
        QAccessibleEvent focused(node, QAccessible::Focus);
        QAccessible::updateAccessibility(&focused);
    }
}
