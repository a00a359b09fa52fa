#pragma once

#include "utils/spell_words.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>
#include <optional>

class Hunspell;
class SerialWorker;

// Spelling for every text field: a Hunspell dictionary chosen by the program's language or by the
// user, the user's own words ("zarn_words.txt" beside the preferences) and the words ignored for this
// session. Checking is thread-safe, so long texts are checked on a worker; answers are cached, so a
// word costs the dictionary once.
class SpellingService : public QObject {
    Q_OBJECT

public:
    static constexpr const char* wordsFileName = "zarn_words.txt";
    static constexpr const char* settingFileName = "zarn_spelling.txt";
    // The setting's value that turns checking off; an empty one follows the program's language.
    static constexpr const char* off = "off";

    struct Dictionary {
        QString language; // "en_US", "fr_FR"
        QString affPath;
        QString dicPath;
    };

    // Reads the word list and the setting from `folder` at once (both small). `dictionaryFolders`
    // empty: the system's folders.
    explicit SpellingService(QString folder, QStringList dictionaryFolders = {}, QObject* parent = nullptr);
    // Waits for the writes already asked for.
    ~SpellingService() override;

    // The one the interface's text fields use; none in tests that do not set it.
    static SpellingService* current();
    static void setCurrent(SpellingService* service);

    static QStringList systemDictionaryFolders();
    // Dictionaries found in the folders, by language name, without duplicates.
    static QList<Dictionary> installedIn(const QStringList& folders);
    // The installed dictionary for a language ("fr", "fr_CA", "en-GB"): the same name, else the same
    // language in its main country, else any of the language; empty when none.
    static QString bestLanguage(const QString& localeName, const QStringList& installed);

    QStringList installedLanguages() const;
    // "" (the program's language), "off", or a language name.
    QString choice() const { return m_choice; }
    void setChoice(const QString& choice);
    // The program's language ("fr_FR"); followed when the choice is "".
    void setProgramLanguage(const QString& localeName);
    // The language checked now; empty when checking is off or no dictionary loads.
    QString activeLanguage() const;
    bool isActive() const { return !activeLanguage().isEmpty(); }

    // Whether the word (as found by spell_words::words) is spelled right; true while inactive.
    bool isCorrect(const QString& word) const;
    // The cached answer, without asking the dictionary; none when not known yet.
    std::optional<bool> cachedAnswer(const QString& word) const;
    // The misspelled words of a text, in order.
    QList<spell_words::Span> misspelled(QStringView text) const;
    // Up to `count` corrections, the dictionary's best first.
    QStringList suggestions(const QString& word, int count = 5) const;

    // The user's own words, kept in the word list file.
    QStringList personalWords() const;
    void addToDictionary(const QString& word);
    // Accepted until the program quits.
    void ignore(const QString& word);
    // True when the word list could not be read whole; it is kept aside before the next write.
    bool wordListWasDamaged() const;
    // Finishes when every write asked so far is on disk.
    QFuture<void> settled();

    // The word list's text and back (pure): one word a line, UTF-8. False when the text is not a
    // valid list (bad UTF-8, control characters); the words that could be read are still given.
    static bool parseWords(const QByteArray& text, QStringList& words);
    static QByteArray serialiseWords(const QStringList& words);

Q_SIGNALS:
    // The dictionary, the setting or the accepted words changed: texts should be checked again.
    void changed();
    // A write failed; the words stay accepted in memory.
    void saveFailed(const QString& reason);

private:
    struct State;
    void reload();
    void saveWords();
    void saveSetting();
    bool checkLocked(const QString& word, int depth) const;

    QString m_folder;
    QStringList m_dictionaryFolders;
    QString m_choice;
    QString m_programLanguage;
    std::unique_ptr<State> m_state;
    std::unique_ptr<SerialWorker> m_worker;
};
