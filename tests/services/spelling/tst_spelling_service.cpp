/*
 * Exercises SpellingService against the installed en_US and fr_FR dictionaries. The program
 * language picks a dictionary unless a saved choice overrides it. misspelled returns spans that
 * the helper turns back into words. Personal words and the choice are kept under the directory
 * given to the constructor. Each test that reopens a directory first waits on settled(), so the
 * earlier instance has finished writing before a fresh one reads.
 */
#include "services/spelling/spelling_service.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A missing or unreadable file reads as empty, so comparisons fail on the content instead of
// aborting.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Turns each span's start and length back into its substring, so data rows can list the expected
// words.
QStringList misspelledWords(const SpellingService& service, const QString& text) {
    QStringList words;
    for (const spell_words::Span& span : service.misspelled(text))
        words.append(text.mid(span.start, span.length));
    return words;
}

} // namespace

class TestSpellingService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A service is built on m_dir only to ask which dictionaries exist; a QSKIP here skips every
    // test in the class.
    void initTestCase() {
        const QStringList installed = SpellingService(m_dir.path()).installedLanguages();
        if (!installed.contains(QStringLiteral("en_US")) || !installed.contains(QStringLiteral("fr_FR")))
            QSKIP("the en_US and fr_FR dictionaries are not installed");
    }

    void findsMisspelledWords_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("en: typo") << "en" << QStringLiteral("The teh quick fox") << QStringList{"teh"};
        QTest::newRow("en: apostrophes")
            << "en" << QStringLiteral("don't, won’t, the speaker's notes") << QStringList{};
        QTest::newRow("en: hyphens") << "en" << QStringLiteral("a well-known state-of-the-art talk")
                                     << QStringList{};
        QTest::newRow("en: hyphen with a typo")
            << "en" << QStringLiteral("a well-knwon idea") << QStringList{"well-knwon"};
        QTest::newRow("en: digits and capitals skipped")
            << "en" << QStringLiteral("NASA shows 3D slides on 2024-05-01 with mp3s") << QStringList{};
        QTest::newRow("en: addresses skipped")
            << "en"
            << QStringLiteral("write to jon@exmaple.com or see https://exmaple.org/slidez and www.zzqx.org")
            << QStringList{};
        // The spans come back in text order, across the line break.
        QTest::newRow("en: several") << "en" << QStringLiteral("I recieve the adress\nagain")
                                     << QStringList{"recieve", "adress"};
        QTest::newRow("fr: elisions")
            << "fr" << QStringLiteral("l'homme d’école qu'il jusqu'à aujourd'hui") << QStringList{};
        QTest::newRow("fr: hyphens") << "fr" << QStringLiteral("peut-être un porte-monnaie") << QStringList{};
        QTest::newRow("fr: typo after elision")
            << "fr" << QStringLiteral("l'hommme marche") << QStringList{"l'hommme"};
        QTest::newRow("fr: typo") << "fr" << QStringLiteral("la maisonn est belle") << QStringList{"maisonn"};
        QTest::newRow("fr: capitals and digits")
            << "fr" << QStringLiteral("L'ÉCOLE ouvre à 8h30") << QStringList{};
        // Under French, only "the" is expected to be flagged.
        QTest::newRow("fr: english word") << "fr" << QStringLiteral("the speaker") << QStringList{"the"};
    }
    void findsMisspelledWords() {
        QFETCH(QString, language);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        SpellingService service(m_dir.path());
        service.setProgramLanguage(language);
        // A bare program language resolves to the regional dictionary: "fr" to fr_FR, anything
        // else here to en_US.
        QCOMPARE(service.activeLanguage(),
                 language == QLatin1String("fr") ? QStringLiteral("fr_FR") : QStringLiteral("en_US"));
        QCOMPARE(misspelledWords(service, text), expected);
    }

    void suggestsCorrections() {
        SpellingService service(m_dir.path());
        service.setProgramLanguage(QStringLiteral("en_US"));
        QStringList suggestions = service.suggestions(QStringLiteral("recieve"));
        QVERIFY2(suggestions.contains(QStringLiteral("receive")), qPrintable(suggestions.join(',')));
        // Suggestions are capped at five.
        QVERIFY(suggestions.size() <= 5);
        // An explicit choice switches the dictionary even though the program language stays
        // English.
        service.setChoice(QStringLiteral("fr_FR"));
        suggestions = service.suggestions(QStringLiteral("maisonn"));
        QVERIFY2(suggestions.contains(QStringLiteral("maison")), qPrintable(suggestions.join(',')));
    }

    void settingChoosesOrTurnsOff() {
        QTemporaryDir dir;
        {
            SpellingService service(dir.path());
            service.setProgramLanguage(QStringLiteral("en"));
            service.setChoice(QString::fromLatin1(SpellingService::off));
            QVERIFY(!service.isActive());
            QVERIFY(service.misspelled(QStringLiteral("teh")).isEmpty());
            // While the service is off, every word counts as correct and nothing is flagged.
            QVERIFY(service.isCorrect(QStringLiteral("teh")));
            service.setChoice(QStringLiteral("fr_FR"));
            QCOMPARE(service.activeLanguage(), QStringLiteral("fr_FR"));
            // Waiting here lets the next instance read back the saved choice.
            QFuture<void> done = service.settled();
            done.waitForFinished();
        }
        // The setting is kept beside the preferences.
        SpellingService again(dir.path());
        again.setProgramLanguage(QStringLiteral("en"));
        // The saved fr_FR choice wins over the program language "en".
        QCOMPARE(again.choice(), QStringLiteral("fr_FR"));
        QCOMPARE(again.activeLanguage(), QStringLiteral("fr_FR"));
    }

    void bestLanguage_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("same name") << "fr_CA"
                                   << "fr_CA";
        QTest::newRow("main country") << "fr"
                                      << "fr_FR";
        QTest::newRow("dash") << "en-GB"
                              << "en_US";
        QTest::newRow("none") << "de_DE"
                              << "";
    }
    void bestLanguage() {
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        const QStringList installed{"en_US", "fr", "fr_CA", "fr_FR"};
        QCOMPARE(SpellingService::bestLanguage(locale, installed), expected);
    }

    void personalWordsAreWrittenAndReadBack() {
        QTemporaryDir dir;
        {
            SpellingService service(dir.path());
            service.setProgramLanguage(QStringLiteral("en"));
            QVERIFY(!service.isCorrect(QStringLiteral("Zarnmap")));
            service.addToDictionary(QStringLiteral("Zarnmap"));
            // Adding the same word twice still writes it only once.
            service.addToDictionary(QStringLiteral("Zarnmap"));
            // An ignored word is accepted but never written to the file.
            service.ignore(QStringLiteral("blorf"));
            QVERIFY(service.isCorrect(QStringLiteral("Zarnmap")));
            QVERIFY(service.isCorrect(QStringLiteral("blorf")));
            service.settled().waitForFinished();
        }
        // The file holds one word per line, ending with a newline.
        QCOMPARE(readAll(QDir(dir.path()).filePath("zarn_words.txt")), QByteArray("Zarnmap\n"));
        SpellingService again(dir.path());
        again.setProgramLanguage(QStringLiteral("en"));
        QCOMPARE(again.personalWords(), QStringList{"Zarnmap"});
        QVERIFY(again.isCorrect(QStringLiteral("Zarnmap")));
        // Ignoring lasts for the session only.
        QVERIFY(!again.isCorrect(QStringLiteral("blorf")));
    }

    void damagedWordListIsKeptAside() {
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath("zarn_words.txt");
        // A line of unreadable bytes sits between two plain words.
        const QByteArray damaged("Zarnmap\n\xff\xfe\x01junk\nOPML\n");
        writeAll(path, damaged);
        SpellingService service(dir.path());
        // The list is flagged as damaged yet its readable words are still loaded.
        QVERIFY(service.wordListWasDamaged());
        QVERIFY(service.personalWords().contains(QStringLiteral("Zarnmap")));
        // Reading changed nothing on disk.
        QCOMPARE(readAll(path), damaged);
        // The first write after a damaged load must move the old file aside before replacing it.
        service.addToDictionary(QStringLiteral("keynote"));
        service.settled().waitForFinished();
        // Exactly one copy is expected, named zarn_words.damaged-*.txt, and it holds the original
        // bytes.
        const QStringList aside = QDir(dir.path()).entryList({"zarn_words.damaged-*.txt"});
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readAll(QDir(dir.path()).filePath(aside.first())), damaged);
        QStringList words;
        // The rewritten file parses cleanly and holds both the surviving old word and the new one.
        QVERIFY(SpellingService::parseWords(readAll(path), words));
        QVERIFY(words.contains(QStringLiteral("keynote")));
        QVERIFY(words.contains(QStringLiteral("Zarnmap")));
    }

private:
    // A temporary directory shared by tests that do not inspect the disk; it is removed when the
    // test object is destroyed.
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestSpellingService)
#include "tst_spelling_service.moc"
