/*
 * Tests the command-line entry point on its listing, help and version commands, and on its usage
 * errors. Library fills a temporary documents folder with a map file and a saved title order. run
 * hands CommandLine that folder with "zarnmap" prepended, captures both streams into strings, and
 * returns them with the exit status. Rows that switch languages call overrideSystemLanguages, and
 * cleanup clears it after every test function. realExecutable runs the built binary in a private
 * home folder and checks the same results from outside the process.
 */
#include "app/command_line.h"
#include "app/list_command.h"
#include "l10n/app_localizations.h"
#include "support/map_builder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Returns a fixed local time, 08:30, on the given April 2025 day. For example, at(4) is the update
// time of m9 and comes out as "2025-04-04T08:30:00.000" in the listing.
QDateTime at(int day) {
    return QDateTime(QDate(2025, 4, day), QTime(8, 30), Qt::LocalTime);
}

// A documents folder holding a small library and a saved title order.
class Library {
public:
    // extraElements is raw JSON appended as further array elements, such as "noId,noId" for two
    // damaged maps. Each element is followed by a comma, and chop(1) removes the last one, so the
    // array stays valid whether or not extras are given.
    explicit Library(const QByteArray& extraElements = {}) {
        // m10 has two nodes and tags given as b, a. m9 has a tab and a newline in its title. The
        // trashed map, gone, should show up only with --trash.
        const QList<ZarnMap> maps = {
            MapBuilder("m10", "Chapter 10")
                .root("r")
                .child("c", "r")
                .tags({"b", "a"})
                .dates(at(1), at(2))
                .build(),
            MapBuilder("m9", "Chapter\t9\nbis").root("r").dates(at(3), at(4)).build(),
            MapBuilder("gone", "Old").root("r").trashed(at(5)).build()};
        QByteArray json = "[";
        for (const ZarnMap& map : maps)
            json += map.toJsonBytes() + ",";
        json += extraElements.isEmpty() ? QByteArray() : extraElements + ",";
        json.chop(1);
        write("zarn_maps.json", json + "]");
        // m10 is written first, yet the listing puts m9 first, so the order comes from this saved
        // sort option and not from file order.
        write("zarn_map_prefs.json", R"({"homeSortOption": "titleAsc"})");
    }
    QString path() const { return dir.path(); }

private:
    void write(const QString& name, const QByteArray& content) {
        QFile file(dir.filePath(name));
        // On failure, QVERIFY records the failure and returns from write, which leaves the file
        // unwritten.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // The folder is removed when the Library is destroyed, so a Library must outlive every run
    // that reads it.
    QTemporaryDir dir;
};

struct Result {
    int status;
    QString out;
    QString err;
};

// The leading "zarnmap" stands in the argv[0] position that run expects, ahead of the options.
Result run(const QString& folder, const QStringList& options) {
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    const int status = CommandLine(folder).run(QStringList{"zarnmap"} + options, outStream, errStream);
    return {status, out, err};
}

} // namespace

class TstCommandLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Clears the language override after each test function so that a French row cannot leak into
    // the next test.
    void cleanup() { overrideSystemLanguages(std::nullopt); }

    // wantsCommandLine chooses between a command run and the window. A file name or a toolkit
    // option still opens the window. Any unrecognised dashed option counts as a command, so it
    // gets reported rather than ignored.
    void commandOrWindow_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("command");
        QTest::newRow("nothing") << QStringList{"zarnmap"} << false;
        QTest::newRow("a file to open") << QStringList{"zarnmap", "talk.zarnmap"} << false;
        QTest::newRow("toolkit option") << QStringList{"zarnmap", "-platform", "offscreen"} << false;
        QTest::newRow("toolkit option, long form") << QStringList{"zarnmap", "--style=fusion"} << false;
        QTest::newRow("list") << QStringList{"zarnmap", "--list"} << true;
        QTest::newRow("short help") << QStringList{"zarnmap", "-h"} << true;
        QTest::newRow("unknown option") << QStringList{"zarnmap", "--lsit"} << true;
    }
    void commandOrWindow() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, command);
        QCOMPARE(CommandLine::wantsCommandLine(arguments), command);
    }

    // Each line holds four tab-separated fields: id, title with its tab and newline turned into
    // spaces, update time, and tags sorted and joined by ", ". A map without tags still ends with
    // a tab.
    void listPrintsOneLinePerMapInTheSavedOrder() {
        Library library;
        const Result result = run(library.path(), {"--list"});
        QCOMPARE(result.status, 0);
        QCOMPARE(result.err, QString());
        QCOMPARE(result.out, QString("m9\tChapter 9 bis\t2025-04-04T08:30:00.000\t\n"
                                     "m10\tChapter 10\t2025-04-02T08:30:00.000\ta, b\n"));

        // The third field of the trash line is the update time, not the deletion time, which is
        // 2025-04-05 in the JSON output.
        const Result trash = run(library.path(), {"--list", "--trash"});
        QCOMPARE(trash.out, QString("gone\tOld\t2024-01-01T10:00:00.000\t\n"));
    }

    void listAsJson() {
        Library library;
        // The options are given in a different order than in the other tests, so their order
        // should not matter.
        const Result result = run(library.path(), {"--trash", "--json", "--list"});
        QCOMPARE(result.status, 0);
        QJsonParseError error;
        const QJsonArray maps = QJsonDocument::fromJson(result.out.toUtf8(), &error).array();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(maps.size(), 1);
        const QJsonObject gone = maps.first().toObject();
        // The seven keys come back alphabetically because QJsonObject keeps its keys sorted.
        QCOMPARE(gone.keys(),
                 (QStringList{"createdAt", "deletedAt", "id", "nodeCount", "tags", "title", "updatedAt"}));
        QCOMPARE(gone["deletedAt"].toString(), QString("2025-04-05T08:30:00.000"));

        const QJsonArray live =
            QJsonDocument::fromJson(run(library.path(), {"--list", "--json"}).out.toUtf8()).array();
        QCOMPARE(live.size(), 2);
        const QJsonObject chapter10 = live.last().toObject();
        QCOMPARE(chapter10["title"].toString(), QString("Chapter 10"));
        QCOMPARE(chapter10["createdAt"].toString(), QString("2025-04-01T08:30:00.000"));
        QVERIFY(chapter10["deletedAt"].isNull());
        // The tags come back sorted, and nodeCount counts both the root and its child.
        QCOMPARE(chapter10["tags"].toArray(), (QJsonArray{"a", "b"}));
        QCOMPARE(chapter10["nodeCount"].toInt(), 2);
        // Unlike the line output, JSON keeps the title's tab and newline as they are.
        QCOMPARE(live.first().toObject()["title"].toString(), QString("Chapter\t9\nbis"));
    }

    // A folder that does not exist is not an error: the listing is empty with status 0, and JSON
    // gives an empty array.
    void emptyOrMissingLibrary() {
        QTemporaryDir dir;
        const Result lines = run(dir.filePath("not/there"), {"--list"});
        QCOMPARE(lines.status, 0);
        QCOMPARE(lines.out, QString());
        QCOMPARE(run(dir.path(), {"--list", "--json"}).out.trimmed(), QString("[]"));
    }

    // Maps that could not be read are counted on standard error; the others are still listed.
    void unreadableMapsAreCounted_data() {
        // Each damaged element lacks an id. The rows cover the singular and plural forms in both
        // English and French.
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<QByteArray>("damaged");
        QTest::addColumn<QString>("message");
        const QByteArray noId = R"({"title": "no id", "rootNodeId": "r"})";
        QTest::newRow("one, english")
            << QStringList{"en-US"} << noId << "1 map of the library could not be read.";
        QTest::newRow("two, english")
            << QStringList{"en-US"} << noId + "," + noId << "2 maps of the library could not be read.";
        QTest::newRow("one, french") << QStringList{"fr-FR"} << noId
                                     << QString::fromUtf8("1 plan de la bibliothèque n'a pas pu être lu.");
        QTest::newRow("two, french") << QStringList{"fr-FR"} << noId + "," + noId
                                     << QString::fromUtf8(
                                            "2 plans de la bibliothèque n'ont pas pu être lus.");
    }
    void unreadableMapsAreCounted() {
        QFETCH(QStringList, languages);
        QFETCH(QByteArray, damaged);
        QFETCH(QString, message);
        overrideSystemLanguages(languages);
        Library library(damaged);
        const Result result = run(library.path(), {"--list"});
        QCOMPARE(result.status, 0);
        // The two live maps are still printed, and only the message goes to standard error.
        QCOMPARE(result.out.count('\n'), 2);
        QCOMPARE(result.err, message + "\n");
    }

    // Every usage error exits with status 2. The first line of standard error names the problem,
    // and a later line points to "zarnmap --help".
    void usageErrors_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("french");
        QTest::newRow("unknown") << QStringList{"--lsit"} << "Unknown option: --lsit"
                                 << "Option inconnue: --lsit";
        QTest::newRow("modifier alone") << QStringList{"--json"} << "--json can only be used with --list."
                                        << "--json ne s'utilise qu'avec --list.";
        // The message names --version before --list, whatever order the options were given in.
        QTest::newRow("two commands")
            << QStringList{"--list", "--version"} << "Give only one of these options: --version, --list"
            << "Donnez une seule de ces options: --version, --list";
        QTest::newRow("stray argument")
            << QStringList{"--list", "talk.zarnmap"} << "Unexpected argument: talk.zarnmap"
            << "Argument inattendu: talk.zarnmap";
    }
    void usageErrors() {
        QFETCH(QStringList, options);
        QFETCH(QString, english);
        QFETCH(QString, french);
        Library library;
        // The override is set again before each run, so one library and one option list are
        // checked in both languages.
        for (const QString& language : {QStringLiteral("en"), QStringLiteral("fr")}) {
            overrideSystemLanguages(QStringList{language});
            const Result result = run(library.path(), options);
            QCOMPARE(result.status, 2);
            QCOMPARE(result.out, QString());
            // Only the first line is compared, because the help hint follows it.
            QCOMPARE(result.err.section('\n', 0, 0), language == "en" ? english : french);
            QVERIFY(result.err.contains("zarnmap --help"));
        }
    }

    void helpAndVersion() {
        // fr-BE has no translation of its own here, and the help comes out in French.
        overrideSystemLanguages(QStringList{"fr-BE"});
        // An empty folder is passed because help and version do not need the library.
        const Result help = run(QString(), {"--help"});
        QCOMPARE(help.status, 0);
        QVERIFY(help.out.startsWith("Utilisation: zarnmap"));
        const CommandLine commandLine;
        for (const CommandLine::Command& command : commandLine.commands()) {
            // Each command's last option name is checked, with "--" prepended, together with its
            // description.
            QVERIFY(help.out.contains("--" + command.option.names().last()));
            QVERIFY(help.out.contains(command.option.description()));
        }
        // -h must give exactly the same text as --help.
        QCOMPARE(run(QString(), {"-h"}).out, help.out);

        const Result version = run(QString(), {"--version"});
        QCOMPARE(version.status, 0);
        QCOMPARE(version.out, QString("ZarnMap " ZARNMAP_VERSION "\n"));
    }

    // The installed program, pointed at a home folder of its own: the library is found in its
    // documents folder, and errors come in the system's language.
    void realExecutable() {
        // The binary path comes from the build folder define, and the test is skipped when the
        // binary is missing.
        const QString program = QStringLiteral(ZARNMAP_BINARY_DIR "/zarnmap");
        if (!QFile::exists(program))
            QSKIP("the zarnmap executable is not built");
        QTemporaryDir home;
        Library library;
        // HOME and XDG_CONFIG_HOME below point into this folder, so the user's own library and
        // settings are never touched. Only the map file is copied, without the saved order.
        QVERIFY(QDir(home.path()).mkpath("config") && QDir(home.path()).mkpath("Documents"));
        QVERIFY(QFile::copy(library.path() + "/zarn_maps.json", home.filePath("Documents/zarn_maps.json")));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        // Both LANGUAGE and LC_ALL are set to French, so the unknown option is reported as "Option
        // inconnue".
        env.insert("LANGUAGE", "fr");
        env.insert("LC_ALL", "fr_FR.UTF-8");
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(program, {"--list", "--json"});
        // Waits up to 30 seconds, and a timeout counts as a failure.
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(QJsonDocument::fromJson(process.readAllStandardOutput()).array().size(), 2);

        // The same QProcess is started again for the second command once the first has finished.
        process.start(program, {"--nope"});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(process.readAllStandardOutput().isEmpty());
        QCOMPARE(process.readAllStandardError().split('\n').first(), QByteArray("Option inconnue: --nope"));
    }
};

QTEST_GUILESS_MAIN(TstCommandLine)
#include "tst_command_line.moc"
