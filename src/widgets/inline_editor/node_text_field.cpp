/*
 * Provides a multi-line QTextEdit for a node label, with wrapped, horizontally centred plain text.
 * It is centred vertically through a top viewport margin, recomputed whenever the document size or
 * the widget size changes. keyPressEvent handles its own chords before the base class. Typing and
 * pasting are both limited by room() to kMaxLength characters. After setEnded(true), keys and
 * pastes are dropped.
 */
#include "widgets/inline_editor/node_text_field.h"

#include "utils/keyboard_shortcuts.h"
#include "widgets/inline_editor/styled_text_format.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>

NodeTextField::NodeTextField(QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setCursorWidth(2);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    // Tab moves the focus instead of inserting a tab character.
    setTabChangesFocus(true);
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document()->setDefaultTextOption(option);
    document()->setDocumentMargin(2);
    // Re-centres each time the text reflows, not only on resize.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &NodeTextField::recentre);
}

void NodeTextField::recentre() {
    // Adding the current top margin back gives the full height. Example: a 40 px viewport with a
    // 10 px margin is 50 px in all; a 30 px document leaves 20 px free, so top stays 10.
    const int free = viewport()->height() + viewportMargins().top() - int(document()->size().height());
    const int top = std::max(0, free / 2);
    // Only an actual change is applied, which avoids needless viewport relayouts.
    if (viewportMargins().top() != top)
        setViewportMargins(0, top, 0, 0);
}

void NodeTextField::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    recentre();
}

void NodeTextField::keyPressEvent(QKeyEvent* event) {
    if (m_ended) {
        event->accept();
        return;
    }
    const int key = event->key();
    // The keypad flag is stripped, so keypad Enter with Ctrl submits like Return does.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (keyboard_shortcuts::isEnterKey(key) && mods == Qt::ControlModifier) {
        Q_EMIT submitRequested();
        return;
    }
    if (key == Qt::Key_Escape && mods == Qt::NoModifier) {
        Q_EMIT cancelRequested();
        return;
    }
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && mods == Qt::NoModifier) {
        // Up and Down jump to the very ends of the whole text, multi-line or not.
        QTextCursor cursor = textCursor();
        cursor.movePosition(key == Qt::Key_Up ? QTextCursor::Start : QTextCursor::End);
        setTextCursor(cursor);
        return;
    }
    // Plain Enter and Shift+Enter fall through to the base class, which inserts a line break.
    if (keyboard_shortcuts::isEnterKey(key) && mods != Qt::NoModifier && mods != Qt::ShiftModifier) {
        // Other chords with Enter are not line breaks; let the editor's handlers see them.
        event->ignore();
        return;
    }
    // Printable input that would exceed the limit is dropped whole, not cut.
    if (!event->text().isEmpty() && event->text().at(0).isPrint() && room() < event->text().size())
        return;
    QTextEdit::keyPressEvent(event);
}

int NodeTextField::room() const {
    const QTextCursor cursor = textCursor();
    // characterCount counts the final paragraph separator, hence the minus one.
    const int length = document()->characterCount() - 1;
    // The selection is replaced, so it frees space. Example: 9995 characters with 3 selected
    // leaves 10000 − 9995 + 3 = 8. The result never goes below 0.
    return std::max(0, kMaxLength - length + (cursor.selectionEnd() - cursor.selectionStart()));
}

void NodeTextField::focusOutEvent(QFocusEvent* event) {
    QTextEdit::focusOutEvent(event);
    Q_EMIT focusLost();
}

bool NodeTextField::canInsertFromMimeData(const QMimeData* source) const {
    // Any payload with a text form is accepted; rich formats are reduced to text on insert.
    return source->hasText();
}

void NodeTextField::insertFromMimeData(const QMimeData* source) {
    if (m_ended || !source->hasText())
        return;
    QString text = styled_text_format::sanitizedInput(source->text());
    // Long pastes are cut to the remaining room rather than refused.
    text.truncate(room());
    textCursor().insertText(text);
    ensureCursorVisible();
}
