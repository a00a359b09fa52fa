#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTextCursor>
#include <functional>

class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTextCursor;
class QTextDocument;
class QTextEdit;
class SpellHighlighter;

namespace spelling_menu {

// Puts the entries for a misspelled word at `position` of `text` at the top of `menu`: up to five
// suggestions (a click calls `replace(start, length, suggestion)`), "Add to dictionary" and
// "Ignore", in the program's language. Nothing when the word there is spelled right or checking is off.
bool addEntries(QMenu& menu, const QString& text, int position,
                const std::function<void(int start, int length, const QString& suggestion)>& replace);

} // namespace spelling_menu

// Spelling for a multi-line field (QTextEdit or QPlainTextEdit): the underline (a plain
// SpellHighlighter unless the field already has one) and the word's entries in its context menu.
class TextEditSpelling : public QObject {
    Q_OBJECT

public:
    explicit TextEditSpelling(QTextEdit* edit, SpellHighlighter* highlighter = nullptr);
    explicit TextEditSpelling(QPlainTextEdit* edit);
    SpellHighlighter* highlighter() const { return m_highlighter; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_viewport = nullptr;
    std::function<QTextCursor(QPoint)> m_cursorAt;
    std::function<QMenu*(QPoint)> m_standardMenu;
    SpellHighlighter* m_highlighter = nullptr;
};

// Spelling for a one-line field (map title, arrow caption): QLineEdit draws no character formats of
// its own, so the underline goes in as input-method formats, redrawn when a word is finished.
class LineEditSpelling : public QObject {
    Q_OBJECT

public:
    explicit LineEditSpelling(QLineEdit* edit);
    // Underlines the misspelled words now (also called when a word is finished or the text is set).
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onTextEdited();

    QLineEdit* m_edit;
    QString m_shown; // the text the underline was made for
    bool m_applying = false;
};
