#pragma once

#include <QPointer>
#include <QSet>
#include <QSyntaxHighlighter>

class SpellingService;

// Underlines misspelled words with a red wavy line over whatever a subclass draws first. The word
// being typed is left alone until it is finished; a long text is checked on a worker and underlined
// when the answers arrive, so typing never waits for the dictionary.
class SpellHighlighter : public QSyntaxHighlighter {
    Q_OBJECT

public:
    // Texts longer than this are checked on a worker when opened.
    static constexpr int kLongText = 2000;

    explicit SpellHighlighter(QTextDocument* document);

    // Checks the whole text again, on a worker when it is long (a new text was put in the editor).
    void recheck();

protected:
    void highlightBlock(const QString& text) final;
    // What the subclass draws under the underline.
    virtual void highlightText(const QString& text) { Q_UNUSED(text); }

private:
    void onContentsChange(int position, int removed, int added);

    QPointer<SpellingService> m_service;
    int m_typingAt = -1; // document position just after the last typed character
    int m_generation = 0;
};
