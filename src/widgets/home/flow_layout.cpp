/*
 * Places items left to right and starts a new row when the next item would pass the right edge, so
 * the height of the layout depends on its width. One routine, arrange, both measures and places
 * the items: setGeometry runs it to give each item its rectangle, and heightForWidth runs it on a
 * zero-height rectangle only to read back the height. minimumSize is the largest single item and
 * sizeHint is one unbroken row. The layout owns its QLayoutItem wrappers; clear also schedules
 * their widgets for deletion.
 */
#include "widgets/home/flow_layout.h"

#include <QWidget>

FlowLayout::FlowLayout(int horizontalSpacing, int verticalSpacing, QWidget* parent)
    : QLayout(parent), m_horizontalSpacing(horizontalSpacing), m_verticalSpacing(verticalSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    // Deletes only the wrappers; deleting a QLayoutItem does not delete its widget, which stays
    // with its parent widget.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
}

QLayoutItem* FlowLayout::takeAt(int index) {
    // An index out of range gives nullptr, which is what ends the while loops in the destructor
    // and in clear.
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const {
    // One row as wide as all the items, or the widest item if wider.
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : m_items) {
        const QSize hint = item->sizeHint();
        // Spacing goes before every item but the first; items 50 and 30 wide with spacing 8 give
        // 50, then 50 + 30 + 8 = 88.
        width += hint.width() + (width > 0 ? m_horizontalSpacing : 0);
        height = qMax(height, hint.height());
    }
    const QMargins margins = contentsMargins();
    return QSize(width + margins.left() + margins.right(), height + margins.top() + margins.bottom())
        .expandedTo(minimumSize());
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

void FlowLayout::clear() {
    while (QLayoutItem* item = takeAt(0)) {
        // deleteLater defers the widget's deletion to the event loop, so a widget still on the
        // call stack stays valid until control returns.
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    invalidate();
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        // Items are clipped to the row width but never below their own minimum width, so an item
        // wider than the area overflows the row.
        QSize size = item->sizeHint().boundedTo(
            QSize(qMax(area.width(), item->minimumSize().width()), QWIDGETSIZE_MAX));
        if (item->hasHeightForWidth())
            size.setHeight(item->heightForWidth(size.width()));
        // A row wraps only when it already holds an item, so an item too wide for the area still
        // gets a row to itself; with the area at x 0 and 100 wide, x at 60 and an item 50 wide,
        // 110 > 100 wraps.
        if (x > area.x() && x + size.width() > area.right() + 1) {
            x = area.x();
            y += rowHeight + m_verticalSpacing;
            rowHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + m_horizontalSpacing;
        rowHeight = qMax(rowHeight, size.height());
    }
    const QMargins margins = contentsMargins();
    // Height from the top of rect, including the top margin already in y and the bottom margin;
    // two rows 20 high with spacing 8 and no margins give 28 + 20 = 48.
    return y + rowHeight - rect.y() + margins.bottom();
}
