/*
 * Turns a mind-map canvas's taps, content changes and view changes into menus, dialogs and
 * overlays, and reports what the user picks through the canvas's signals. The constructor builds
 * one CanvasCommands set, the touch action bar and the link-mode hint, then connects to the
 * canvas. Menus and the touch bar share that command set; it is aimed at a point, node or arrow
 * before each menu opens. Every editing entry checks isEditable and the canvas's `hosts` answer
 * for its signal, then looks the id up again in the canvas's current map, so an id that no longer
 * exists does nothing. Content changes rebuild the reference-arrow label handles; view changes and
 * resizes only move them.
 */
#include "widgets/canvas_menus/canvas_menu_actions.h"

#include "l10n/app_localizations.h"
#include "services/file_dialogs.h"
#include "utils/time_budget.h"
#include "widgets/canvas/mind_map_canvas.h"
#include "widgets/canvas_menus/canvas_commands.h"
#include "widgets/canvas_menus/canvas_menus.h"
#include "widgets/canvas_menus/edge_label_handle.h"
#include "widgets/canvas_menus/link_mode_hint.h"
#include "widgets/canvas_menus/node_color_sheet.h"
#include "widgets/canvas_menus/node_image_picker.h"
#include "widgets/canvas_menus/touch_node_action_bar.h"
#include "widgets/dialogs/node_link_dialog.h"
#include "widgets/dialogs/node_notes_dialog.h"
#include "widgets/dialogs/single_line_text_dialog.h"
#include "widgets/dialogs/time_budget_dialog.h"

#include <QAccessible>
#include <QEvent>
#include <QLocale>
#include <QMenu>

namespace {

// A colour index as the palette reads it: modulo 6, never negative.
int paletteIndex(int colorIndex) {
    // Folds any int into 0..5. For -1: -1 % 6 is -1, plus 6 is 5, and 5 % 6 is 5. For 13: 13 % 6
    // is 1, plus 6 is 7, and 7 % 6 is 1.
    return ((colorIndex % 6) + 6) % 6;
}

// Linear scan of the map's edges that returns the first edge with a matching id. Returns nullptr
// when no edge has that id.
const ZarnEdge* findEdge(const ZarnMap& map, const QString& edgeId) {
    for (const ZarnEdge& edge : map.edges())
        if (edge.id() == edgeId)
            return &edge;
    return nullptr;
}

} // namespace

// Order matters here: m_commands must exist before connectCommands reads it, and before the touch
// bar is given it. The bar texts and scheme seeded here let refreshOverlays re-text the bar only
// when these change. The canvas is the QObject parent, so it owns this object.
CanvasMenuActions::CanvasMenuActions(MindMapCanvas* canvas) : QObject(canvas), m_canvas(canvas) {
    m_barTexts = &l10n();
    m_barScheme = canvas->colorScheme();
    m_commands = new CanvasCommands(canvas);
    connectCommands();
    m_touchBar = new TouchNodeActionBar(l10n(), canvas->colorScheme(), canvas);
    m_touchBar->setCommands(m_commands);
    m_linkHint = new LinkModeHint(canvas);
    connect(canvas, &MindMapCanvas::pendingLinkChanged, this, &CanvasMenuActions::refreshLinkModeHint);
    // Secondary taps open the node menu or the canvas menu at the global tap position. The canvas
    // menu also keeps the scene point, so a command can act where the tap was.
    connect(canvas, &MindMapCanvas::nodeSecondaryTapped, this,
            [this](const QString& id, QPoint global) { showNodeMenuAt(id, global); });
    connect(canvas, &MindMapCanvas::canvasSecondaryTapped, this,
            [this](QPointF scenePoint, QPoint global) { showCanvasMenuAt(global, scenePoint); });
    connect(canvas, &MindMapCanvas::nodeNotesTapped, this, [this](const QString& id) { editNodeNotes(id); });
    // A content change rebuilds every overlay, while a view change only moves the existing label
    // handles.
    connect(canvas, &MindMapCanvas::contentChanged, this, &CanvasMenuActions::refreshOverlays);
    connect(canvas, &MindMapCanvas::touchActionsVisibleChanged, this, &CanvasMenuActions::refreshTouchBar);
    connect(canvas, &MindMapCanvas::editingNodeChanged, this, &CanvasMenuActions::refreshTouchBar);
    connect(canvas, &MindMapCanvas::viewChanged, this, &CanvasMenuActions::placeLabelHandles);
    // The filter watches the canvas for resizes, so the overlays can follow its size.
    canvas->installEventFilter(this);
}

// On a canvas resize, lays the touch bar out again and moves the hint only if it is showing. The
// result of the base filter is returned, so the resize still reaches the canvas.
bool CanvasMenuActions::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_canvas && event->type() == QEvent::Resize) {
        refreshTouchBar();
        if (m_linkHint->isVisible())
            m_linkHint->placeWithin(m_canvas->rect());
    }
    return QObject::eventFilter(watched, event);
}

bool CanvasMenuActions::isEditable() const {
    // False once the canvas is gone (the QPointer is null), and also in read-only or stage mode.
    return m_canvas && !m_canvas->inputs().readOnly && !m_canvas->inputs().stageMode;
}

const AppLocalizations& CanvasMenuActions::l10n() const {
    // Falls back to the English localizations when the canvas is gone or has none set.
    // refreshOverlays compares the address returned here to notice a language change.
    if (m_canvas && m_canvas->localizations())
        return *m_canvas->localizations();
    return lookupAppLocalizations(QLocale(QLocale::English));
}

QWidget* CanvasMenuActions::popupParent() const {
    // Popups are parented to the canvas's top-level window. With no canvas there is no parent.
    return m_canvas ? m_canvas->window() : nullptr;
}

void CanvasMenuActions::connectCommands() {
    CanvasCommands* c = m_commands;
    // A generic lambda that takes a member-function pointer. Each connection asks nodeOf, when the
    // command fires, which node that command was aimed at. It does nothing if nodeOf returns no
    // id.
    auto onNode = [this, c](QAction* command, auto open) {
        connect(command, &QAction::triggered, this, [this, c, command, open] {
            if (const std::optional<QString> id = c->nodeOf(command))
                (this->*open)(*id);
        });
    };
    onNode(c->notes, &CanvasMenuActions::editNodeNotes);
    onNode(c->timeBudget, &CanvasMenuActions::editNodeTimeBudget);
    onNode(c->link, &CanvasMenuActions::editNodeLink);
    onNode(c->image, &CanvasMenuActions::pickNodeImage);
    // Colours get their own connection because whether the current colour is marked depends on
    // where the command was aimed from.
    connect(c->colors, &QAction::triggered, this, [this, c] {
        // The touch bar's colour sheet marks no current colour.
        if (const std::optional<QString> id = c->nodeOf(c->colors))
            showNodeColorPicker(*id, !c->aimedFromTouch());
    });
    connect(c->addImageNode, &QAction::triggered, this,
            [this, c] { addStandaloneImageNodeAt(CanvasCommands::pointOf(c->addImageNode)); });
}

void CanvasMenuActions::openMenu(QMenu* menu, QPoint screenPosition) {
    // Closes any menu still open, so that only one menu holds the shared commands' aim. m_openMenu
    // is a QPointer, and menus delete themselves on close, so it becomes null once a menu closes.
    if (m_openMenu)
        m_openMenu->close();
    m_openMenu = menu;
    popUpMenu(menu, screenPosition);
}

// --- Menus ----------------------------------------------------------------------------------------

void CanvasMenuActions::showCanvasMenuAt(QPoint screenPosition, QPointF p) {
    // Unlike the editing entries, this check looks only at readOnly, so the canvas menu can still
    // open in stage mode.
    if (!m_canvas || m_canvas->inputs().readOnly)
        return;
    // The commands are aimed before the menu is built, because the builder adds only the commands
    // that are visible for this aim.
    m_commands->aimAtPoint(p);
    openMenu(buildCanvasMenu(*m_commands, m_canvas->colorScheme(), popupParent()), screenPosition);
}

void CanvasMenuActions::showNodeMenuAt(const QString& nodeId, QPoint screenPosition) {
    // An id that is not in the current map opens nothing.
    if (!m_canvas || m_canvas->inputs().readOnly || !m_canvas->inputs().map.findNode(nodeId))
        return;
    // Hides the touch actions, selects the node, and then aims the commands at it, so the menu's
    // entries match that node.
    m_canvas->hideTouchNodeActions();
    Q_EMIT m_canvas->onNodeSelected(nodeId);
    m_commands->aimAtNode(nodeId);
    openMenu(buildNodeMenu(*m_commands, m_canvas->colorScheme(), popupParent()), screenPosition);
}

void CanvasMenuActions::showReferenceEdgeMenuAt(const QString& edgeId, QPoint screenPosition,
                                                QObject* handle) {
    // Opens only when editing is allowed and the canvas answers true to `hosts` for
    // deleteReferenceEdge.
    if (!isEditable() || !m_canvas->hosts(&MindMapCanvas::deleteReferenceEdge))
        return;
    m_canvas->hideTouchNodeActions();
    m_commands->aimAtArrow(edgeId);
    QMenu* menu = buildReferenceEdgeMenu(*m_commands, m_canvas->colorScheme(), popupParent());
    // The arrow's handle goes with the arrow; so does its menu.
    if (handle)
        connect(handle, &QObject::destroyed, menu, &QMenu::close);
    // The handle passed in stays connected to the menu until it closes. refreshLabelHandles
    // deletes handles whose arrows are no longer drawn.
    openMenu(menu, screenPosition);
}

// --- Dialogs, pictures, colours -------------------------------------------------------------------

void CanvasMenuActions::editNodeNotes(const QString& nodeId) {
    // The dialog starts from the node's notes, or from empty text when the node has none.
    if (!isEditable() || !m_canvas->hosts(&MindMapCanvas::updateNodeNotes))
        return;
    const ZarnNode* node = m_canvas->inputs().map.findNode(nodeId);
    if (!node)
        return;
    auto* dialog = new NodeNotesDialog(node->notes().value_or(QString()), l10n(), m_canvas->colorScheme(),
                                       popupParent());
    // The callback holds the node id, not the node pointer, and resolves it again at the canvas's
    // signal when the dialog returns text.
    openTextEntryDialog(dialog, m_canvas.data(), [this, nodeId](const QString& text) {
        Q_EMIT m_canvas->updateNodeNotes(nodeId, text);
    });
}

void CanvasMenuActions::editNodeTimeBudget(const QString& nodeId) {
    // This checks updateNodeNotes because the time budget is written into the node's notes.
    if (!isEditable() || !m_canvas->hosts(&MindMapCanvas::updateNodeNotes))
        return;
    const ZarnNode* node = m_canvas->inputs().map.findNode(nodeId);
    if (!node)
        return;
    // The dialog starts at the budget parsed from the notes, or at 0 seconds when the notes hold
    // no budget.
    const std::optional<qint64> seconds = TimeBudget::parseSeconds(node->notes().value_or(QString()));
    auto* dialog = new TimeBudgetDialog(seconds.value_or(0), l10n(), m_canvas->colorScheme(), popupParent());
    openTextEntryDialog(dialog, m_canvas.data(), [this, nodeId](const QString& text) {
        // The dialog only closes on a duration.
        const TimeBudget::Entry entry = TimeBudget::parseEntry(text);
        // The node is looked up again when the dialog returns, because the map may have been
        // rebuilt while the dialog was open. Nothing is emitted on a parse error or if the node is
        // gone.
        const ZarnNode* node = m_canvas->inputs().map.findNode(nodeId);
        if (entry.error != TimeBudget::Entry::Error::none || !node)
            return;
        const QString notes = node->notes().value_or(QString());
        const QString updated = TimeBudget::notesWithBudget(notes, entry.seconds, l10n());
        // Emits only a real change, so confirming the same budget sends no update.
        if (updated != notes)
            Q_EMIT m_canvas->updateNodeNotes(nodeId, updated);
    });
}

void CanvasMenuActions::editNodeLink(const QString& nodeId) {
    // Same pattern as the notes editor, applied to the node's link.
    if (!isEditable() || !m_canvas->hosts(&MindMapCanvas::updateNodeLink))
        return;
    const ZarnNode* node = m_canvas->inputs().map.findNode(nodeId);
    if (!node)
        return;
    auto* dialog =
        new NodeLinkDialog(node->link().value_or(QString()), l10n(), m_canvas->colorScheme(), popupParent());
    openTextEntryDialog(dialog, m_canvas.data(), [this, nodeId](const QString& text) {
        Q_EMIT m_canvas->updateNodeLink(nodeId, text);
    });
}

void CanvasMenuActions::beginEditingEdge(const QString& edgeId) {
    if (!isEditable() || !m_canvas->hosts(&MindMapCanvas::updateEdgeLabel))
        return;
    const ZarnEdge* edge = findEdge(m_canvas->inputs().map, edgeId);
    if (!edge)
        return;
    const AppLocalizations& texts = l10n();
    // One editor per arrow: a second request (a repeated double click) goes to the open one.
    if (m_edgeDialog) {
        m_edgeDialog->raise();
        m_edgeDialog->activateWindow();
        m_edgeDialog->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The arrow-label field text serves as both the dialog's first and second string arguments.
    // The dialog starts from the edge's current label.
    auto* dialog = new SingleLineTextDialog(texts.dialogArrowLabelField(), texts.dialogArrowLabelField(),
                                            edge->label(), texts, m_canvas->colorScheme(), popupParent());
    // The dialog is recorded before it opens, so a repeated request that arrives while it is
    // showing finds it.
    m_edgeDialog = dialog;
    openTextEntryDialog(dialog, m_canvas.data(), [this, edgeId](const QString& text) {
        Q_EMIT m_canvas->updateEdgeLabel(edgeId, text);
    });
}

void CanvasMenuActions::pickNodeImage(const QString& nodeId) {
    // Does nothing until setFileDialogs has been called.
    if (!isEditable() || !m_fileDialogs || !m_canvas->hosts(&MindMapCanvas::updateNodeImage))
        return;
    // The continuation is dropped when the canvas is gone by then.
    ::pickNodeImage(*m_fileDialogs, l10n()).then(m_canvas.data(), [this, nodeId](const NodeImagePick& pick) {
        if (!pick.error.isEmpty() && m_showMessage)
            m_showMessage(pick.error);
        if (!pick.image)
            return;
        Q_EMIT m_canvas->updateNodeImage(nodeId, pick.image->imageData, pick.image->imageMimeType,
                                         pick.image->imageName);
    });
}

void CanvasMenuActions::addStandaloneImageNodeAt(QPointF p) {
    if (!isEditable() || !m_fileDialogs || !m_canvas->hosts(&MindMapCanvas::addStandaloneImageNode))
        return;
    ::pickNodeImage(*m_fileDialogs, l10n()).then(m_canvas.data(), [this, p](const NodeImagePick& pick) {
        if (!pick.error.isEmpty() && m_showMessage)
            m_showMessage(pick.error);
        if (!pick.image)
            return;
        Q_EMIT m_canvas->addStandaloneImageNode(p.x(), p.y(), pick.image->imageData,
                                                pick.image->imageMimeType, pick.image->imageName);
    });
}

void CanvasMenuActions::showNodeColorPicker(const QString& nodeId, bool markCurrent) {
    if (!isEditable() || !m_canvas->hosts(&MindMapCanvas::setNodeColor))
        return;
    const ZarnNode* node = m_canvas->inputs().map.findNode(nodeId);
    if (!node)
        return;
    // With markCurrent false the sheet marks no colour. Otherwise the node's index is folded into
    // the palette; a colorIndex of -7, for example, marks 5.
    const std::optional<int> marked =
        markCurrent ? std::optional(paletteIndex(node->colorIndex())) : std::nullopt;
    openNodeColorSheet(marked, l10n(), m_canvas->colorScheme(), popupParent(), m_canvas.data(),
                       [this, nodeId](int index) { Q_EMIT m_canvas->setNodeColor(nodeId, index); });
}

void CanvasMenuActions::moveReferenceEdgeControl(const QString& edgeId, QPointF screenDelta) {
    if (!isEditable())
        return;
    // Converts the screen drag into scene units. A (10, 4) drag at scale 2 becomes (5, 2).
    const QPointF delta = edgeLabelDragDelta(screenDelta, m_canvas->safeCurrentScale());
    Q_EMIT m_canvas->moveReferenceEdgeControl(edgeId, delta.x(), delta.y());
}

// --- Overlays -------------------------------------------------------------------------------------

void CanvasMenuActions::refreshOverlays() {
    const ColorScheme& scheme = m_canvas->colorScheme();
    // The bar is re-texted only when the localization object's address changes, or when dark,
    // primary or surfaceContainerHighest change. Changes to other scheme fields do not re-text it.
    if (&l10n() != m_barTexts || scheme.dark != m_barScheme.dark || scheme.primary != m_barScheme.primary ||
        scheme.surfaceContainerHighest != m_barScheme.surfaceContainerHighest) {
        m_barTexts = &l10n();
        m_barScheme = scheme;
        m_touchBar->setTexts(l10n(), scheme);
    }
    refreshTouchBar();
    refreshLabelHandles();
    refreshLinkModeHint();
}

void CanvasMenuActions::refreshLinkModeHint() {
    if (!m_canvas)
        return;
    // When no link is pending, the mode returns no value and the hint hides.
    const std::optional<PendingLinkMode> mode = m_canvas->pendingLinkMode();
    if (!mode) {
        m_linkHint->hide();
        return;
    }
    const QString text =
        *mode == PendingLinkMode::reference ? l10n().canvasArrowModeHint() : l10n().canvasLinkModeHint();
    // The hint is treated as new when it was hidden or its text has changed. Only then is it
    // restyled and announced, so repeated refreshes in the same mode are silent.
    const bool appearing = m_linkHint->isHidden() || m_linkHint->text() != text;
    if (appearing) {
        m_linkHint->setText(text);
        m_linkHint->setAccessibleName(text);
        m_linkHint->setLook(m_canvas->colorScheme());
    }
    // The hint is placed on every refresh, because the canvas may have changed size since it was
    // last shown.
    m_linkHint->placeWithin(m_canvas->rect());
    m_linkHint->show();
    m_linkHint->raise();
    // Screen readers hear what the mode waits for.
    if (appearing) {
        QAccessibleEvent alert(m_linkHint, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
}

void CanvasMenuActions::refreshTouchBar() {
    if (!m_canvas)
        return;
    const CanvasInputs& inputs = m_canvas->inputs();
    // The bar is laid out only when editing is allowed, a node is selected, and that node is still
    // in the map. Otherwise it is hidden.
    const bool laidOut = isEditable() && inputs.selectedNodeId && inputs.map.findNode(*inputs.selectedNodeId);
    if (!laidOut) {
        m_touchBar->setRevealed(false, false);
        return;
    }
    // An open menu keeps the commands aimed where it was opened.
    if (!m_openMenu || !m_openMenu->isVisible())
        m_commands->aimAtNode(*inputs.selectedNodeId, true);
    m_touchBar->placeWithin(m_canvas->rect());
    m_touchBar->raise();
    // The bar is revealed only when the canvas shows touch actions and no node text is being
    // edited.
    m_touchBar->setRevealed(m_canvas->touchActionsVisible() && !m_canvas->editingNodeId());
}

void CanvasMenuActions::refreshLabelHandles() {
    if (!m_canvas)
        return;
    const CanvasInputs& inputs = m_canvas->inputs();
    // The ids of the visible nodes, used to check whether both ends of each arrow are drawn.
    QSet<QString> visibleNodes;
    for (const ZarnNode& node : inputs.visibleNodes)
        visibleNodes.insert(node.id());
    // The handle text scale. In stage mode with stageFontScale 1.5, k is 1.5. With stageFontScale
    // 0.8, or outside stage mode, k is 1.
    const double k = inputs.stageMode && inputs.stageFontScale > 1 ? inputs.stageFontScale : 1;
    QFont font = m_canvas->font();
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);

    // Handles are reused by edge id. take() removes each kept handle from m_handles, so whatever
    // is left after the loop belongs to arrows no longer drawn and is deleted.
    QHash<QString, EdgeLabelHandle*> kept;
    for (const ZarnEdge& edge : inputs.visibleEdges) {
        // Only reference arrows with both end nodes visible get a handle.
        if (!edge.isReference() || !visibleNodes.contains(edge.fromNodeId()) ||
            !visibleNodes.contains(edge.toNodeId()))
            continue;
        EdgeLabelHandle* handle = m_handles.take(edge.id());
        // Only new handles are connected and shown, so reused handles never get duplicate
        // connections.
        if (!handle) {
            handle = new EdgeLabelHandle(edge.id(), m_canvas);
            connect(handle, &EdgeLabelHandle::editRequested, this, &CanvasMenuActions::beginEditingEdge);
            connect(handle, &EdgeLabelHandle::dragged, this, &CanvasMenuActions::moveReferenceEdgeControl);
            connect(
                handle, &EdgeLabelHandle::menuRequested, this,
                [this, handle](const QString& id, QPoint at) { showReferenceEdgeMenuAt(id, at, handle); });
            handle->show();
        }
        handle->setLook(edge.label(), font, k, m_canvas->colorScheme());
        const ZarnNode* from = inputs.map.findNode(edge.fromNodeId());
        const ZarnNode* to = inputs.map.findNode(edge.toNodeId());
        // An end node that is missing from the map is spoken as empty text.
        const auto [name, description] = edgeLabelSpokenTexts(
            l10n(), edge.label(), from ? from->text() : QString(), to ? to->text() : QString());
        handle->setSpokenTexts(name, description);
        kept.insert(edge.id(), handle);
    }
    qDeleteAll(m_handles);
    m_handles = kept;
    placeLabelHandles();
    // Raises the touch bar again, so it stays above handles created in this pass.
    m_touchBar->raise();
}

void CanvasMenuActions::placeLabelHandles() {
    // Returns early when there are no handles to place.
    if (!m_canvas || m_handles.isEmpty())
        return;
    const double scale = m_canvas->safeCurrentScale();
    const QPointF origin = m_canvas->sceneOrigin();
    CanvasEdgeLayer& layer = m_canvas->scene().edges();
    // Walks the painted edges and skips any that have no handle, such as hierarchy edges and
    // arrows with a hidden end.
    for (const PaintedEdge& edge : layer.edges()) {
        EdgeLabelHandle* handle = m_handles.value(layer.edgeOf(edge).id());
        if (!handle)
            continue;
        // Routes are in scene-view coordinates; the handle sits 16 up and left of the midpoint.
        const QPointF topLeft = edgeLabelHandleTopLeft(edge.route.pointAt(0.5)) + origin;
        handle->place(m_canvas->viewportPositionOfScene(topLeft), scale);
    }
}
