#include "widgets/canvas/canvas_accessible.h"

#include "l10n/app_localizations.h"
#include "widgets/canvas/mind_map_canvas.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWindow>

namespace {

// More fold marks than this in view are not listed one by one.
constexpr int kMaxListedMarks = 200;

QString keyOf(bool foldMark, const QString& nodeId) {
    return (foldMark ? QStringLiteral("fold:") : QStringLiteral("resize:")) + nodeId;
}

class CanvasHandleAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    CanvasHandleAccessible(MindMapCanvas* canvas, bool foldMark, QString nodeId)
        : m_canvas(canvas), m_foldMark(foldMark), m_nodeId(std::move(nodeId)) {}

    bool isValid() const override { return item() != nullptr; }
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
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_canvas); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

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
        const QRectF scene = m_foldMark ? handle->foldMarkRect() : handle->resizeHandleRect();
        const QRect local = m_canvas->viewMatrix().toTransform().mapRect(scene).toAlignedRect();
        return QRect(m_canvas->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override {
        QAccessible::State s;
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
    void doAction(const QString& name) override {
        if (m_foldMark && name == pressAction() && isValid() && m_canvas->callbacks().toggleCollapsed)
            m_canvas->callbacks().toggleCollapsed(m_nodeId);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    const CanvasNodeItem* item() const {
        if (!m_canvas)
            return nullptr;
        const CanvasNodeItem* found = m_canvas->scene().item(m_nodeId);
        if (!found)
            return nullptr;
        return (m_foldMark ? found->showsFoldMark() : found->showsResizeHandle()) ? found : nullptr;
    }

    QPointer<MindMapCanvas> m_canvas;
    bool m_foldMark;
    QString m_nodeId;
};

QAccessibleInterface* canvasFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("MindMapCanvas"))
        if (auto* canvas = qobject_cast<MindMapCanvas*>(object))
            return new CanvasAccessible(canvas);
    return nullptr;
}

} // namespace

CanvasAccessible::CanvasAccessible(MindMapCanvas* canvas) : QAccessibleWidget(canvas, QAccessible::Client) {}

CanvasAccessible::~CanvasAccessible() {
    // After the application object is gone the cache is being torn down and frees them itself.
    if (!QCoreApplication::instance())
        return;
    for (QAccessible::Id id : std::as_const(m_children))
        QAccessible::deleteAccessibleInterface(id);
}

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

QList<CanvasAccessible::Handle> CanvasAccessible::handles() const {
    QList<Handle> result;
    const MindMapCanvas* view = canvas();
    const std::optional<QString>& selected = view->inputs().selectedNodeId;
    if (selected) {
        if (const CanvasNodeItem* item = view->scene().item(*selected); item && item->showsResizeHandle())
            result.append({false, *selected});
    }
    const QRectF shown = view->viewMatrix().toTransform().inverted().mapRect(QRectF(view->rect()));
    int marks = 0;
    for (const CanvasNodeItem* item : view->scene().items()) {
        if (item->showsFoldMark() && item->foldMarkRect().intersects(shown)) {
            result.append({true, item->id()});
            if (++marks >= kMaxListedMarks)
                break;
        }
    }
    return result;
}

int CanvasAccessible::childCount() const {
    return int(handles().size());
}

QAccessibleInterface* CanvasAccessible::child(int index) const {
    const QList<Handle> list = handles();
    if (index < 0 || index >= list.size())
        return nullptr;
    const Handle& handle = list[index];
    const QString key = keyOf(handle.foldMark, handle.nodeId);
    if (const auto found = m_children.constFind(key); found != m_children.cend())
        return QAccessible::accessibleInterface(*found);
    auto* created = new CanvasHandleAccessible(canvas(), handle.foldMark, handle.nodeId);
    m_children.insert(key, QAccessible::registerAccessibleInterface(created));
    return created;
}

int CanvasAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const QList<Handle> list = handles();
    for (int i = 0; i < list.size(); ++i) {
        const auto found = m_children.constFind(keyOf(list[i].foldMark, list[i].nodeId));
        if (found != m_children.cend() && QAccessible::accessibleInterface(*found) == child)
            return i;
    }
    return -1;
}

QAccessibleInterface* CanvasAccessible::childAt(int x, int y) const {
    for (int i = 0; i < childCount(); ++i) {
        QAccessibleInterface* handle = child(i);
        if (handle && handle->rect().contains(x, y))
            return handle;
    }
    return nullptr;
}
