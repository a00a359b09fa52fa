/*
 * Defines the text accessors by expanding the texts_all.def rows twice: once as methods and once
 * as a list of entries. It also chooses which of the two static text sets a language list gets.
 * Every accessor picks the French or English literal by the set's flag, and counted texts go
 * through counted. languageOf reduces language names to a lower-case canonical code before they
 * are compared with "en" and "fr". An override can replace the system's languages, and
 * systemLanguages returns it first.
 */
#include "l10n/app_localizations.h"

#include <QHash>
#include <QRegularExpression>
#include <optional>
#include <stdexcept>

namespace {

inline QString pick(bool french, const char* en, const char* fr) {
    return QString::fromUtf8(french ? fr : en);
}

// A function-local static, so the override exists before any caller and is shared by all of them;
// unset means the system's list.
std::optional<QStringList>& languageOverride() {
    static std::optional<QStringList> value;
    return value;
}

QString languageOf(const QString& localeName) {
    // "fr-CA", "fr_FR", "fr" all name French.
    QString code = localeName;
    // The name is cut at the first separator, so "fr_FR.UTF-8" and "fr-CA" both give "fr". "FR"
    // becomes "fr" in the canonical step.
    const qsizetype cut = code.indexOf(QRegularExpression(QStringLiteral("[-_.@]")));
    if (cut >= 0)
        code.truncate(cut);
    return canonicalLanguageCode(code);
}

} // namespace

#define ZTEXT(name, en, fr)                                                                                        \
    QString AppLocalizations::name() const { return pick(m_french, en, fr); }
#define ZTEXT_ARG(name, en, fr)                                                                                    \
    QString AppLocalizations::name(const QString& a) const { return pick(m_french, en, fr).arg(a); }
#define ZTEXT_ARG2(name, en, fr)                                                                                   \
    QString AppLocalizations::name(const QString& a, const QString& b) const {                                    \
        return pick(m_french, en, fr).arg(a, b);                                                                   \
    }
#define ZCOUNT(name, enZero, enOne, enOther, frZero, frOne, frOther)                                               \
    QString AppLocalizations::name(qint64 n) const {                                                              \
        return m_french ? counted(n, frZero, frOne, frOther) : counted(n, enZero, enOne, enOther);                 \
    }
#include "l10n/texts_all.def"
#undef ZTEXT
#undef ZTEXT_ARG
#undef ZTEXT_ARG2
#undef ZCOUNT

QString AppLocalizations::counted(qint64 n, const char* zero, const char* one, const char* other) {
    // A null zero form falls through, so 0 then takes the other form with "0" in place of %1.
    // Negative counts also take the other form.
    if (n == 0 && zero)
        return QString::fromUtf8(zero);
    if (n == 1)
        return QString::fromUtf8(one);
    return QString::fromUtf8(other).arg(QString::number(n));
}

QList<AppLocalizations::Entry> AppLocalizations::allEntries() {
    QList<Entry> entries;
#define ZTEXT(name, en, fr) entries.append({#name, en, fr});
#define ZTEXT_ARG(name, en, fr) entries.append({#name, en, fr});
#define ZTEXT_ARG2(name, en, fr) entries.append({#name, en, fr});
// The zero row is added only when one of the languages has a zero form. #name " (one)" joins into
// one literal, such as "name (one)".
#define ZCOUNT(name, enZero, enOne, enOther, frZero, frOne, frOther)                                               \
    if (enZero || frZero)                                                                                          \
        entries.append({#name " (zero)", enZero, frZero});                                                         \
    entries.append({#name " (one)", enOne, frOne});                                                                \
    entries.append({#name " (other)", enOther, frOther});
#include "l10n/texts_all.def"
#undef ZTEXT
#undef ZTEXT_ARG
#undef ZTEXT_ARG2
#undef ZCOUNT
    return entries;
}

QString canonicalLanguageCode(const QString& code) {
    // The deprecated ISO 639 codes that locale handling maps to their current form.
    static const QHash<QString, QString> aliases = {
        {QStringLiteral("iw"), QStringLiteral("he")}, {QStringLiteral("in"), QStringLiteral("id")},
        {QStringLiteral("ji"), QStringLiteral("yi")}, {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")}, {QStringLiteral("tl"), QStringLiteral("fil")},
        {QStringLiteral("sh"), QStringLiteral("sr")}, {QStringLiteral("no"), QStringLiteral("nb")},
    };
    // The code is lower-cased before the lookup, so "IW" gives "he". A code with no alias comes
    // back lower-cased.
    const QString lower = code.toLower();
    return aliases.value(lower, lower);
}

bool isSupportedLocale(const QLocale& locale) {
    const QString code = languageOf(locale.name());
    return code == QLatin1String("en") || code == QLatin1String("fr");
}

const AppLocalizations& lookupAppLocalizations(const QLocale& locale) {
    // Each set is built once and kept for the program's life, so the returned references stay
    // valid and one language always yields the same object.
    static const AppLocalizationsEn english;
    static const AppLocalizationsFr french;
    const QString code = languageOf(locale.name());
    if (code == QLatin1String("en"))
        return english;
    if (code == QLatin1String("fr"))
        return french;
    throw std::invalid_argument(
        QStringLiteral("AppLocalizations: unsupported locale \"%1\"").arg(locale.name()).toStdString());
}

QStringList systemLanguages() {
    // An override replaces the system's list, even when the override is an empty list.
    if (languageOverride())
        return *languageOverride();
    return QLocale::system().uiLanguages();
}

void overrideSystemLanguages(const std::optional<QStringList>& languages) { languageOverride() = languages; }

const AppLocalizations& systemL10n() {
    const QStringList languages = systemLanguages();
    // Only the first language counts: {"de", "fr"} gives English here, while
    // l10nForPreferredLanguages would give French.
    const QString first = languages.isEmpty() ? QString() : languageOf(languages.first());
    return lookupAppLocalizations(QLocale(first == QLatin1String("fr") ? QLocale::French : QLocale::English));
}

const AppLocalizations& l10nForPreferredLanguages(const QStringList& uiLanguages) {
    // Earlier languages win: {"de-DE", "fr-CA", "en"} gives French. A list with neither language,
    // or an empty list, gives English.
    for (const QString& language : uiLanguages) {
        const QString code = languageOf(language);
        if (code == QLatin1String("en") || code == QLatin1String("fr"))
            return lookupAppLocalizations(QLocale(code));
    }
    return lookupAppLocalizations(QLocale(QLocale::English));
}
