/*
 * Installs an accessibility factory that gives each OutlineView an OutlineAccessible, whose
 * children are made lazily per node: a tree item keyed by the node id and two buttons keyed by
 * that id with "|edit" or "|add". Each part is registered with QAccessible once and its id is kept
 * in m_children, so a node yields the same interface on every query, and the owner deletes them
 * all when it goes. Parts store a node id, not a row, and look the row up on each query, so they
 * follow a node as rows move and turn invalid once it leaves the model. Presses emit the view's
 * own click signals.
 */
#include "widgets/outline/outline_accessible.h"

#include "widgets/outline/outline_delegate.h"
#include "widgets/outline/outline_model.h"
#include "widgets/outline/outline_panel.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWindow>

namespace {

// Gives -1 when the view is gone or its model is not an OutlineModel, which every part treats as
// invalid.
int rowOfNode(const OutlineView* view, const QString& nodeId) {
    const auto* model = qobject_cast<const OutlineModel*>(view ? view->model() : nullptr);
    return model ? model->rowOf(nodeId) : -1;
}

// Relies on the interface for an OutlineView being the OutlineAccessible that outlineFactory
// makes.
OutlineAccessible* ownerOf(OutlineView* view) {
    return view ? static_cast<OutlineAccessible*>(QAccessible::queryAccessibleInterface(view)) : nullptr;
}

// What rows and buttons share: the view, the row's node, a place on screen.
class OutlinePartAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    OutlinePartAccessible(OutlineView* view, QString nodeId) : m_view(view), m_nodeId(std::move(nodeId)) {}

    // A part stays valid only while its node has a row in the model.
    bool isValid() const override { return row() >= 0; }
    // Parts are plain interfaces with no QObject behind them.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return m_view && m_view->window() ? m_view->window()->windowHandle() : nullptr;
    }
    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation) const override {
        return {};
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

protected:
    int row() const { return rowOfNode(m_view, m_nodeId); }
    // A node without a row gives an invalid index and so an empty rect, which global() turns into
    // an empty screen rect.
    QRect rowRect() const { return m_view ? m_view->visualRect(m_view->model()->index(row(), 0)) : QRect(); }
    // Maps a rect from viewport coordinates to the screen, where assistive tools expect it.
    QRect global(const QRect& local) const {
        return local.isEmpty() ? QRect()
                               : QRect(m_view->viewport()->mapToGlobal(local.topLeft()), local.size());
    }

    QPointer<OutlineView> m_view;
    QString m_nodeId;
};

class OutlineButtonAccessible : public OutlinePartAccessible {
public:
    OutlineButtonAccessible(OutlineView* view, QString nodeId, bool edit)
        : OutlinePartAccessible(view, std::move(nodeId)), m_edit(edit) {}

    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        if (!m_view || (t != QAccessible::Name && t != QAccessible::Description))
            return {};
        // Name and description give the same text.
        return m_edit ? m_view->editButtonName() : m_view->addButtonName();
    }
    QRect rect() const override {
        const QRect row = rowRect();
        // Uses the delegate's own button geometry, so the reported place matches what is painted.
        return global(m_edit ? OutlineDelegate::editRect(row) : OutlineDelegate::addRect(row));
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override {
        QAccessible::State s;
        // A button whose node has left the model reports itself invisible.
        s.invisible = !isValid();
        return s;
    }
    void doAction(const QString& name) override {
        // Emits the same view signal that a click on the painted button would.
        if (name != pressAction() || !isValid())
            return;
        if (m_edit)
            Q_EMIT m_view->editClicked(m_nodeId);
        else
            Q_EMIT m_view->addChildClicked(m_nodeId);
    }

private:
    bool m_edit;
};

class OutlineRowAccessible : public OutlinePartAccessible {
public:
    using OutlinePartAccessible::OutlinePartAccessible;

    QAccessibleInterface* parent() const override { return ownerOf(m_view); }
    QAccessibleInterface* child(int index) const override {
        // Child 0 is the edit button and child 1 the add button, both fetched through the owner's
        // cache so each keeps one registered interface.
        OutlineAccessible* owner = ownerOf(m_view);
        if (!owner || index < 0 || index > 1)
            return nullptr;
        const bool edit = index == 0;
        return owner->cached(m_nodeId + (edit ? QStringLiteral("|edit") : QStringLiteral("|add")),
                             edit ? &makeEdit : &makeAdd);
    }
    // A row whose node is gone reports no buttons.
    int childCount() const override { return isValid() ? 2 : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // Comparing pointers works because cached returns the same interface for a key each time.
        for (int i = 0; i < 2; ++i)
            if (this->child(i) == child)
                return i;
        return -1;
    }
    // x and y are screen coordinates, matching the buttons' rect().
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0; i < 2; ++i)
            if (QAccessibleInterface* button = child(i); button && button->rect().contains(x, y))
                return button;
        return nullptr;
    }
    QString text(QAccessible::Text t) const override {
        if (!m_view || t != QAccessible::Name || row() < 0)
            return {};
        const QModelIndex index = m_view->model()->index(row(), 0);
        // Empty nodes are read as the view's empty-row name; other text has its line breaks and
        // runs of spaces collapsed to single spaces.
        if (index.data(OutlineModel::IsEmptyTextRole).toBool())
            return m_view->emptyRowName();
        return index.data(Qt::DisplayRole).toString().simplified();
    }
    QRect rect() const override { return global(rowRect()); }
    QAccessible::Role role() const override { return QAccessible::TreeItem; }
    QAccessible::State state() const override {
        QAccessible::State s;
        // A gone node reports only invalid.
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const QModelIndex index = m_view->model()->index(row(), 0);
        s.selectable = true;
        s.selected = index.data(OutlineModel::SelectedRole).toBool();
        s.focusable = true;
        s.focused = m_view->hasFocus() && m_view->currentIndex() == index;
        // Rows scrolled out of the viewport are reported offscreen.
        s.offscreen = !m_view->viewport()->rect().intersects(rowRect());
        return s;
    }
    void doAction(const QString& name) override {
        if (name == pressAction() && isValid())
            Q_EMIT m_view->rowClicked(m_nodeId);
    }

    // The key is "id|edit" or "id|add"; the node id is the part before the first '|'.
    static QAccessibleInterface* makeEdit(OutlineView* view, const QString& key) {
        return new OutlineButtonAccessible(view, key.section(u'|', 0, 0), true);
    }
    static QAccessibleInterface* makeAdd(OutlineView* view, const QString& key) {
        return new OutlineButtonAccessible(view, key.section(u'|', 0, 0), false);
    }
};

QAccessibleInterface* makeRow(OutlineView* view, const QString& nodeId) {
    return new OutlineRowAccessible(view, nodeId);
}

QAccessibleInterface* OutlineButtonAccessible::parent() const {
    OutlineAccessible* owner = ownerOf(m_view);
    // The parent row comes through the same cache, so it is the very interface the owner hands out
    // as its child.
    return owner ? owner->cached(m_nodeId, &makeRow) : nullptr;
}

QAccessibleInterface* outlineFactory(const QString& className, QObject* object) {
    // Only OutlineView widgets get this interface; for anything else it returns nullptr and other
    // factories or the default apply.
    if (className == QLatin1String("OutlineView"))
        if (auto* view = qobject_cast<OutlineView*>(object))
            return new OutlineAccessible(view);
    return nullptr;
}

} // namespace

OutlineAccessible::OutlineAccessible(OutlineView* view) : QAccessibleWidget(view, QAccessible::Tree) {}

OutlineAccessible::~OutlineAccessible() {
    // Once the application object is gone, the registered interfaces are not deleted here.
    if (!QCoreApplication::instance())
        return;
    for (QAccessible::Id id : std::as_const(m_children))
        QAccessible::deleteAccessibleInterface(id);
}

void OutlineAccessible::install() {
    // The static initializer runs once, so repeated install calls add the factory only once.
    static const bool installed = [] {
        QAccessible::installFactory(outlineFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

OutlineView* OutlineAccessible::view() const {
    return static_cast<OutlineView*>(widget());
}

QAccessibleInterface* OutlineAccessible::cached(const QString& key,
                                                QAccessibleInterface* (*make)(OutlineView*,
                                                                              const QString&)) const {
    // An id already cached is turned back into its interface; otherwise make builds one,
    // QAccessible takes ownership on registration, and the id is stored under the key.
    if (const auto found = m_children.constFind(key); found != m_children.cend())
        return QAccessible::accessibleInterface(*found);
    QAccessibleInterface* created = make(view(), key);
    m_children.insert(key, QAccessible::registerAccessibleInterface(created));
    return created;
}

int OutlineAccessible::childCount() const {
    // The model is read as a flat list of rows at the root.
    return view()->model() ? view()->model()->rowCount() : 0;
}

QAccessibleInterface* OutlineAccessible::child(int index) const {
    if (index < 0 || index >= childCount())
        return nullptr;
    // A child is found by its node id, so a row that moves keeps its interface.
    const QString nodeId = view()->model()->index(index, 0).data(OutlineModel::NodeIdRole).toString();
    return cached(nodeId, &makeRow);
}

int OutlineAccessible::indexOfChild(const QAccessibleInterface* child) const {
    // Button keys contain '|' and are skipped; a row found by pointer answers with its node's
    // current row.
    for (auto it = m_children.cbegin(); it != m_children.cend(); ++it) {
        if (QAccessible::accessibleInterface(*it) == child && !it.key().contains(u'|'))
            return rowOfNode(view(), it.key());
    }
    return -1;
}

QAccessibleInterface* OutlineAccessible::childAt(int x, int y) const {
    // Converts screen coordinates to the viewport before asking the view, and answers with whole
    // rows; a row's own childAt finds its buttons.
    const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? child(index.row()) : nullptr;
}
