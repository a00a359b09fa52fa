/*
 * Turns clicks and keys on the map list into open and actions requests. Hit tests use the tile
 * delegate's static geometry, so they match what it paints. An actions request carries the global
 * position of the bottom-left corner of the tile's actions button, whether it came from the mouse
 * or the keyboard.
 */
#include "widgets/home/map_list_view.h"

#include "widgets/home/map_list_model.h"
#include "widgets/home/map_tile_delegate.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

MapListView::MapListView(QWidget* parent) : QListView(parent), m_delegate(new MapTileDelegate(this)) {
    setItemDelegate(m_delegate);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    // Selection is off; the current index still follows the keyboard, and Enter and the menu key
    // act on it.
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    // Tiles differ in height with wrapped titles and rows of tag pills, so the delegate sizes each
    // row.
    setUniformItemSizes(false);
    setFrameShape(QFrame::NoFrame);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalScrollBar()->setSingleStep(24);
}

QRect MapListView::menuButtonRect(int row) const {
    return MapTileDelegate::menuButtonRect(visualRect(model()->index(row, 0)));
}

QString MapListView::idAt(const QModelIndex& index) const {
    return index.isValid() ? index.data(MapListModel::MapIdRole).toString() : QString();
}

void MapListView::mouseReleaseEvent(QMouseEvent* event) {
    // The base handler runs first, so the view's own release handling still happens before a
    // request is emitted.
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid())
        return;
    const QRect item = visualRect(index);
    // The gap below each card belongs to the item rect, but a release there does nothing.
    if (!MapTileDelegate::cardRect(item).contains(event->position().toPoint()))
        return;
    const QRect menu = MapTileDelegate::menuButtonRect(item);
    if (menu.contains(event->position().toPoint()))
        Q_EMIT actionsRequested(idAt(index), viewport()->mapToGlobal(menu.bottomLeft()));
    else
        Q_EMIT openRequested(idAt(index));
}

void MapListView::keyPressEvent(QKeyEvent* event) {
    const QModelIndex current = currentIndex();
    // Enter on the keypad carries KeypadModifier, so it counts as plain too.
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    if (current.isValid() && plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        Q_EMIT openRequested(idAt(current));
        return;
    }
    if (current.isValid() && (event->key() == Qt::Key_Menu ||
                              (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier))) {
        Q_EMIT actionsRequested(
            idAt(current),
            viewport()->mapToGlobal(MapTileDelegate::menuButtonRect(visualRect(current)).bottomLeft()));
        return;
    }
    // Every other key, including the arrows, keeps the list view's navigation.
    QListView::keyPressEvent(event);
}

void MapListView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    // Titles wrap to the new width.
    scheduleDelayedItemsLayout();
}
