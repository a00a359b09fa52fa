#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// Which parts of a text are words to check for spelling, as a pure function of the text.
namespace spell_words {

struct Span {
    int start = 0;
    int length = 0;
    int end() const { return start + length; }
    bool operator==(const Span&) const = default;
};

// The words worth checking, left to right. A word is a run of letters that may hold apostrophes
// (' or ’) and hyphens between letters ("l'homme", "don't", "peut-être"). Skipped: words holding
// digits, words in capitals ("NASA"), single letters, and whole addresses (e-mail, "://", "www.").
QList<Span> words(QStringView text);

// The word as a dictionary wants it: typographic apostrophes made straight.
QString normalized(QStringView word);

// Readings of a word the dictionary may accept when it refuses the whole: what follows an elided
// article or pronoun ("l'", "qu'", "jusqu'"), and the parts of a hyphenated word. Empty when there is
// none. A word is correct when the dictionary accepts it, or every part of one reading.
QList<QStringList> fallbackReadings(const QString& word);

} // namespace spell_words
