#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

class MindMapCanvas;

// The map canvas for assistive technology: its handles as buttons with names (the fold marks of the
// nodes in view, pressing one unfolds its branch, and the selected node's resize handle), then the
// shown nodes as a tree: the top-level nodes (root first, then the free-standing trees) are children
// of the canvas, and each node's shown children are its own children, so a screen reader walks the
// map as it walks the outline. A node is named by its text and says whether it is selected and
// whether its branch is folded. Handles and nodes are painted, not widgets, so they are described here.
class CanvasAccessible : public QAccessibleWidget {
public:
    explicit CanvasAccessible(MindMapCanvas* canvas);
    ~CanvasAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    // The interface of a shown node (null for one not shown).
    QAccessibleInterface* nodeInterface(const QString& nodeId) const;
    // The shown tree: a node's shown children, the visible parent of a node (empty for a top one).
    const QStringList& childNodesOf(const QString& nodeId) const;
    QString parentNodeOf(const QString& nodeId) const;
    bool isShownNode(const QString& nodeId) const;

    // Installs the factory that gives every MindMapCanvas this interface (once per process).
    static void install();
    // Tells assistive technology which node is selected now (nothing when none listens).
    static void selectionChanged(MindMapCanvas* canvas);

private:
    struct Handle {
        bool foldMark = true; // else the resize handle
        QString nodeId;
    };
    struct Tree {
        quint64 generation = ~quint64(0);
        QStringList tops;
        QHash<QString, QStringList> children;
        QHash<QString, QString> parents;
    };
    QList<Handle> handles() const;
    MindMapCanvas* canvas() const;
    const Tree& tree() const;
    QAccessibleInterface* cached(const QString& key,
                                 const std::function<QAccessibleInterface*()>& make) const;

    // One registered interface per handle or node, reused while it lasts.
    mutable QHash<QString, QAccessible::Id> m_children;
    mutable Tree m_tree;
    QString m_announced;
};
