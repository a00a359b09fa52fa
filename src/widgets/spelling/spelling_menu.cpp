/*
 * Adds spelling help to standard text editors. addEntries finds the word at a position and, when
 * the active SpellingService marks it wrong, puts suggestions, Add to dictionary and Ignore into a
 * context menu; the editor classes supply the text, the position and a callback that does the
 * replacement. TextEditSpelling watches a QTextEdit or QPlainTextEdit viewport and leaves
 * underlines to a SpellHighlighter. LineEditSpelling draws its own underlines as input-method text
 * formats and recomputes them after finished words, focus loss, service changes and menu use.
 */
#include "widgets/spelling/spelling_menu.h"

#include "l10n/app_localizations.h"
#include "services/spelling/spelling_service.h"
#include "widgets/spelling/spell_highlighter.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <memory>

namespace spelling_menu {

// Returns true only when entries were added: with no active service, no word at position or a
// correct word, the menu stays untouched. A position counts as inside a word from its start up to
// and including its end, so in "helo world" both 0 and 4 pick "helo". Only the first word
// containing the position is examined.
bool addEntries(QMenu& menu, const QString& text, int position,
                const std::function<void(int, int, const QString&)>& replace) {
    SpellingService* service = SpellingService::current();
    if (!service || !service->isActive())
        return false;
    const AppLocalizations& l10n = systemL10n();
    for (const spell_words::Span& span : spell_words::words(text)) {
        if (position < span.start || position > span.end())
            continue;
        const QString word = text.mid(span.start, span.length);
        if (service->isCorrect(word))
            return false;
        // value(0) gives null on an empty menu, and insertActions with a null anchor appends, so
        // the entries go before the first standard entry or make up the whole menu.
        QAction* first = menu.actions().value(0);
        QList<QAction*> added;
        const QStringList suggestions = service->suggestions(word, 5);
        for (const QString& suggestion : suggestions) {
            auto* action = new QAction(suggestion, &menu);
            QFont font = action->font();
            font.setBold(true);
            action->setFont(font);
            // The menu is the connection's context, so the connection ends with the menu; span and
            // suggestion are copied for the later click.
            QObject::connect(action, &QAction::triggered, &menu,
                             [replace, span, suggestion] { replace(span.start, span.length, suggestion); });
            added.append(action);
        }
        if (suggestions.isEmpty()) {
            auto* none = new QAction(l10n.writingNoSuggestion(), &menu);
            none->setEnabled(false);
            added.append(none);
        }
        auto* separator = new QAction(&menu);
        separator->setSeparator(true);
        added.append(separator);
        // Held as a QPointer so Add and Ignore do nothing if the service is gone by the time they
        // fire.
        QPointer<SpellingService> target = service;
        auto* add = new QAction(l10n.writingAddToDictionary(), &menu);
        QObject::connect(add, &QAction::triggered, &menu, [target, word] {
            if (target)
                target->addToDictionary(word);
        });
        auto* ignore = new QAction(l10n.writingIgnoreWord(), &menu);
        QObject::connect(ignore, &QAction::triggered, &menu, [target, word] {
            if (target)
                target->ignore(word);
        });
        added.append(add);
        added.append(ignore);
        if (first) {
            auto* separator2 = new QAction(&menu);
            separator2->setSeparator(true);
            added.append(separator2);
        }
        menu.insertActions(first, added);
        return true;
    }
    return false;
}

} // namespace spelling_menu

TextEditSpelling::TextEditSpelling(QTextEdit* edit, SpellHighlighter* highlighter)
    : QObject(edit), m_viewport(edit->viewport()),
      m_cursorAt([edit](QPoint at) { return edit->cursorForPosition(at); }),
      m_standardMenu([edit](QPoint at) { return edit->createStandardContextMenu(at); }),
      m_highlighter(highlighter ? highlighter : new SpellHighlighter(edit->document())) {
    // Context-menu events of a scroll-area editor arrive at its viewport, so the filter sits
    // there.
    m_viewport->installEventFilter(this);
}

TextEditSpelling::TextEditSpelling(QPlainTextEdit* edit)
    : QObject(edit), m_viewport(edit->viewport()),
      m_cursorAt([edit](QPoint at) { return edit->cursorForPosition(at); }),
      m_standardMenu([edit](QPoint at) { return edit->createStandardContextMenu(at); }),
      m_highlighter(new SpellHighlighter(edit->document())) {
    m_viewport->installEventFilter(this);
    m_highlighter->recheck();
}

bool TextEditSpelling::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_viewport || event->type() != QEvent::ContextMenu)
        return QObject::eventFilter(watched, event);
    auto* menuEvent = static_cast<QContextMenuEvent*>(event);
    // The cursor at the click point, not the editor's own cursor, picks the word. Its in-block
    // position matches block.text(), and blockStart turns the span back into document positions in
    // the replacement.
    const QTextCursor at = m_cursorAt(menuEvent->pos());
    const QTextBlock block = at.block();
    // The menu, and the actions addEntries parents to it, are deleted when this call returns after
    // exec.
    std::unique_ptr<QMenu> menu(m_standardMenu(menuEvent->pos()));
    QPointer<QTextDocument> document = at.document();
    const int blockStart = block.position();
    spelling_menu::addEntries(*menu, block.text(), at.positionInBlock(),
                              [document, blockStart](int start, int length, const QString& suggestion) {
                                  if (!document)
                                      return;
                                  QTextCursor cursor(document);
                                  cursor.setPosition(blockStart + start);
                                  cursor.setPosition(blockStart + start + length, QTextCursor::KeepAnchor);
                                  cursor.insertText(suggestion);
                              });
    menu->exec(menuEvent->globalPos());
    // The event is consumed, so the viewport does not open a menu of its own as well.
    return true;
}

LineEditSpelling::LineEditSpelling(QLineEdit* edit) : QObject(edit), m_edit(edit) {
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textEdited, this, &LineEditSpelling::onTextEdited);
    // Refreshes text set from code while the field is unfocused. m_applying skips changes that
    // arrive while refresh sends its own event, and m_shown skips text that is already underlined.
    connect(edit, &QLineEdit::textChanged, this, [this] {
        if (!m_applying && m_edit->text() != m_shown && !m_edit->hasFocus())
            refresh();
    });
    // Leaving the field also checks the word that was still being typed.
    connect(edit, &QLineEdit::editingFinished, this, &LineEditSpelling::refresh);
    if (SpellingService* service = SpellingService::current())
        connect(service, &SpellingService::changed, this, &LineEditSpelling::refresh);
    refresh();
}

void LineEditSpelling::onTextEdited() {
    // Checked when a word is finished: after a space or punctuation, not in the middle of typing.
    const QString text = m_edit->text();
    const int cursor = m_edit->cursorPosition();
    // "helo " with the cursor at 5 ends in a space and refreshes, while "hel" with the cursor at 3
    // ends in a letter and waits; a cursor at 0 also refreshes.
    if (cursor == 0 || cursor > text.size() || !text[cursor - 1].isLetterOrNumber())
        refresh();
}

void LineEditSpelling::refresh() {
    SpellingService* service = SpellingService::current();
    const QString text = m_edit->text();
    m_shown = text;
    QList<QInputMethodEvent::Attribute> attributes;
    const int cursor = m_edit->cursorPosition();
    if (service && service->isActive()) {
        // While the field has focus, the word ending right at the cursor is still being typed and
        // is not underlined.
        const bool typing =
            m_edit->hasFocus() && cursor > 0 && cursor <= text.size() && text[cursor - 1].isLetterOrNumber();
        QTextCharFormat format;
        format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        // A lighter red on a dark field, as in the other editors.
        format.setUnderlineColor(m_edit->palette().color(QPalette::Text).lightness() > 128
                                     ? QColor(0xff, 0x6b, 0x6b)
                                     : QColor(0xd3, 0x2f, 0x2f));
        // In "my helo" with the cursor at 7, "helo" starts at 3, so its format starts at 3 − 7 =
        // −4.
        for (const spell_words::Span& span : service->misspelled(text)) {
            if (typing && span.end() == cursor)
                continue;
            // Input-method formats count from the cursor.
            attributes.append({QInputMethodEvent::TextFormat, span.start - cursor, span.length, format});
        }
    }
    m_applying = true;
    // An empty commit string carrying only formats changes no text. With no active service the
    // list is empty, so the old underlines are cleared.
    QInputMethodEvent event(QString(), attributes);
    QCoreApplication::sendEvent(m_edit, &event);
    m_applying = false;
}

bool LineEditSpelling::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_edit || event->type() != QEvent::ContextMenu)
        return QObject::eventFilter(watched, event);
    auto* menuEvent = static_cast<QContextMenuEvent*>(event);
    std::unique_ptr<QMenu> menu(m_edit->createStandardContextMenu());
    // The position under the mouse, not the text cursor, picks the word.
    const int position = m_edit->cursorPositionAt(menuEvent->pos());
    QPointer<QLineEdit> edit = m_edit;
    spelling_menu::addEntries(*menu, m_edit->text(), position,
                              [edit](int start, int length, const QString& suggestion) {
                                  if (!edit)
                                      return;
                                  edit->setSelection(start, length);
                                  edit->insert(suggestion);
                              });
    menu->exec(menuEvent->globalPos());
    // Runs after the menu closes, so the underlines reflect a replacement, an added word or an
    // ignored word.
    refresh();
    return true;
}
