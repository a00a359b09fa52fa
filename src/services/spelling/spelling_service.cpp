/*
 * Loads one Hunspell dictionary, chosen by the user's setting or the program's locale, and answers
 * spelling questions under the single mutex in State, which guards the dictionary, the answer
 * cache and the accepted words. The constructor reads the personal word list and the setting at
 * once; later changes to either are written by the serial worker, so settled() and the destructor
 * are where those writes are known to be done. No dictionary loads until reload() runs through
 * setChoice or setProgramLanguage, and until then every word counts as correct.
 */
#include "services/spelling/spelling_service.h"

#include "services/store/safe_file_writer.h"
#include "services/store/serial_worker.h"
#include "services/store/storage_error.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <atomic>
#include <hunspell/hunspell.hxx>

namespace {

// A word list this large is not the user's; it is read no further.
constexpr qint64 kMaxWordsFileBytes = 4 * 1024 * 1024;
// Longer words are counted as correct, get no suggestions, cannot be added, and make a word list
// line invalid.
constexpr int kMaxWordLength = 100;
// Atomic so current() can be read from checking threads; the destructor clears it only while it
// still points at that service.
std::atomic<SpellingService*> g_current{nullptr};

// The part before the first underscore, lowercased: "fr_CA" gives "fr", "EN" gives "en".
QString languageOf(const QString& name) {
    return name.section(QLatin1Char('_'), 0, 0).toLower();
}

} // namespace

// Everything a check reads or fills, kept together so the one mutex covers it; cache is mutable
// because const checks add answers.
struct SpellingService::State {
    mutable std::mutex mutex;
    std::unique_ptr<Hunspell> hunspell;
    QString language;
    QByteArray encoding;
    // Keyed by the normalized word; emptied when the dictionary changes and whenever it grows past
    // 200000 entries.
    mutable QHash<QString, bool> cache;
    QStringList personal;
    QSet<QString> accepted; // personal and ignored words
    // Set when the file exists but could not be read whole; saveWords clears it once a copy aside
    // has been scheduled.
    bool damaged = false;
    QByteArray wordsFile; // what the worker writes next

    // An empty encoding stands for UTF-8; a word the dictionary's charset cannot hold becomes an
    // empty string, which checkLocked counts as correct.
    std::string encode(const QString& word) const {
        if (encoding.isEmpty())
            return word.toStdString();
        QStringEncoder encoder(encoding.constData());
        const QByteArray bytes = encoder.encode(word);
        return encoder.hasError() ? std::string() : bytes.toStdString();
    }
    // Turns the dictionary's suggestion bytes back into text with the same charset encode uses.
    QString decode(const std::string& bytes) const {
        if (encoding.isEmpty())
            return QString::fromStdString(bytes);
        QStringDecoder decoder(encoding.constData());
        return decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    }
};

SpellingService::SpellingService(QString folder, QStringList dictionaryFolders, QObject* parent)
    : QObject(parent), m_folder(std::move(folder)),
      m_dictionaryFolders(dictionaryFolders.isEmpty() ? systemDictionaryFolders()
                                                      : std::move(dictionaryFolders)),
      m_state(std::make_unique<State>()), m_worker(std::make_unique<SerialWorker>(true)) {
    QFile words(QDir(m_folder).filePath(QString::fromLatin1(wordsFileName)));
    if (words.exists()) {
        QStringList list;
        // A file that cannot be opened or exceeds 4 MiB is not read at all: the personal list
        // stays empty, and the next save copies the old file aside before replacing it.
        if (!words.open(QIODevice::ReadOnly) || words.size() > kMaxWordsFileBytes) {
            m_state->damaged = true;
        } else {
            // A partly bad file still yields the words that parsed, but is flagged damaged.
            m_state->damaged = !parseWords(words.readAll(), list);
            m_state->personal = list;
            for (const QString& word : list)
                m_state->accepted.insert(word);
        }
    }
    QFile setting(QDir(m_folder).filePath(QString::fromLatin1(settingFileName)));
    // A missing, oversized or unrecognized setting leaves m_choice empty, which means following
    // the program's language.
    if (setting.open(QIODevice::ReadOnly) && setting.size() < 1024) {
        const QString value = QString::fromUtf8(setting.readAll()).trimmed();
        // Only values this program writes; anything else follows the program's language.
        if (value == QLatin1String(off) ||
            value.contains(QRegularExpression(QStringLiteral("^[A-Za-z_]{2,16}$"))))
            m_choice = value;
    }
}

SpellingService::~SpellingService() {
    SpellingService* self = this;
    // The swap succeeds only if the global still points here, so destroying a service that is not
    // current leaves the current one alone.
    g_current.compare_exchange_strong(self, nullptr);
    m_worker.reset(); // finishes the writes asked for
}

SpellingService* SpellingService::current() {
    return g_current.load();
}

void SpellingService::setCurrent(SpellingService* service) {
    g_current.store(service);
}

QStringList SpellingService::systemDictionaryFolders() {
    // A colon-separated list overrides the built-in folders; empty entries are dropped.
    const QString fromEnvironment = qEnvironmentVariable("ZARNMAP_DICTIONARY_DIRS");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return {QStringLiteral("/usr/share/hunspell"), QStringLiteral("/usr/share/myspell"),
            QStringLiteral("/usr/share/myspell/dicts")};
}

// The first folder that holds a language wins, and within a folder the files are taken in name
// order. Example: "en_US.dic" beside "en_US.aff" yields en_US, while "hyph_en_US.dic" fails the
// name pattern.
QList<SpellingService::Dictionary> SpellingService::installedIn(const QStringList& folders) {
    QList<Dictionary> found;
    QSet<QString> seen;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        const QStringList dics =
            dir.entryList({QStringLiteral("*.dic")}, QDir::Files | QDir::Readable, QDir::Name);
        for (const QString& dic : dics) {
            // completeBaseName keeps everything before the last dot, so "de_DE.dic" gives "de_DE".
            const QString language = QFileInfo(dic).completeBaseName();
            const QString aff = dir.filePath(language + QStringLiteral(".aff"));
            // Hyphenation and thesaurus files share the folder; only letters and "_" name a language.
            if (seen.contains(language) || !QFile::exists(aff) ||
                !language.contains(QRegularExpression(QStringLiteral("^[a-z]{2,3}(_[A-Z]{2})?$"))))
                continue;
            seen.insert(language);
            found.append({language, aff, dir.filePath(dic)});
        }
    }
    return found;
}

// Traces: "fr-CA" with {fr_FR, fr_CA} gives fr_CA (exact, with a country); "fr" with {fr, fr_FR}
// gives fr_FR, as the main country beats the bare name; "en_IN" with {en_GB, en_US} gives en_US;
// "pt_BR" with only {pt_PT} gives pt_PT from the last loop.
QString SpellingService::bestLanguage(const QString& localeName, const QStringList& installed) {
    QString name = localeName;
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    const QString language = languageOf(name);
    const QString main = language + QLatin1Char('_') + language.toUpper(); // fr_FR, de_DE
    // A bare language ("fr") means its main country, as the settings name it.
    if (installed.contains(name) && name.contains(QLatin1Char('_')))
        return name;
    if (installed.contains(main))
        return main;
    if (installed.contains(name))
        return name;
    if (language == QLatin1String("en") && installed.contains(QStringLiteral("en_US")))
        return QStringLiteral("en_US");
    for (const QString& candidate : installed) {
        if (languageOf(candidate) == language)
            return candidate;
    }
    return {};
}

QStringList SpellingService::installedLanguages() const {
    QStringList names;
    for (const Dictionary& dictionary : installedIn(m_dictionaryFolders))
        names.append(dictionary.language);
    return names;
}

void SpellingService::setChoice(const QString& choice) {
    if (choice == m_choice)
        return;
    m_choice = choice;
    saveSetting();
    reload();
}

void SpellingService::setProgramLanguage(const QString& localeName) {
    // An unchanged locale still reloads while checking is on but no dictionary is loaded.
    if (localeName == m_programLanguage && (m_state->hunspell || m_choice == QLatin1String(off)))
        return;
    m_programLanguage = localeName;
    reload();
}

QString SpellingService::activeLanguage() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->hunspell ? m_state->language : QString();
}

// A chosen language that is not installed falls back to the locale's best match; "off" leaves
// wanted empty, which unloads the dictionary. Example: choice "de_DE" with only en_US installed
// and locale "en_GB" loads en_US.
void SpellingService::reload() {
    QString wanted;
    const QList<Dictionary> installed = installedIn(m_dictionaryFolders);
    QStringList names;
    for (const Dictionary& dictionary : installed)
        names.append(dictionary.language);
    if (m_choice != QLatin1String(off)) {
        wanted = m_choice.isEmpty() || !names.contains(m_choice) ? bestLanguage(m_programLanguage, names)
                                                                 : m_choice;
    }
    {
        std::lock_guard lock(m_state->mutex);
        // Nothing changed: the same language is already loaded, or nothing is wanted and nothing
        // is loaded; no changed() is emitted then.
        if (wanted == m_state->language && (m_state->hunspell || wanted.isEmpty()))
            return;
        // Cleared first so that when no installed dictionary matches `wanted`, checking becomes
        // inactive; cached answers belonged to the old dictionary.
        m_state->hunspell.reset();
        m_state->language.clear();
        m_state->cache.clear();
        for (const Dictionary& dictionary : installed) {
            if (dictionary.language != wanted)
                continue;
            auto hunspell = std::make_unique<Hunspell>(QFile::encodeName(dictionary.affPath).constData(),
                                                       QFile::encodeName(dictionary.dicPath).constData());
            // Uppercased so "utf-8" also matches; UTF-8 or an unnamed encoding is stored empty,
            // which makes encode and decode use UTF-8 directly.
            const QByteArray encoding = QByteArray(hunspell->get_dict_encoding().c_str()).toUpper();
            m_state->encoding = encoding == "UTF-8" || encoding.isEmpty() ? QByteArray() : encoding;
            m_state->hunspell = std::move(hunspell);
            m_state->language = wanted;
        }
    }
    // Emitted after the lock is released, so slots may call back into the service.
    Q_EMIT changed();
}

// The caller holds the mutex and a dictionary is loaded. The order is accepted words, then cache,
// then length limit, then the dictionary, then fallback readings. A reading counts only when each
// of its parts is correct, and the first such reading ends the search. Depth 0 and depth 1 may
// split further, depth 2 may not, so a word is split at most twice; every part's answer is cached
// on the way.
bool SpellingService::checkLocked(const QString& word, int depth) const {
    const QString plain = spell_words::normalized(word);
    if (m_state->accepted.contains(plain))
        return true;
    const auto known = m_state->cache.constFind(plain);
    if (known != m_state->cache.cend())
        return *known;
    bool correct = plain.size() > kMaxWordLength; // not a word a dictionary can judge
    if (!correct) {
        const std::string encoded = m_state->encode(plain);
        // An empty encoding result means the word cannot be written in the dictionary's charset,
        // so it is not flagged.
        correct = encoded.empty() || m_state->hunspell->spell(encoded);
    }
    if (!correct && depth < 2) {
        for (const QStringList& reading : spell_words::fallbackReadings(plain)) {
            correct = std::all_of(reading.begin(), reading.end(),
                                  [&](const QString& part) { return checkLocked(part, depth + 1); });
            if (correct)
                break;
        }
    }
    // Dropping the whole cache bounds its memory; answers are simply recomputed afterwards.
    if (m_state->cache.size() > 200000)
        m_state->cache.clear();
    m_state->cache.insert(plain, correct);
    return correct;
}

bool SpellingService::isCorrect(const QString& word) const {
    std::lock_guard lock(m_state->mutex);
    // Without a dictionary every word passes.
    return !m_state->hunspell || checkLocked(word, 0);
}

// Answers only from the accepted words and the cache, never calling Hunspell, so callers can
// decide whether a full check is needed.
std::optional<bool> SpellingService::cachedAnswer(const QString& word) const {
    std::lock_guard lock(m_state->mutex);
    if (!m_state->hunspell)
        return true;
    const QString plain = spell_words::normalized(word);
    if (m_state->accepted.contains(plain))
        return true;
    const auto known = m_state->cache.constFind(plain);
    if (known == m_state->cache.cend())
        return std::nullopt;
    return *known;
}

QList<spell_words::Span> SpellingService::misspelled(QStringView text) const {
    QList<spell_words::Span> wrong;
    for (const spell_words::Span& span : spell_words::words(text)) {
        // One word at a time, so a long text checked on a worker never holds the interface's checks.
        std::lock_guard lock(m_state->mutex);
        // If the dictionary is unloaded midway, the whole result is empty rather than partial.
        if (!m_state->hunspell)
            return {};
        // Spans keep their offsets in `text`, so callers can mark the words in place.
        if (!checkLocked(text.mid(span.start, span.length).toString(), 0))
            wrong.append(span);
    }
    return wrong;
}

QStringList SpellingService::suggestions(const QString& word, int count) const {
    QStringList out;
    std::lock_guard lock(m_state->mutex);
    // Empty decodes and duplicates after decoding are dropped; the loop stops once `count` texts
    // are collected.
    if (!m_state->hunspell || word.size() > kMaxWordLength)
        return out;
    for (const std::string& suggestion :
         m_state->hunspell->suggest(m_state->encode(spell_words::normalized(word)))) {
        const QString text = m_state->decode(suggestion);
        if (!text.isEmpty() && !out.contains(text))
            out.append(text);
        if (out.size() >= count)
            break;
    }
    return out;
}

QStringList SpellingService::personalWords() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->personal;
}

void SpellingService::addToDictionary(const QString& word) {
    // Rejected words never reach the file: it holds one word per line, so text with a newline,
    // empty text or overlong text is refused.
    const QString plain = spell_words::normalized(word).trimmed();
    if (plain.isEmpty() || plain.size() > kMaxWordLength || plain.contains(QLatin1Char('\n')))
        return;
    {
        std::lock_guard lock(m_state->mutex);
        // A word already listed causes no write and no signal.
        if (m_state->personal.contains(plain))
            return;
        m_state->personal.append(plain);
        m_state->accepted.insert(plain);
    }
    saveWords();
    Q_EMIT changed();
}

// Added only to the accepted set, never to personal, so it is not written and lasts only as long
// as this object. The cache needs no clearing because accepted words are looked up first.
void SpellingService::ignore(const QString& word) {
    {
        std::lock_guard lock(m_state->mutex);
        m_state->accepted.insert(spell_words::normalized(word));
    }
    Q_EMIT changed();
}

bool SpellingService::wordListWasDamaged() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->damaged;
}

// An empty task queued behind the earlier writes; its future completes once the worker has reached
// it.
QFuture<void> SpellingService::settled() {
    return m_worker->run([] {});
}

// Example: "a\r\n\nb\na\n" gives ["a","b"] and true, because the CR is stripped, the blank line
// skipped and the repeated "a" kept once. A line with a control character, a replacement character
// from bad UTF-8, or too many characters makes the result false, yet the lines after it are still
// read.
bool SpellingService::parseWords(const QByteArray& text, QStringList& words) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString decoded = decoder.decode(text);
    bool valid = !decoder.hasError();
    for (QString line : decoded.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        const bool control = std::any_of(line.begin(), line.end(), [](QChar c) {
            return c.category() == QChar::Other_Control || c == QChar::ReplacementCharacter;
        });
        if (control || line.size() > kMaxWordLength) {
            valid = false;
            continue;
        }
        if (!words.contains(line))
            words.append(line);
    }
    return valid;
}

// Each word is followed by a newline, so an empty list gives empty bytes; parseWords reads the
// output back into the same list.
QByteArray SpellingService::serialiseWords(const QStringList& words) {
    QByteArray out;
    for (const QString& word : words)
        out += word.toUtf8() + '\n';
    return out;
}

void SpellingService::saveWords() {
    QByteArray text;
    bool keepAside = false;
    {
        std::lock_guard lock(m_state->mutex);
        // The text is snapshotted under the lock so the worker writes a consistent list; damaged
        // is cleared at once, so only the first save after a bad read copies the file aside.
        text = serialiseWords(m_state->personal);
        keepAside = m_state->damaged;
        m_state->damaged = false;
    }
    const QString folder = m_folder;
    QFuture<void> written = m_worker->run([folder, text, keepAside] {
        if (!QDir().mkpath(folder))
            throw StorageError(folder, QStringLiteral("the folder cannot be created"));
        const QString path = QDir(folder).filePath(QString::fromLatin1(wordsFileName));
        // A list that could not be read whole is never replaced silently.
        if (keepAside && QFile::exists(path)) {
            // The name carries a UTC timestamp down to milliseconds, so successive copies do not
            // overwrite each other.
            const QString aside = QDir(folder).filePath(
                QStringLiteral("zarn_words.damaged-%1.txt")
                    .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"))));
            if (!QFile::copy(path, aside))
                throw StorageError(aside, QStringLiteral("the damaged file cannot be kept aside"));
        }
        SafeFileWriter().write(
            path, [&text](JsonFileStream& stream) { stream.write(text.constData(), text.size()); });
    });
    // The continuation runs in this object's thread; only a StorageError thrown by the write
    // becomes saveFailed.
    written.then(this, [] {}).onFailed(this, [this](const StorageError& error) {
        Q_EMIT saveFailed(error.reason());
    });
}

void SpellingService::saveSetting() {
    const QString folder = m_folder;
    // The trailing newline is removed by the trim in the constructor; an empty choice saves a bare
    // newline, which reads back as "follow the program's language".
    const QByteArray text = m_choice.toUtf8() + '\n';
    m_worker->post([folder, text] {
        try {
            QDir().mkpath(folder);
            SafeFileWriter().write(
                QDir(folder).filePath(QString::fromLatin1(settingFileName)),
                [&text](JsonFileStream& stream) { stream.write(text.constData(), text.size()); });
        } catch (...) {
            // The setting stays in memory; the next change writes it again.
        }
    });
}
