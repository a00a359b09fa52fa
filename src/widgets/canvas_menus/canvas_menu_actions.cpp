#include "widgets/canvas_menus/canvas_menu_actions.h"

#include "l10n/app_localizations.h"
#include "services/file_dialogs.h"
#include "widgets/canvas_menus/edge_label_handle.h"
#include "widgets/canvas_menus/node_color_sheet.h"
#include "widgets/canvas_menus/node_image_picker.h"
#include "widgets/dialogs/node_link_dialog.h"
#include "widgets/dialogs/node_notes_dialog.h"
#include "widgets/dialogs/single_line_text_dialog.h"

#include <QMenu>
#include <QWidget>

namespace {

// A colour index as the palette reads it: modulo 6, never negative.
int paletteIndex(int colorIndex) {
    return ((colorIndex % 6) + 6) % 6;
}

} // namespace

CanvasMenuActions::CanvasMenuActions(QWidget* canvas) : m_canvas(canvas) {}

QWidget* CanvasMenuActions::parentForPopups() const {
    return m_canvas ? m_canvas->window() : nullptr;
}

void CanvasMenuActions::showCanvasMenuAt(QPoint screenPosition, QPointF p) {
    if (m_state.readOnly || !m_state.l10n)
        return;
    const CanvasMenuCallbacks& c = m_state.callbacks;
    CanvasMenuContext context;
    context.hasSelection = !m_state.selectedNodeId.isEmpty() && m_state.map.findNode(m_state.selectedNodeId);
    if (c.onAddStandaloneNode)
        context.addStandaloneNode = [this, p] {
            if (const auto add = m_state.callbacks.onAddStandaloneNode)
                add(p.x(), p.y());
        };
    if (c.addStandaloneImageNode)
        context.addImageNode = [this, p] { addStandaloneImageNodeAt(p); };
    if (c.onAddChildToSelectedAt)
        context.addChildToSelected = [this, p] {
            if (const auto add = m_state.callbacks.onAddChildToSelectedAt)
                add(p.x(), p.y());
        };
    if (c.onAddParent)
        context.addParent = [this] {
            if (const auto add = m_state.callbacks.onAddParent)
                add();
        };
    popUpMenu(buildCanvasMenu(context, *m_state.l10n, m_state.scheme, m_canvas.data(), parentForPopups()),
              screenPosition);
}

NodeMenuContext CanvasMenuActions::nodeCommands(const QString& nodeId) {
    NodeMenuContext context;
    const ZarnNode* node = m_state.map.findNode(nodeId);
    if (!node)
        return context;
    context.node.isRoot = nodeId == m_state.map.rootNodeId();
    context.node.hasParent = node->parentId().has_value() && !node->parentId()->isEmpty();
    context.node.hasChildren = !m_state.map.childrenOf(nodeId).isEmpty();
    context.node.hasImage = node->hasImage();

    // Each handler reads the callbacks again when run: the canvas may have been rebuilt meanwhile.
    const CanvasMenuCallbacks& c = m_state.callbacks;
    NodeCommandHandlers& h = context.handlers;
    if (c.updateNodeText)
        h.edit = [this, nodeId] {
            if (beginEditingNode)
                beginEditingNode(nodeId);
        };
    if (c.updateNodeNotes)
        h.notes = [this, nodeId] { editNodeNotes(nodeId); };
    if (c.updateNodeLink)
        h.link = [this, nodeId] { editNodeLink(nodeId); };
    if (c.updateNodeImage)
        h.image = [this, nodeId] { pickNodeImage(nodeId); };
    if (c.clearNodeImage)
        h.removeImage = [this, nodeId] {
            if (const auto clear = m_state.callbacks.clearNodeImage)
                clear(nodeId);
        };
    if (c.onAddChild)
        h.addChild = [this, nodeId] {
            if (const auto add = m_state.callbacks.onAddChild)
                add(nodeId);
        };
    if (c.onAddParent)
        h.addParent = [this] {
            if (const auto add = m_state.callbacks.onAddParent)
                add();
        };
    if (c.linkNodeToParent)
        h.startHierarchyLink = [this, nodeId] { startPendingLink(PendingLinkMode::hierarchy, nodeId); };
    if (c.addReferenceEdge)
        h.startReferenceArrow = [this, nodeId] { startPendingLink(PendingLinkMode::reference, nodeId); };
    if (c.setNodeColor)
        h.colors = [this, nodeId] { showNodeColorPicker(nodeId, true); };
    if (c.unlinkNode)
        h.unlink = [this, nodeId] {
            if (const auto unlink = m_state.callbacks.unlinkNode)
                unlink(nodeId);
        };
    if (c.onDeleteOnlyNode)
        h.deleteOnlyNode = [this, nodeId] {
            if (const auto remove = m_state.callbacks.onDeleteOnlyNode)
                remove(nodeId);
        };
    if (c.onDeleteNode)
        h.deleteNode = [this, nodeId] {
            if (const auto remove = m_state.callbacks.onDeleteNode)
                remove(nodeId);
        };
    return context;
}

NodeMenuContext CanvasMenuActions::touchCommands() {
    NodeMenuContext context = nodeCommands(m_state.selectedNodeId);
    if (context.handlers.colors) {
        const QString id = m_state.selectedNodeId;
        context.handlers.colors = [this, id] { showNodeColorPicker(id, false); };
    }
    return context;
}

void CanvasMenuActions::showNodeMenuAt(const QString& nodeId, QPoint screenPosition, QObject* nodeView) {
    if (m_state.readOnly || !m_state.l10n || !m_state.map.findNode(nodeId))
        return;
    if (hideTouchActions)
        hideTouchActions();
    if (const auto select = m_state.callbacks.onNodeSelected)
        select(nodeId);
    QObject* guard = nodeView ? nodeView : m_canvas.data();
    popUpMenu(buildNodeMenu(nodeCommands(nodeId), *m_state.l10n, m_state.scheme, guard, parentForPopups()),
              screenPosition);
}

void CanvasMenuActions::showReferenceEdgeMenuAt(const QString& edgeId, QPoint screenPosition,
                                                QObject* handle) {
    if (!isEditable() || !m_state.l10n || !m_state.callbacks.deleteReferenceEdge)
        return;
    if (hideTouchActions)
        hideTouchActions();
    auto remove = [this, edgeId] {
        if (const auto deleteEdge = m_state.callbacks.deleteReferenceEdge)
            deleteEdge(edgeId);
    };
    QObject* guard = handle ? handle : m_canvas.data();
    popUpMenu(buildReferenceEdgeMenu(remove, *m_state.l10n, m_state.scheme, guard, parentForPopups()),
              screenPosition);
}

void CanvasMenuActions::editNodeNotes(const QString& nodeId) {
    const ZarnNode* node = m_state.map.findNode(nodeId);
    if (!isEditable() || !m_state.l10n || !m_state.callbacks.updateNodeNotes || !node)
        return;
    auto* dialog = new NodeNotesDialog(node->notes().value_or(QString()), *m_state.l10n, m_state.scheme,
                                       parentForPopups());
    openTextEntryDialog(dialog, m_canvas.data(), [this, nodeId](const QString& text) {
        if (const auto update = m_state.callbacks.updateNodeNotes)
            update(nodeId, text);
    });
}

void CanvasMenuActions::editNodeLink(const QString& nodeId) {
    const ZarnNode* node = m_state.map.findNode(nodeId);
    if (!isEditable() || !m_state.l10n || !m_state.callbacks.updateNodeLink || !node)
        return;
    auto* dialog = new NodeLinkDialog(node->link().value_or(QString()), *m_state.l10n, m_state.scheme,
                                      parentForPopups());
    openTextEntryDialog(dialog, m_canvas.data(), [this, nodeId](const QString& text) {
        if (const auto update = m_state.callbacks.updateNodeLink)
            update(nodeId, text);
    });
}

void CanvasMenuActions::beginEditingEdge(const QString& edgeId) {
    if (!isEditable() || !m_state.l10n || !m_state.callbacks.updateEdgeLabel)
        return;
    const ZarnEdge* edge = nullptr;
    for (const ZarnEdge& candidate : m_state.map.edges())
        if (candidate.id() == edgeId) {
            edge = &candidate;
            break;
        }
    if (!edge)
        return;
    const AppLocalizations& l10n = *m_state.l10n;
    auto* dialog = new SingleLineTextDialog(l10n.editNode(), l10n.dialogArrowLabelField(), edge->label(),
                                            l10n, m_state.scheme, parentForPopups());
    openTextEntryDialog(dialog, m_canvas.data(), [this, edgeId](const QString& text) {
        if (const auto update = m_state.callbacks.updateEdgeLabel)
            update(edgeId, text);
    });
}

void CanvasMenuActions::pickNodeImage(const QString& nodeId) {
    if (!isEditable() || !m_state.l10n || !m_state.fileDialogs || !m_state.callbacks.updateNodeImage ||
        !m_canvas)
        return;
    // The continuation is dropped when the canvas is gone by then.
    ::pickNodeImage(*m_state.fileDialogs, *m_state.l10n)
        .then(m_canvas.data(), [this, nodeId](const NodeImagePick& pick) {
            if (!pick.error.isEmpty() && m_state.showMessage)
                m_state.showMessage(pick.error);
            if (!pick.image)
                return;
            if (const auto update = m_state.callbacks.updateNodeImage)
                update(nodeId, pick.image->imageData, pick.image->imageMimeType, pick.image->imageName);
        });
}

void CanvasMenuActions::addStandaloneImageNodeAt(QPointF p) {
    if (!isEditable() || !m_state.l10n || !m_state.fileDialogs || !m_state.callbacks.addStandaloneImageNode ||
        !m_canvas)
        return;
    ::pickNodeImage(*m_state.fileDialogs, *m_state.l10n)
        .then(m_canvas.data(), [this, p](const NodeImagePick& pick) {
            if (!pick.error.isEmpty() && m_state.showMessage)
                m_state.showMessage(pick.error);
            if (!pick.image)
                return;
            if (const auto add = m_state.callbacks.addStandaloneImageNode)
                add(p.x(), p.y(), pick.image->imageData, pick.image->imageMimeType, pick.image->imageName);
        });
}

void CanvasMenuActions::showNodeColorPicker(const QString& nodeId, bool markCurrent) {
    const ZarnNode* node = m_state.map.findNode(nodeId);
    if (!isEditable() || !m_state.l10n || !m_state.callbacks.setNodeColor || !node)
        return;
    const std::optional<int> marked =
        markCurrent ? std::optional(paletteIndex(node->colorIndex())) : std::nullopt;
    openNodeColorSheet(marked, *m_state.l10n, m_state.scheme, parentForPopups(), m_canvas.data(),
                       [this, nodeId](int index) {
                           if (const auto set = m_state.callbacks.setNodeColor)
                               set(nodeId, index);
                       });
}

void CanvasMenuActions::moveReferenceEdgeControl(const QString& edgeId, QPointF screenDelta) {
    // Copied: a call may rebuild the canvas and replace the callbacks it came from.
    const auto move = m_state.callbacks.moveReferenceEdgeControl;
    if (!isEditable() || !move)
        return;
    const QPointF delta = edgeLabelDragDelta(screenDelta, safeCurrentScale ? safeCurrentScale() : 1.0);
    move(edgeId, delta.x(), delta.y());
}

void CanvasMenuActions::startPendingLink(PendingLinkMode mode, const QString& nodeId) {
    if (!isEditable())
        return;
    m_link.start(mode, nodeId);
}

void CanvasMenuActions::completePendingLink(const QString& tappedNodeId) {
    const std::optional<LinkRequest> link = m_link.tapNode(m_state.map, tappedNodeId);
    if (!link)
        return;
    if (link->mode == PendingLinkMode::hierarchy) {
        if (const auto reparent = m_state.callbacks.linkNodeToParent)
            reparent(link->targetId, link->sourceId);
    } else if (const auto addArrow = m_state.callbacks.addReferenceEdge) {
        addArrow(link->sourceId, link->targetId);
    }
}
