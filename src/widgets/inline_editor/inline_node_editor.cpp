/*
 * Hosts one node's text editor: a format toolbar band on top and a transparent text field below.
 * begin loads the node's text, ranges, font and zoom while m_ended is set, so loading reports
 * nothing. It then clears undo and queues focus and select-all for when the editor is shown. Real
 * edits reach onTextChanged, which compares the text with m_lastText, redraws the ranges and
 * reports the draft. Toolbar commands rewrite m_ranges or the text for the selection and return
 * focus to the field. A focus loss is checked one event later: it submits unless a toolbar
 * interaction is under way.
 */
#include "widgets/inline_editor/inline_node_editor.h"

#include "widgets/inline_editor/node_format_toolbar.h"
#include "widgets/inline_editor/node_text_field.h"
#include "widgets/inline_editor/style_range_highlighter.h"
#include "widgets/inline_editor/styled_text_format.h"
#include "widgets/spelling/spelling_menu.h"

#include <QTextBlock>
#include <QTimer>

using text_style_ranges::StyleCommand;

InlineNodeEditor::InlineNodeEditor(QWidget* parent) : CanvasInlineEditor(parent) {
    // The container takes no focus itself; through the focus proxy, focus requests land on the
    // field.
    setFocusPolicy(Qt::NoFocus);
    m_toolbar = new NodeFormatToolbar(this);
    m_field = new NodeTextField(this);
    // A transparent field and viewport let whatever is under the editor show through.
    m_field->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
    m_field->viewport()->setAutoFillBackground(false);
    setFocusProxy(m_field);
    m_highlighter = new StyleRangeHighlighter(m_field->document());
    new TextEditSpelling(m_field, m_highlighter);

    connect(m_field, &QTextEdit::textChanged, this, &InlineNodeEditor::onTextChanged);
    connect(m_field, &NodeTextField::submitRequested, this, &InlineNodeEditor::submit);
    connect(m_field, &NodeTextField::cancelRequested, this, &InlineNodeEditor::cancel);
    connect(m_field, &NodeTextField::focusLost, this, &InlineNodeEditor::onFocusLost);
    connect(m_toolbar, &NodeFormatToolbar::styleRequested, this,
            [this](StyleCommand command, double size) { applyStyle(command, size); });
    connect(m_toolbar, &NodeFormatToolbar::bulletsRequested, this, &InlineNodeEditor::applyBullets);
    connect(m_toolbar, &NodeFormatToolbar::interactionBegan, this,
            &InlineNodeEditor::beginToolbarInteraction);
    connect(m_toolbar, &NodeFormatToolbar::interactionEnded, this, &InlineNodeEditor::endToolbarInteraction);
}

InlineNodeEditor::~InlineNodeEditor() {
    // Makes every handler return early while the child widgets are torn down.
    m_ended = true;
}

void InlineNodeEditor::setLook(const NodeTextStyle& style, const ColorScheme& scheme) {
    m_style = style;
    m_scheme = scheme;
}

void InlineNodeEditor::begin(const ZarnNode& node, double zoom) {
    begin(node, zoom, m_style, m_scheme);
}

double InlineNodeEditor::toolbarHeight() const {
    // The band keeps its pixel height, so in map units it shrinks as zoom grows: at zoom 2 it
    // counts as half its pixel height. The 0.01 floor avoids dividing by zero.
    return NodeFormatToolbar::kBandHeight / std::max(m_zoom, 0.01);
}

void InlineNodeEditor::begin(const ZarnNode& node, double zoom, const NodeTextStyle& style,
                             const ColorScheme& scheme) {
    m_ended = true; // no reports while the field is filled
    m_scheme = scheme;
    m_nodeId = node.id();
    m_ranges = node.textStyles();
    m_style = style;
    m_zoom = zoom;
    m_toolbar->setScheme(scheme);
    m_field->setEnded(false);
    m_field->document()->setDefaultFont(styled_text_format::baseFont(style, zoom));
    // textChanged fires here but is ignored while m_ended is set. m_lastText then becomes the
    // baseline that later edits must differ from.
    m_field->setPlainText(node.text());
    m_lastText = m_field->toPlainText();
    QTextCursor all(m_field->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat block;
    // Proportional height in percent, so a lineHeight of 1.2 becomes 120 %.
    block.setLineHeight(style.lineHeight * 100, QTextBlockFormat::ProportionalHeight);
    all.mergeBlockFormat(block);
    // Undo cannot step back into the loading of this text.
    m_field->document()->clearUndoRedoStacks();
    m_highlighter->setStyle(style, zoom);
    m_highlighter->setRanges(normalizedStyles());
    m_highlighter->recheck();
    m_focusCheckPending = false;
    m_toolbarInteraction = false;
    m_ended = false;
    m_selectAllPending = true;
    // A visible editor gets no new showEvent, so a queued call with no event runs the select-all
    // path instead.
    if (isVisible())
        QTimer::singleShot(0, this, [this] { showEvent(nullptr); });
}

void InlineNodeEditor::showEvent(QShowEvent* event) {
    if (event)
        QWidget::showEvent(event);
    if (!m_selectAllPending || m_ended)
        return;
    m_selectAllPending = false;
    // After the first frame: focus and the whole text selected.
    QTimer::singleShot(0, this, [this] {
        if (m_ended)
            return;
        m_field->setFocus(Qt::OtherFocusReason);
        m_field->selectAll();
    });
}

void InlineNodeEditor::end() {
    m_ended = true;
    m_field->setEnded(true);
}

void InlineNodeEditor::placeOver(const QRect& nodeBox) {
    setGeometry(nodeBox.adjusted(0, -NodeFormatToolbar::kBandHeight, 0, 0));
}

void InlineNodeEditor::resizeEvent(QResizeEvent*) {
    const int band = NodeFormatToolbar::kBandHeight;
    m_toolbar->setGeometry(0, 0, width(), band);
    // Half the zoomed padding on each side: with kTextPadding 12 at zoom 2, that is 12 pixels. The
    // field's height never goes below 0.
    const int pad = int(std::lround(kTextPadding * m_zoom * 0.5));
    m_field->setGeometry(
        QRect(0, band, width(), std::max(0, height() - band)).adjusted(pad, pad, -pad, -pad));
}

void InlineNodeEditor::setZoom(double zoom) {
    // An unchanged or non-positive zoom is ignored.
    if (zoom == m_zoom || zoom <= 0)
        return;
    m_zoom = zoom;
    m_field->document()->setDefaultFont(styled_text_format::baseFont(m_style, zoom));
    m_highlighter->setStyle(m_style, zoom);
    // Lays out the children again, since the padding depends on zoom.
    resizeEvent(nullptr);
}

void InlineNodeEditor::setTextColor(const QColor& color) {
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::Text, color);
    m_field->setPalette(palette);
}

QString InlineNodeEditor::text() const {
    return m_field->toPlainText();
}

QList<ZarnTextStyleRange> InlineNodeEditor::normalizedStyles() const {
    // characterCount includes the final paragraph separator, so "abc" counts 4 and the ranges are
    // clamped to 3.
    return text_style_ranges::normalized(m_ranges, int(m_field->document()->characterCount() - 1));
}

void InlineNodeEditor::onTextChanged() {
    if (m_ended)
        return;
    // Redrawing the ranges also reports a change of the document; only real edits count.
    const QString current = m_field->toPlainText();
    if (current == m_lastText)
        return;
    m_lastText = current;
    refreshStyles();
    Q_EMIT draftTextChanged(current);
    Q_EMIT draftStylesChanged(normalizedStyles());
}

void InlineNodeEditor::refreshStyles() {
    // The ranges are tied to offsets, so any edit can move which characters they fall on.
    m_highlighter->setRanges({});
    m_highlighter->setRanges(normalizedStyles());
}

void InlineNodeEditor::applyStyle(StyleCommand command, double fontSize) {
    if (m_ended)
        return;
    const QTextCursor cursor = m_field->textCursor();
    if (!cursor.hasSelection())
        return;
    const int length = int(m_lastText.size());
    // Rewrites the ranges over the selection's half-open span [selectionStart, selectionEnd) of a
    // text of the given length.
    m_ranges = text_style_ranges::applyCommand(m_ranges, cursor.selectionStart(), cursor.selectionEnd(),
                                               length, command, fontSize);
    m_highlighter->setRanges(normalizedStyles());
    Q_EMIT draftStylesChanged(normalizedStyles());
    // A click on the toolbar may have taken focus, so it is returned to the field.
    keepFieldFocused();
}

void InlineNodeEditor::applyBullets() {
    if (m_ended)
        return;
    const QTextCursor cursor = m_field->textCursor();
    if (!cursor.hasSelection())
        return;
    const std::optional<text_style_ranges::BulletResult> result = text_style_ranges::applyBullets(
        m_field->toPlainText(), cursor.selectionStart(), cursor.selectionEnd());
    // When there is no result, the text and the selection stay as they were.
    if (!result)
        return;
    // One edit step, so the field's own undo takes it back whole.
    QTextCursor edit(m_field->document());
    edit.beginEditBlock();
    edit.select(QTextCursor::Document);
    // Replacing the whole document fires textChanged, so onTextChanged reports the new text and
    // re-applies the ranges.
    edit.insertText(result->text);
    edit.endEditBlock();
    QTextCursor selection(m_field->document());
    // Selects the rewritten lines again, with the anchor at their start.
    selection.setPosition(result->selectionStart);
    selection.setPosition(result->selectionEnd, QTextCursor::KeepAnchor);
    m_field->setTextCursor(selection);
    keepFieldFocused();
}

void InlineNodeEditor::moveCaretToStart() {
    if (m_ended)
        return;
    QTextCursor cursor = m_field->textCursor();
    cursor.movePosition(QTextCursor::Start);
    m_field->setTextCursor(cursor);
}

void InlineNodeEditor::moveCaretToEnd() {
    if (m_ended)
        return;
    QTextCursor cursor = m_field->textCursor();
    cursor.movePosition(QTextCursor::End);
    m_field->setTextCursor(cursor);
}

void InlineNodeEditor::submit() {
    if (m_ended)
        return;
    // Ending first means a focus loss or text change caused by the owner's response reports
    // nothing more.
    end();
    Q_EMIT commitRequested();
}

void InlineNodeEditor::cancel() {
    if (m_ended)
        return;
    end();
    Q_EMIT cancelRequested();
}

void InlineNodeEditor::keepFieldFocused() {
    if (!m_ended && isVisible() && !m_field->hasFocus())
        m_field->setFocus(Qt::OtherFocusReason);
}

void InlineNodeEditor::endToolbarInteraction() {
    // Queued, so a focus check that onFocusLost queued earlier runs first and still sees
    // m_toolbarInteraction set.
    QTimer::singleShot(0, this, [this] {
        if (m_ended)
            return;
        m_toolbarInteraction = false;
        keepFieldFocused();
    });
}

void InlineNodeEditor::onFocusLost() {
    // A pending flag collapses repeated focus losses into one deferred check.
    if (m_focusCheckPending || m_ended)
        return;
    m_focusCheckPending = true;
    // After the frame: the toolbar may have taken the pointer meanwhile; anywhere else saves.
    QTimer::singleShot(0, this, [this] {
        m_focusCheckPending = false;
        // Nothing to do if the editor has closed or been hidden, or if the field has focus again.
        if (m_ended || !isVisible() || m_field->hasFocus())
            return;
        if (m_toolbarInteraction)
            m_field->setFocus(Qt::OtherFocusReason);
        else
            submit();
    });
}
