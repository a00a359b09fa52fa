/*
 * Hosts a frameless, transparent plain text field inside the inline editor and turns its keys into
 * editor signals. begin loads a node's text without emitting a draft, selects it and applies the
 * zoom, and setZoom scales the font and margins. The key filter sends Escape as a cancel and an
 * unshifted Return or Enter as a commit. Shift+Enter passes through to the field and inserts a
 * line break.
 */
#include "widgets/canvas/canvas_plain_text_editor.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <cmath>

CanvasPlainTextEditor::CanvasPlainTextEditor(QWidget* parent)
    : CanvasInlineEditor(parent), m_edit(new QPlainTextEdit(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_edit);
    m_edit->setFrameShape(QFrame::NoFrame);
    // The node box is drawn by the canvas underneath.
    m_edit->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The filter sees each key before the field does, so Return is taken before it can insert a
    // newline.
    m_edit->installEventFilter(this);
    setFocusProxy(m_edit);
    connect(m_edit, &QPlainTextEdit::textChanged, this,
            [this] { Q_EMIT draftTextChanged(m_edit->toPlainText()); });
}

void CanvasPlainTextEditor::begin(const ZarnNode& node, double zoom) {
    // Blocks textChanged while the node's own text loads, so no draftTextChanged fires for text
    // the user did not type.
    const QSignalBlocker blocker(m_edit);
    m_edit->setPlainText(node.text());
    m_edit->selectAll();
    setZoom(zoom);
}

void CanvasPlainTextEditor::setZoom(double zoom) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setBold(true);
    // Example: zoom 0.5 gives 8 px, and zoom 0.1 gives 2 px, which is raised to the 4 px floor.
    font.setPixelSize(std::max(4, int(std::lround(16 * zoom))));
    m_edit->setFont(font);
    layout()->setContentsMargins(int(16 * zoom), int(13 * zoom), int(16 * zoom), int(13 * zoom));
}

bool CanvasPlainTextEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            Q_EMIT cancelRequested();
            return true;
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & Qt::ShiftModifier)) {
            Q_EMIT commitRequested();
            return true;
        }
    }
    return CanvasInlineEditor::eventFilter(watched, event);
}
