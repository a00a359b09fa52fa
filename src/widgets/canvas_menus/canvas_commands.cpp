/*
 * Carries out the canvas's menu commands and keeps their texts, icons and states current. Node
 * commands find their node id in their action data and act only while nodeOf still finds that node
 * in the scene. Point commands read a scene point from their data, and deleteArrow first checks
 * that its edge is still in the map. Each aim method stores its target in the actions' data and
 * then calls refresh. refresh rebuilds NodeMenuFacts from the canvas's map and passes them to
 * setTexts, setIcons and setStates. setTexts and setIcons remember what they last applied, so the
 * frequent refreshes on canvas rebuilds skip work that would change nothing.
 */
#include "widgets/canvas_menus/canvas_commands.h"

#include "l10n/app_localizations.h"
#include "widgets/canvas/mind_map_canvas.h"
#include "widgets/canvas_menus/canvas_menus.h"
#include "widgets/icons/icon_set.h"

#include <QAction>
#include <QLocale>

// The canvas is the QObject parent, so these commands are deleted with it. The actions already
// exist here, because in-class initializers run before the body. The closing refresh gives every
// action its first texts, icons and states.
CanvasCommands::CanvasCommands(MindMapCanvas* canvas) : QObject(canvas), m_canvas(canvas) {
    using V = MindMapCanvas;
    connect(edit, &QAction::triggered, this, [this] {
        if (const std::optional<QString> id = nodeOf(edit))
            m_canvas->beginEditingNode(*id);
    });
    // Each of these reports the node id through a member pointer into the canvas, and only while
    // the node is still on the canvas.
    reportNode(removeImage, &V::clearNodeImage);
    reportNode(addChild, &V::onAddChild);
    reportNode(unlink, &V::unlinkNode);
    reportNode(deleteOnlyNode, &V::onDeleteOnlyNode);
    reportNode(deleteNode, &V::onDeleteNode);
    reportNode(toggleFold, &V::toggleCollapsed);
    connect(addParent, &QAction::triggered, this, [this] {
        // When aimed at a node, the node must still be on the canvas. When aimed at a point, this
        // fires with no id. setStates enables it then only if a node is selected.
        if (!m_nodeAimed || nodeOf(addParent))
            Q_EMIT m_canvas->onAddParent();
    });
    connect(startHierarchyLink, &QAction::triggered, this, [this] {
        if (const std::optional<QString> id = nodeOf(startHierarchyLink))
            m_canvas->startPendingLink(PendingLinkMode::hierarchy, *id);
    });
    connect(startReferenceArrow, &QAction::triggered, this, [this] {
        if (const std::optional<QString> id = nodeOf(startReferenceArrow))
            m_canvas->startPendingLink(PendingLinkMode::reference, *id);
    });
    connect(addStandaloneNode, &QAction::triggered, this, [this] {
        // If no point was ever set, the invalid QVariant converts to (0, 0).
        const QPointF p = pointOf(addStandaloneNode);
        Q_EMIT m_canvas->onAddStandaloneNode(p.x(), p.y());
    });
    connect(addChildHere, &QAction::triggered, this, [this] {
        const QPointF p = pointOf(addChildHere);
        Q_EMIT m_canvas->onAddChildToSelectedAt(p.x(), p.y());
    });
    // unfoldAll ignores the point stored in its data.
    connect(unfoldAll, &QAction::triggered, this, [this] { Q_EMIT m_canvas->unfoldAll(); });
    connect(deleteArrow, &QAction::triggered, this, [this] {
        const QString edgeId = deleteArrow->data().toString();
        // A stale edge id matches no edge and emits nothing. The return stops after the first
        // match, so the signal is emitted at most once.
        for (const ZarnEdge& edge : m_canvas->inputs().map.edges())
            if (edge.id() == edgeId) {
                Q_EMIT m_canvas->deleteReferenceEdge(edgeId);
                return;
            }
    });
    refresh();
}

QAction* CanvasCommands::makeNode(const QString& name) {
    QAction* action = make(name);
    // Registered here so that aimAtNode writes the node id into this action's data.
    m_nodeCommands.append(action);
    return action;
}

QAction* CanvasCommands::makePoint(const QString& name) {
    QAction* action = make(name);
    m_pointCommands.append(action);
    return action;
}

QAction* CanvasCommands::make(const QString& name) {
    // Owned by this object, so the action is deleted with the commands.
    auto* action = new QAction(this);
    action->setObjectName(name);
    return action;
}

template <typename Report> void CanvasCommands::reportNode(QAction* command, Report report) {
    // The command and the member pointer are captured by value, so each connection keeps its own
    // pair.
    connect(command, &QAction::triggered, this, [this, command, report] {
        if (const std::optional<QString> id = nodeOf(command))
            Q_EMIT(m_canvas->*report)(*id);
    });
}

void CanvasCommands::aimAtNode(const QString& nodeId, bool fromTouch) {
    // m_nodeId stays set after a later aimAtPoint, so the facts keep describing the last node
    // aimed at.
    m_nodeId = nodeId;
    m_fromTouch = fromTouch;
    m_nodeAimed = true;
    for (QAction* action : std::as_const(m_nodeCommands))
        action->setData(nodeId);
    refresh();
}

void CanvasCommands::aimAtPoint(QPointF scenePoint) {
    m_nodeAimed = false;
    for (QAction* action : std::as_const(m_pointCommands))
        action->setData(scenePoint);
    refresh();
}

// The node and point aim are left unchanged, so only deleteArrow's target moves.
void CanvasCommands::aimAtArrow(const QString& edgeId) {
    deleteArrow->setData(edgeId);
    refresh();
}

std::optional<QString> CanvasCommands::nodeOf(const QAction* command) const {
    const QString id = command->data().toString();
    // Fails if the canvas has been destroyed (the QPointer is then null), if no id was set, or if
    // the scene no longer has an item for that id.
    if (!m_canvas || id.isEmpty() || !m_canvas->scene().item(id))
        return std::nullopt;
    return id;
}

QPointF CanvasCommands::pointOf(const QAction* command) {
    return command->data().toPointF();
}

void CanvasCommands::refresh() {
    if (!m_canvas)
        return;
    // Cleared first, so when the node is not found every fact stays false and no stale fact
    // survives.
    m_facts = {};
    const ZarnMap& map = m_canvas->inputs().map;
    if (const ZarnNode* node = m_nodeId.isEmpty() ? nullptr : map.findNode(m_nodeId)) {
        m_facts.isRoot = m_nodeId == map.rootNodeId();
        // A parent id that is present but empty counts as no parent.
        m_facts.hasParent = node->parentId().has_value() && !node->parentId()->isEmpty();
        m_facts.hasChildren = !map.childrenOf(m_nodeId).isEmpty();
        m_facts.hasImage = node->hasImage();
        m_facts.isCollapsed = node->isCollapsed();
    }
    setTexts();
    setIcons();
    setStates();
}

void CanvasCommands::setTexts() {
    // Falls back to English when the canvas has no localizations.
    const AppLocalizations& l10n = m_canvas->localizations()
                                       ? *m_canvas->localizations()
                                       : lookupAppLocalizations(QLocale(QLocale::English));
    // m_textsFacts starts empty, so the first call always sets the texts. After that, texts are
    // redone only for another localization object or changed facts.
    if (&l10n == m_textsLanguage && m_textsFacts == m_facts)
        return;
    m_textsLanguage = &l10n;
    m_textsFacts = m_facts;
    const NodeMenuFacts& f = m_facts;
    edit->setText(l10n.editNode());
    notes->setText(l10n.menuNotes());
    timeBudget->setText(l10n.stageTimeBudget());
    link->setText(l10n.menuNodeLink());
    image->setText(f.hasImage ? l10n.menuReplaceImage() : l10n.menuAddImage());
    // The touch bar's button says what it is about before there is a picture.
    image->setToolTip(f.hasImage ? l10n.menuReplaceImage() : l10n.menuNodeImage());
    removeImage->setText(l10n.menuRemoveImage());
    addChild->setText(l10n.addChild());
    addParent->setText(l10n.menuAddParent());
    startHierarchyLink->setText(l10n.menuLinkAnotherNode());
    startReferenceArrow->setText(l10n.menuCreateArrow());
    colors->setText(colorMenuLabel(l10n));
    unlink->setText(l10n.menuUnlinkFromParent());
    toggleFold->setText(f.isCollapsed ? l10n.canvasUnfoldBranch() : l10n.canvasFoldBranch());
    deleteOnlyNode->setText(l10n.menuDeleteOnlyNode());
    deleteNode->setText(l10n.deleteAction());
    addStandaloneNode->setText(l10n.menuAddStandaloneNode());
    addImageNode->setText(l10n.menuAddImageNode());
    addChildHere->setText(l10n.addChild());
    unfoldAll->setText(l10n.canvasUnfoldAll());
    deleteArrow->setText(l10n.deleteAction());
}

void CanvasCommands::setIcons() {
    const QColor ink = m_canvas->colorScheme().onSurfaceVariant;
    // Drawn again only for another colour: a rebuild of the canvas refreshes the commands.
    if (ink != m_iconInk) {
        m_iconInk = ink;
        const std::pair<QAction*, Glyph> icons[] = {
            {edit, Glyph::pencilFine},
            {notes, Glyph::notes},
            {timeBudget, Glyph::timer},
            {link, Glyph::openInNewFine},
            {image, Glyph::photo},
            {removeImage, Glyph::hidePhoto},
            {addChild, Glyph::addChild},
            {addParent, Glyph::moveDown},
            {startHierarchyLink, Glyph::link},
            {startReferenceArrow, Glyph::arrowOutward},
            {colors, Glyph::palette},
            {unlink, Glyph::linkOff},
            {deleteOnlyNode, Glyph::split},
            {deleteNode, Glyph::bin},
            {addStandaloneNode, Glyph::addBox},
            {addImageNode, Glyph::addPhoto},
            {addChildHere, Glyph::addChild},
            {unfoldAll, Glyph::unfold},
            {deleteArrow, Glyph::bin},
        };
        for (const auto& [action, icon] : icons)
            action->setIcon(glyphIcon(icon, ink));
        // toggleFold is not in the table, so clearing this forces its icon to be redrawn with the
        // new ink below.
        m_foldIconUnfolds.reset();
    }
    const bool collapsed = m_facts.isCollapsed;
    // An empty optional never equals a bool, so the fold icon is set on the first pass and after
    // every recolour.
    if (m_foldIconUnfolds != collapsed) {
        m_foldIconUnfolds = collapsed;
        toggleFold->setIcon(glyphIcon(collapsed ? Glyph::unfold : Glyph::fold, ink));
    }
}

void CanvasCommands::setStates() {
    MindMapCanvas* canvas = m_canvas.data();
    const NodeMenuFacts& f = m_facts;
    // The lambda asks the canvas whether its host listens to the given operation.
    auto hosts = [canvas](auto operation) { return canvas->hosts(operation); };
    using V = MindMapCanvas;
    edit->setEnabled(hosts(&V::updateNodeText));
    notes->setEnabled(hosts(&V::updateNodeNotes));
    // Hidden rather than disabled when notes cannot be updated.
    timeBudget->setVisible(hosts(&V::updateNodeNotes));
    link->setEnabled(hosts(&V::updateNodeLink));
    image->setEnabled(hosts(&V::updateNodeImage));
    removeImage->setEnabled(hosts(&V::clearNodeImage));
    removeImage->setVisible(f.hasImage);
    addChild->setEnabled(hosts(&V::onAddChild));
    startHierarchyLink->setEnabled(hosts(&V::linkNodeToParent));
    startReferenceArrow->setEnabled(hosts(&V::addReferenceEdge));
    colors->setEnabled(hosts(&V::setNodeColor));
    // For example, a root node, or a node whose parent id is empty, stays disabled even when the
    // host listens.
    unlink->setEnabled(hosts(&V::unlinkNode) && !f.isRoot && f.hasParent);
    toggleFold->setEnabled(hosts(&V::toggleCollapsed));
    toggleFold->setVisible(f.hasChildren);
    deleteOnlyNode->setEnabled(hosts(&V::onDeleteOnlyNode) && !f.isRoot);
    deleteOnlyNode->setVisible(f.hasChildren);
    deleteNode->setEnabled(hosts(&V::onDeleteNode) && !f.isRoot);

    const CanvasInputs& inputs = canvas->inputs();
    // The selected id counts only if that node is still in the map.
    const bool hasSelection = inputs.selectedNodeId && inputs.map.findNode(*inputs.selectedNodeId);
    // From the canvas menu, a parent is added to the selected node.
    addParent->setEnabled(hosts(&V::onAddParent) && (m_nodeAimed || hasSelection));
    addStandaloneNode->setEnabled(hosts(&V::onAddStandaloneNode));
    addImageNode->setEnabled(hosts(&V::addStandaloneImageNode));
    addChildHere->setEnabled(hosts(&V::onAddChildToSelectedAt) && hasSelection);
    // Enabled only while inputs.hiddenCounts has entries.
    unfoldAll->setEnabled(hosts(&V::unfoldAll) && !inputs.hiddenCounts.isEmpty());
    deleteArrow->setEnabled(hosts(&V::deleteReferenceEdge));
}
