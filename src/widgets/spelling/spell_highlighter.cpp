#include "widgets/spelling/spell_highlighter.h"

#include "services/spelling/spelling_service.h"

#include <QFutureWatcher>
#include <QGuiApplication>
#include <QPalette>
#include <QWidget>
#include <QtConcurrent>

SpellHighlighter::SpellHighlighter(QTextDocument* document)
    : QSyntaxHighlighter(static_cast<QObject*>(document)), m_service(SpellingService::current()) {
    if (m_service)
        connect(m_service, &SpellingService::changed, this, &SpellHighlighter::rehighlight,
                Qt::UniqueConnection);
    // Connected before the highlighter's own reformatting, so the typed position is known when it runs.
    connect(document, &QTextDocument::contentsChange, this, &SpellHighlighter::onContentsChange);
    setDocument(document);
}

void SpellHighlighter::onContentsChange(int position, int removed, int added) {
    // One typed character: the word it belongs to waits until it is finished.
    m_typingAt = (added == 1 && removed == 0) ? position + 1 : -1;
}

void SpellHighlighter::recheck() {
    m_typingAt = -1;
    ++m_generation;
    const QString text = document() ? document()->toPlainText() : QString();
    if (!m_service || !m_service->isActive() || text.size() <= kLongText) {
        rehighlight();
        return;
    }
    // Until the worker answers, unknown words are not underlined.
    rehighlight();
    const int generation = m_generation;
    QPointer<SpellingService> service = m_service;
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        if (generation == m_generation)
            rehighlight();
    });
    watcher->setFuture(QtConcurrent::run([service, text] {
        if (service)
            service->misspelled(text);
    }));
}

void SpellHighlighter::highlightBlock(const QString& text) {
    highlightText(text);
    if (m_service != SpellingService::current()) {
        m_service = SpellingService::current();
        if (m_service)
            connect(m_service, &SpellingService::changed, this, &SpellHighlighter::rehighlight,
                    Qt::UniqueConnection);
    }
    if (!m_service || !m_service->isActive())
        return;
    const int blockStart = currentBlock().position();
    // Light text means a dark background, where the usual red falls below 3:1: a lighter red there.
    const QObject* up = document()->parent();
    while (up && !up->isWidgetType())
        up = up->parent();
    const auto* owner = static_cast<const QWidget*>(up);
    const QColor ink = (owner ? owner->palette() : QGuiApplication::palette()).color(QPalette::Text);
    const QColor waveColor = ink.lightness() > 128 ? QColor(0xff, 0x6b, 0x6b) : QColor(0xd3, 0x2f, 0x2f);
    const bool longText = document()->characterCount() > kLongText;
    for (const spell_words::Span& span : spell_words::words(text)) {
        if (m_typingAt >= 0 && blockStart + span.end() == m_typingAt)
            continue;
        const QString word = text.mid(span.start, span.length);
        // Long texts: only what the worker already answered; the rest comes when it finishes.
        const std::optional<bool> known = m_service->cachedAnswer(word);
        const bool correct = known ? *known : (longText && m_typingAt < 0) || m_service->isCorrect(word);
        if (correct)
            continue;
        for (int i = span.start; i < span.end(); ++i) {
            QTextCharFormat f = format(i);
            f.setUnderlineStyle(QTextCharFormat::WaveUnderline);
            f.setUnderlineColor(waveColor);
            setFormat(i, 1, f);
        }
    }
}
