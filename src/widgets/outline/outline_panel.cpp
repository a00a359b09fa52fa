/*
 * Builds the outline side panel: a bold title, a one-pixel divider, and a list view whose rows are
 * painted by an OutlineDelegate over an OutlineModel. The view never selects or edits rows itself.
 * On mouse release it maps the position through the delegate's partAt() to rowClicked, editClicked
 * or addChildClicked, and the panel re-emits these as nodeSelected, editRequested and
 * addChildRequested. Selection comes back the other way through setMap(), which feeds the model
 * and scrolls to a newly selected row. setLook() supplies every text and colour the panel shows.
 */
#include "widgets/outline/outline_panel.h"

#include "l10n/app_localizations.h"
#include "widgets/outline/outline_accessible.h"
#include "widgets/outline/outline_delegate.h"
#include "widgets/outline/outline_model.h"
#include "widgets/theme/color_scheme.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

OutlineView::OutlineView(QWidget* parent) : QListView(parent) {
    // Uniform heights let the view size all rows from one, which keeps long outlines cheap to lay
    // out.
    setUniformItemSizes(true);
    // The highlighted row comes from the model's SelectedRole, not from the view's own selection.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // Tracking makes mouseMoveEvent arrive without a held button, so rows repaint as the pointer
    // moves over them.
    setMouseTracking(true);
    OutlineAccessible::install(); // the painted row buttons are described to assistive technology
}

void OutlineView::setSpokenNames(const QString& editButton, const QString& addButton,
                                 const QString& emptyRow) {
    m_editName = editButton;
    m_addName = addButton;
    m_emptyName = emptyRow;
}

namespace {
// Returns the node id under pos and fills rect with that row's rectangle. Over empty space it
// returns an empty string and leaves rect untouched.
QString idAt(const QListView* view, const QPoint& pos, QRect* rect) {
    const QModelIndex index = view->indexAt(pos);
    if (!index.isValid())
        return {};
    *rect = view->visualRect(index);
    return index.data(OutlineModel::NodeIdRole).toString();
}
} // namespace

void OutlineView::mousePressEvent(QMouseEvent* event) {
    // The rows are not selected by the view: the controller holds the selection.
    event->accept();
}

void OutlineView::mouseMoveEvent(QMouseEvent* event) {
    // Repaints the whole viewport on each move, so the rows are redrawn for the new pointer
    // position.
    viewport()->update();
    QListView::mouseMoveEvent(event);
}

void OutlineView::mouseReleaseEvent(QMouseEvent* event) {
    // Only left clicks act; other buttons end here without reaching the base class.
    if (event->button() != Qt::LeftButton)
        return;
    QRect rect;
    const QString id = idAt(this, event->position().toPoint(), &rect);
    if (id.isEmpty())
        return;
    // The static_cast relies on the panel having installed an OutlineDelegate as this view's
    // delegate.
    auto* delegate = static_cast<OutlineDelegate*>(itemDelegate());
    switch (delegate->partAt(rect, event->position().toPoint())) {
    case OutlineDelegate::Part::edit:
        Q_EMIT editClicked(id);
        break;
    case OutlineDelegate::Part::addChild:
        Q_EMIT addChildClicked(id);
        break;
    case OutlineDelegate::Part::row:
        Q_EMIT rowClicked(id);
        break;
    }
}

// A double click on the row body, not on its buttons, opens the editor. The release before it has
// already emitted rowClicked, so the node is selected first.
void OutlineView::mouseDoubleClickEvent(QMouseEvent* event) {
    QRect rect;
    const QString id = idAt(this, event->position().toPoint(), &rect);
    auto* delegate = static_cast<OutlineDelegate*>(itemDelegate());
    if (!id.isEmpty() && delegate->partAt(rect, event->position().toPoint()) == OutlineDelegate::Part::row)
        Q_EMIT editClicked(id);
}

void OutlineView::keyPressEvent(QKeyEvent* event) {
    // Enter, Delete and the editor's chords belong to the editor, not to the list.
    switch (event->key()) {
    // Only the moving and scrolling keys reach QListView. Ignoring the rest lets them propagate to
    // parent widgets.
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        QListView::keyPressEvent(event);
        return;
    default:
        event->ignore();
    }
}

OutlinePanel::OutlinePanel(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    m_title = new QLabel(this);
    QFont font = m_title->font();
    // A pixel size keeps the title the same size whatever the platform's default point size is.
    font.setPixelSize(17);
    font.setWeight(QFont::ExtraBold);
    m_title->setFont(font);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    m_model = new OutlineModel(this);
    m_delegate = new OutlineDelegate(this);
    m_view = new OutlineView(this);
    m_view->setModel(m_model);
    m_view->setItemDelegate(m_delegate);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* heading = new QVBoxLayout;
    heading->setContentsMargins(18, 18, 12, 10);
    heading->addWidget(m_title);
    layout->addLayout(heading);
    layout->addWidget(divider);
    // Stretch 1 gives the list all the leftover height under the heading and divider.
    layout->addWidget(m_view, 1);

    connect(m_view, &OutlineView::rowClicked, this, &OutlinePanel::nodeSelected);
    connect(m_view, &OutlineView::addChildClicked, this, &OutlinePanel::addChildRequested);
    // Selects the node first, then asks for editing, so listeners see the selection before the
    // editor opens.
    connect(m_view, &OutlineView::editClicked, this, [this](const QString& id) {
        Q_EMIT nodeSelected(id);
        Q_EMIT editRequested(id);
    });
}

void OutlinePanel::setMap(const ZarnMap& map, const std::optional<QString>& selectedNodeId,
                          const ControllerChange* change) {
    // Compared before storing, so a map refresh that keeps the same selection does not scroll the
    // list away from where the user left it.
    const bool selectionMoved = selectedNodeId != m_selectedNodeId;
    m_selectedNodeId = selectedNodeId;
    m_model->update(map, selectedNodeId, change);
    if (selectionMoved && selectedNodeId) {
        const int row = m_model->rowOf(*selectedNodeId);
        // The node may have no row, for example when it is reachable only through a parent loop;
        // rowOf() then gives -1 and no scroll happens.
        if (row >= 0)
            m_view->scrollTo(m_model->index(row), QAbstractItemView::EnsureVisible);
    }
}

void OutlinePanel::setLook(const AppLocalizations& l10n, const ColorScheme& scheme) {
    m_title->setText(l10n.editorOutlineTitle());
    // The list's accessible name reuses the title text.
    m_view->setAccessibleName(l10n.editorOutlineTitle());
    m_delegate->setLook(scheme, l10n.editorEmptyNode(), l10n.editNode(), l10n.addChild());
    m_view->setSpokenNames(l10n.editNode(), l10n.addChild(), l10n.editorEmptyNode());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, scheme.surfaceContainerLow);
    palette.setColor(QPalette::Base, scheme.surfaceContainerLow);
    palette.setColor(QPalette::WindowText, scheme.onSurface);
    palette.setColor(QPalette::Text, scheme.onSurface);
    setPalette(palette);
    // The panel's auto-filled background uses Window and the view's viewport uses Base. Both get
    // the same colour, so the panel reads as one surface.
    m_view->setPalette(palette);
    // Forces the delegate to repaint with its new colours and texts.
    m_view->viewport()->update();
}
