/*
 * Shows the selected node of a map as one rounded box centred in the widget, and edits its text in
 * place with an InlineNodeEditor. requestEdit or beginEditing start a draft copied from the node.
 * The editor's signals keep m_draftText and m_draftStyles current and resize the box, and
 * commitEditing or cancelEditing close the edit and report through m_actions. setMap closes an
 * edit whose node is gone, and clicks either commit an open edit or report a selection or a canvas
 * tap.
 */
#include "screens/editor_canvas_slot.h"

#include "utils/node_layout.h"
#include "widgets/inline_editor/inline_node_editor.h"
#include "widgets/inline_editor/node_text_field.h"

#include <QMouseEvent>
#include <QPainter>

EditorCanvasSlot::EditorCanvasSlot(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    m_editor = new InlineNodeEditor(this);
    m_editor->hide();
    connect(m_editor, &InlineNodeEditor::draftTextChanged, this, [this](const QString& text) {
        m_draftText = text;
        placeEditor(); // the box grows with the text
    });
    connect(m_editor, &InlineNodeEditor::draftStylesChanged, this,
            [this](const QList<ZarnTextStyleRange>& styles) { m_draftStyles = styles; });
    connect(m_editor, &InlineNodeEditor::commitRequested, this, &EditorCanvasSlot::commitEditing);
    connect(m_editor, &InlineNodeEditor::cancelRequested, this, &EditorCanvasSlot::cancelEditing);
}

void EditorCanvasSlot::setLook(const ColorScheme& scheme, const QString& accessibleName, const QString& fieldName) {
    m_scheme = scheme;
    setAccessibleName(accessibleName);
    m_editor->textField()->setAccessibleName(fieldName);
    m_editor->setTextColor(scheme.onPrimaryContainer);
    update();
}

void EditorCanvasSlot::setMap(const ZarnMap& map, const std::optional<QString>& selectedNodeId) {
    m_map = map;
    m_selectedNodeId = selectedNodeId;
    // The node being edited disappeared: close without saving.
    if (m_editingNodeId && !map.findNode(*m_editingNodeId)) {
        m_editor->end();
        m_editor->hide();
        m_editingNodeId.reset();
        if (m_actions.onEditingEnded)
            m_actions.onEditingEnded();
    }
    update();
}

void EditorCanvasSlot::requestEdit(const std::optional<QString>& nodeId, int signal) {
    // A repeated signal value is ignored, so passing the same value again neither reopens nor
    // restarts an edit.
    if (signal == m_lastEditSignal)
        return;
    m_lastEditSignal = signal;
    if (!nodeId || !m_map.findNode(*nodeId) || !m_actions.updateNodeRichText)
        return;
    // An open edit, on this node or another, is committed before the new one begins.
    if (m_editingNodeId)
        commitEditing();
    beginEditing(*nodeId);
}

void EditorCanvasSlot::beginEditing(const QString& nodeId) {
    const ZarnNode* node = m_map.findNode(nodeId);
    if (!node)
        return;
    m_editingNodeId = nodeId;
    m_draftText = node->text();
    m_draftStyles = node->textStyles();
    m_editor->begin(*node, 1.0, NodeLayout::layoutTextStyle(), m_scheme);
    placeEditor();
    m_editor->show();
    m_editor->raise();
    update();
}

QRect EditorCanvasSlot::nodeBox() const {
    // The edited node wins over the selection. Its box is sized from the draft text, so it grows
    // while typing.
    const ZarnNode* node = m_editingNodeId ? m_map.findNode(*m_editingNodeId)
                                           : (m_selectedNodeId ? m_map.findNode(*m_selectedNodeId) : nullptr);
    if (!node)
        return {};
    const QString text = m_editingNodeId ? m_draftText : node->text();
    const QSizeF size = NodeLayout::sizeFor(*node, text, Qt::LeftToRight, 1.0, NodeLayout::layoutTextStyle());
    const QSize box(int(std::ceil(size.width())), int(std::ceil(size.height())));
    // Example: a 400×300 widget and a layout size of 120.3×40.2 give a 121×41 box at (139, 129).
    return QRect(QPoint((width() - box.width()) / 2, (height() - box.height()) / 2), box);
}

void EditorCanvasSlot::placeEditor() {
    if (m_editingNodeId)
        m_editor->placeOver(nodeBox());
    update();
}

void EditorCanvasSlot::resizeEvent(QResizeEvent*) {
    placeEditor();
}

void EditorCanvasSlot::commitEditing() {
    if (!m_editingNodeId)
        return;
    // Copied first because finishEditing clears m_editingNodeId.
    const QString id = *m_editingNodeId;
    const QString text = m_draftText;
    const QList<ZarnTextStyleRange> styles = m_draftStyles;
    finishEditing();
    const ZarnNode* node = m_map.findNode(id);
    // The trimmed draft is compared with the stored text, and the styles as they are. Nothing is
    // sent when both match, but onEditingEnded still fires.
    if (node && (text.trimmed() != node->text() || styles != node->textStyles())) {
        if (m_actions.updateNodeRichText)
            m_actions.updateNodeRichText(id, text, styles);
        else if (m_actions.updateNodeText)
            m_actions.updateNodeText(id, text);
    }
    if (m_actions.onEditingEnded)
        m_actions.onEditingEnded();
}

void EditorCanvasSlot::cancelEditing() {
    if (!m_editingNodeId)
        return;
    finishEditing();
    if (m_actions.onEditingEnded)
        m_actions.onEditingEnded();
}

void EditorCanvasSlot::finishEditing() {
    m_editingNodeId.reset();
    m_editor->end();
    m_editor->hide();
    update();
}

void EditorCanvasSlot::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // A click while editing only commits; it neither selects nor taps.
    if (m_editingNodeId) {
        commitEditing();
        return;
    }
    const QRect box = nodeBox();
    if (!box.isEmpty() && box.contains(event->position().toPoint())) {
        if (m_actions.onNodeSelected)
            m_actions.onNodeSelected(m_selectedNodeId);
        return;
    }
    if (m_actions.onCanvasTap)
        m_actions.onCanvasTap();
}

void EditorCanvasSlot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), m_scheme.surfaceContainerLowest);
    const QRect box = nodeBox();
    if (box.isEmpty())
        return;
    // A thicker outline marks the box being edited.
    painter.setPen(QPen(m_scheme.primary, m_editingNodeId ? 2 : 1.5));
    painter.setBrush(m_scheme.primaryContainer);
    // The half-pixel inset keeps the antialiased stroke inside the box.
    painter.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    // While editing, the inline editor shows the text, so none is drawn here.
    if (m_editingNodeId)
        return;
    // Reached only with a selection, since nodeBox was not empty and no edit is open.
    if (const ZarnNode* node = m_map.findNode(*m_selectedNodeId)) {
        QFont font(NodeLayout::layoutTextStyle().family);
        font.setPixelSize(int(NodeLayout::layoutTextStyle().fontSize));
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(m_scheme.onPrimaryContainer);
        painter.drawText(box.adjusted(12, 8, -12, -8), Qt::AlignCenter | Qt::TextWordWrap, node->text());
    }
}
