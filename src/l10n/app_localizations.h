#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>

// One set of interface texts. Every text exists in English and French; the sets are defined by the
// texts_*.def tables (one per area of the program), where each row holds both languages, so a text
// cannot exist in one language only.
//
//   ZTEXT(name, english, french)             -> QString name() const
//   ZTEXT_ARG(name, english, french)         -> QString name(const QString& a) const   ("%1" in the texts)
//   ZTEXT_ARG2(name, english, french)        -> QString name(const QString& a, const QString& b) const
//   ZCOUNT(name, enZero, enOne, enOther, frZero, frOne, frOther)
//                                            -> QString name(qint64 n) const  ("%1" in the other forms,
//                                               a zero form may be nullptr)
class AppLocalizations {
public:
    virtual ~AppLocalizations() = default;

    // "en" or "fr".
    const QString& localeName() const { return m_localeName; }
    bool isFrench() const { return m_french; }

#define ZTEXT(name, en, fr) QString name() const;
#define ZTEXT_ARG(name, en, fr) QString name(const QString& a) const;
#define ZTEXT_ARG2(name, en, fr) QString name(const QString& a, const QString& b) const;
#define ZCOUNT(name, enZero, enOne, enOther, frZero, frOne, frOther) QString name(qint64 n) const;
#include "l10n/texts_all.def"
#undef ZTEXT
#undef ZTEXT_ARG
#undef ZTEXT_ARG2
#undef ZCOUNT

    // Chooses among the forms of a counted message: the zero form for 0 when there is one, the
    // form for one for 1, otherwise the other form with the count in plain digits.
    static QString counted(qint64 n, const char* zero, const char* one, const char* other);

    struct Entry {
        const char* name;
        const char* english;
        const char* french;
    };
    // Every row of every table, counted messages as one row per form (for completeness checks).
    static QList<Entry> allEntries();

protected:
    AppLocalizations(QString localeName, bool french) : m_localeName(std::move(localeName)), m_french(french) {}

private:
    QString m_localeName;
    bool m_french;
};

class AppLocalizationsEn final : public AppLocalizations {
public:
    AppLocalizationsEn() : AppLocalizations(QStringLiteral("en"), false) {}
};

class AppLocalizationsFr final : public AppLocalizations {
public:
    AppLocalizationsFr() : AppLocalizations(QStringLiteral("fr"), true) {}
};

// The canonical form of a language code ("iw" -> "he", "in" -> "id", ...), lower case.
QString canonicalLanguageCode(const QString& code);

// True for the two languages the program speaks.
bool isSupportedLocale(const QLocale& locale);

// The set for the locale's language; throws std::invalid_argument naming any other locale.
const AppLocalizations& lookupAppLocalizations(const QLocale& locale);

// The set of the system's first preferred language: French when it is French, else English.
const AppLocalizations& systemL10n();

// The set the screens use: the first of the preferred languages that is English or French, else English.
const AppLocalizations& l10nForPreferredLanguages(const QStringList& uiLanguages);

// Tests and the command line may pin the language the system reports.
void overrideSystemLanguages(const std::optional<QStringList>& languages);
QStringList systemLanguages();
