/*
 * Tests the app's English and French text sets and how a locale, or a list of system languages,
 * picks one of them. bothSetsAreComplete walks every entry once and checks three things: names are
 * unique, both texts are present, and both use the same placeholders. Data-driven slots check
 * which locales are supported and what the first and later preferred languages decide, and another
 * checks the counted helper that picks a singular or plural text. cleanup drops the
 * system-language override that systemLanguageUsesOnlyTheFirst sets, so one row's languages never
 * reach the next.
 */
#include "l10n/app_localizations.h"

#include <QRegularExpression>
#include <QTest>

class TstAppLocalizations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs cleanup after each test function, and after each data row of a data-driven one.
    void cleanup() { overrideSystemLanguages(std::nullopt); }

    void bothSetsAreComplete() {
        // Matches a percent sign and one digit, so "%12" is found as "%1".
        const QRegularExpression placeholder(QStringLiteral("%\\d"));
        QSet<QString> names;
        for (const auto& entry : AppLocalizations::allEntries()) {
            const QString name = QString::fromUtf8(entry.name);
            // Names gather across all entries, so a repeat fails at its second entry.
            QVERIFY2(!names.contains(name), qPrintable("duplicate " + name));
            names.insert(name);
            // Checks for a non-null pointer whose first character is not NUL, so an empty text
            // fails too.
            QVERIFY2(entry.english && *entry.english, qPrintable("no English for " + name));
            QVERIFY2(entry.french && *entry.french, qPrintable("no French for " + name));
            auto holes = [&](const char* text) {
                QStringList found;
                for (auto it = placeholder.globalMatch(QString::fromUtf8(text)); it.hasNext();)
                    found << it.next().captured();
                found.sort();
                return found;
            };
            // Sorting lets the two languages place placeholders in different orders, but each one
            // must occur equally often in both texts.
            QCOMPARE(holes(entry.english), holes(entry.french));
        }
    }

    void lookupByLanguage_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected"); // empty: unsupported
        QTest::newRow("en") << "en" << "en";
        QTest::newRow("en_GB") << "en_GB" << "en";
        QTest::newRow("fr_CA") << "fr_CA" << "fr";
        QTest::newRow("es") << "es" << "";
        QTest::newRow("he") << "he" << "";
    }
    void lookupByLanguage() {
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        // For "en_GB", the language alone decides, giving "en". For "es", isSupportedLocale is
        // false and the lookup throws instead of falling back.
        QCOMPARE(isSupportedLocale(QLocale(locale)), !expected.isEmpty());
        if (expected.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, lookupAppLocalizations(QLocale(locale)));
        } else {
            QCOMPARE(lookupAppLocalizations(QLocale(locale)).localeName(), expected);
        }
    }

    void systemLanguageUsesOnlyTheFirst_data() {
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("screens");
        QTest::newRow("french") << QStringList{"fr-BE"} << "fr" << "fr";
        QTest::newRow("spanish") << QStringList{"es-ES"} << "en" << "en";
        // The system text set follows only the first language: German is unsupported, so it is
        // English. l10nForPreferredLanguages goes on to French.
        QTest::newRow("german then french") << QStringList{"de-DE", "fr-FR"} << "en" << "fr";
        QTest::newRow("none") << QStringList{} << "en" << "en";
    }
    void systemLanguageUsesOnlyTheFirst() {
        QFETCH(QStringList, languages);
        QFETCH(QString, system);
        QFETCH(QString, screens);
        overrideSystemLanguages(languages);
        QCOMPARE(systemL10n().localeName(), system);
        QCOMPARE(l10nForPreferredLanguages(languages).localeName(), screens);
    }

    void countedForms_data() {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("withZero");
        QTest::addColumn<QString>("withoutZero");
        // With a zero text, 0 uses it. With nullptr, 0 takes the plural form with n put in for %1,
        // giving "0 things".
        QTest::newRow("0") << qint64(0) << "none" << "0 things";
        QTest::newRow("1") << qint64(1) << "one thing" << "one thing";
        QTest::newRow("2") << qint64(2) << "2 things" << "2 things";
        QTest::newRow("1000") << qint64(1000) << "1000 things" << "1000 things";
    }
    void countedForms() {
        QFETCH(qint64, n);
        QFETCH(QString, withZero);
        QFETCH(QString, withoutZero);
        QCOMPARE(AppLocalizations::counted(n, "none", "one thing", "%1 things"), withZero);
        QCOMPARE(AppLocalizations::counted(n, nullptr, "one thing", "%1 things"), withoutZero);
    }

    void sharedTexts() {
        const auto& en = lookupAppLocalizations(QLocale("en"));
        const auto& fr = lookupAppLocalizations(QLocale("fr"));
        QCOMPARE(en.cancel(), QString("Cancel"));
        QCOMPARE(fr.editNode(), QString::fromUtf8("Modifier le nœud"));
        // isFrench is checked both ways, so a set answering true for both languages fails.
        QVERIFY(fr.isFrench() && !en.isFrench());
    }
};

QTEST_GUILESS_MAIN(TstAppLocalizations)
#include "tst_app_localizations.moc"
