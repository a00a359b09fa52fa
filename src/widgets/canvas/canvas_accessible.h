#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QString>

class MindMapCanvas;

// The map canvas for assistive technology: the canvas itself plus its handles as buttons with
// names: the fold marks of the nodes in view (pressing one unfolds its branch) and the selected
// node's resize handle. The handles are painted, not widgets, so they are described here.
class CanvasAccessible : public QAccessibleWidget {
public:
    explicit CanvasAccessible(MindMapCanvas* canvas);
    ~CanvasAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    // Installs the factory that gives every MindMapCanvas this interface (once per process).
    static void install();

private:
    struct Handle {
        bool foldMark = true; // else the resize handle
        QString nodeId;
    };
    QList<Handle> handles() const;
    MindMapCanvas* canvas() const;

    // One registered interface per handle, reused while the handle lasts.
    mutable QHash<QString, QAccessible::Id> m_children;
};
