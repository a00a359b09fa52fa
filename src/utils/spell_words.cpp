/*
 * Finds the spans of a text worth spell-checking and prepares words for a dictionary. words()
 * walks whitespace-separated chunks, drops any chunk that looks like an address, and inside the
 * rest grows runs of word characters that an apostrophe or hyphen may join before a letter; each
 * run then passes the skip test. normalized() makes every accepted apostrophe and hyphen the plain
 * one, and fallbackReadings() builds its alternatives from that normalized form.
 */
#include "utils/spell_words.h"

namespace spell_words {

namespace {

// Every character accepted here is rewritten to the straight apostrophe by normalized().
bool isApostrophe(QChar c) {
    return c == QLatin1Char('\'') || c.unicode() == 0x2019 || c.unicode() == 0x02BC;
}

// Every character accepted here is rewritten to the plain hyphen by normalized().
bool isHyphen(QChar c) {
    return c == QLatin1Char('-') || c.unicode() == 0x2010 || c.unicode() == 0x2011;
}

// Marks count so that combining accents stay inside a word.
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c.isMark();
}

// Addresses are skipped whole: the text between two spaces that looks like one.
bool looksLikeAddress(QStringView chunk) {
    return chunk.contains(QLatin1Char('@')) || chunk.contains(QLatin1String("://")) ||
           chunk.startsWith(QLatin1String("www."), Qt::CaseInsensitive);
}

// Any digit or numeric character skips the word at once. Otherwise a word is kept only with at
// least two letters, one of them not upper case: "NASA" and "a" are skipped, "Paris" is kept.
bool skipped(QStringView word) {
    int letters = 0;
    bool lower = false;
    for (const QChar c : word) {
        if (c.isDigit() || c.isNumber())
            return true;
        if (c.isLetter()) {
            ++letters;
            lower = lower || !c.isUpper();
        }
    }
    return letters < 2 || !lower;
}

} // namespace

QList<Span> words(QStringView text) {
    QList<Span> found;
    const int size = int(text.size());
    int chunkStart = 0;
    while (chunkStart < size) {
        while (chunkStart < size && text[chunkStart].isSpace())
            ++chunkStart;
        int chunkEnd = chunkStart;
        while (chunkEnd < size && !text[chunkEnd].isSpace())
            ++chunkEnd;
        const QStringView chunk = text.mid(chunkStart, chunkEnd - chunkStart);
        // An address chunk is skipped whole, punctuation included.
        if (!looksLikeAddress(chunk)) {
            int i = chunkStart;
            while (i < chunkEnd) {
                // Characters that are not letters, numbers or marks are stepped over, so leading
                // quotes or brackets never start a word.
                if (!isWordChar(text[i])) {
                    ++i;
                    continue;
                }
                const int start = i;
                // A joiner extends the word only when a letter follows it inside the chunk: the
                // apostrophe in "don't" joins, while a trailing hyphen in "well-" ends the word
                // before it.
                while (i < chunkEnd) {
                    if (isWordChar(text[i])) {
                        ++i;
                    } else if ((isApostrophe(text[i]) || isHyphen(text[i])) && i + 1 < chunkEnd &&
                               text[i + 1].isLetter()) {
                        i += 2; // joined between letters
                    } else {
                        break;
                    }
                }
                const QStringView word = text.mid(start, i - start);
                // A skipped run has still advanced i, so the scan resumes after it.
                if (!skipped(word))
                    found.append({start, i - start});
            }
        }
        // The next pass of the outer loop skips the whitespace that ended this chunk.
        chunkStart = chunkEnd;
    }
    return found;
}

QString normalized(QStringView word) {
    QString out = word.toString();
    for (QChar& c : out) {
        if (isApostrophe(c))
            c = QLatin1Char('\'');
        else if (isHyphen(c))
            c = QLatin1Char('-');
    }
    return out;
}

QList<QStringList> fallbackReadings(const QString& word) {
    QList<QStringList> readings;
    // Working on the normalized form lets typographic apostrophes and hyphens match the plain ones
    // tested below.
    const QString plain = normalized(word);
    // An elided word before the first apostrophe: "l'", "d'", "qu'", "jusqu'", "lorsqu'".
    const qsizetype apostrophe = plain.indexOf(QLatin1Char('\''));
    static const QStringList elided{
        QStringLiteral("c"),     QStringLiteral("d"),     QStringLiteral("j"),      QStringLiteral("l"),
        QStringLiteral("m"),     QStringLiteral("n"),     QStringLiteral("s"),      QStringLiteral("t"),
        QStringLiteral("qu"),    QStringLiteral("jusqu"), QStringLiteral("lorsqu"), QStringLiteral("puisqu"),
        QStringLiteral("quoiqu")};
    // The prefix must be non-empty, something must follow the apostrophe, and the prefix must be
    // in the list ignoring case: "L'homme" yields the reading ["homme"].
    if (apostrophe > 0 && apostrophe + 1 < plain.size() && elided.contains(plain.left(apostrophe).toLower()))
        readings.append({plain.mid(apostrophe + 1)});
    // Hyphen parts form one reading together, with empty parts and single letters dropped:
    // "peut-être" yields ["peut", "être"]. "l'homme-orchestre" yields both ["homme-orchestre"] and
    // ["l'homme", "orchestre"].
    if (plain.contains(QLatin1Char('-'))) {
        QStringList parts;
        for (const QString& part : plain.split(QLatin1Char('-'), Qt::SkipEmptyParts)) {
            // Single letters pass; a part may itself be elided ("l'homme-orchestre").
            if (part.size() > 1)
                parts.append(part);
        }
        if (!parts.isEmpty())
            readings.append(parts);
    }
    return readings;
}

} // namespace spell_words
