#pragma once

#include <QAccessibleWidget>
#include <QHash>

class OutlineView;

// The outline for assistive technology: one tree item per row, named by its node's text and
// selected with the map's selection, each holding its two painted buttons ("Edit node", "Add
// child") as named buttons that can be pressed.
class OutlineAccessible : public QAccessibleWidget {
public:
    explicit OutlineAccessible(OutlineView* view);
    ~OutlineAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    // An interface registered once per key (a row's node id, or a button of it).
    QAccessibleInterface* cached(const QString& key,
                                 QAccessibleInterface* (*make)(OutlineView*, const QString&)) const;

    static void install();

private:
    OutlineView* view() const;
    mutable QHash<QString, QAccessible::Id> m_children;
};
