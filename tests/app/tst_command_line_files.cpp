/*
 * Tests the import, export and backup commands of CommandLine against a temporary library. Library
 * writes the map file, writes input files beside it, reads output files back, and reloads the
 * store through StorageService to see what a command saved. run splits standard output into
 * non-empty lines, one printed id per line. init sets English for every test, and cleanup clears
 * the override. Paths written as "@" in data rows become paths in the library folder before the
 * run, both in the arguments and in the expected message.
 */
#include "app/command_line.h"
#include "app/export_command.h"
#include "l10n/app_localizations.h"
#include "services/formats/export_import_service.h"
#include "services/store/storage_service.h"
#include "support/corpus.h"
#include "support/map_builder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A documents folder holding two maps, "Talk" (with a collapsed branch) and "Other", and one in the trash.
class Library {
public:
    // Talk has a collapsed node, Folded, whose child "Hidden away" should be left out of drawn
    // exports. The trashed map t has the same title as b, which tests that lookup by title skips
    // the trash. The store starts with three maps.
    Library() {
        const QList<ZarnMap> maps = {
            MapBuilder("a", "Talk")
                .root("r", "Theme")
                .node({.id = "k", .text = "Folded", .positionX = 300, .isCollapsed = true, .parentId = "r"})
                .edge(ZarnEdge("e-r-k", "r", "k", false, QString(), 0, 0))
                .child("h", "k", "Hidden away", 600)
                .build(),
            MapBuilder("b", "Other").root("r").build(),
            MapBuilder("t", "Other").root("r").trashed(QDateTime(QDate(2025, 1, 1), QTime(9, 0))).build()};
        QByteArray json = "[";
        for (const ZarnMap& map : maps)
            json += map.toJsonBytes() + ",";
        json.chop(1);
        write("zarn_maps.json", json + "]");
    }
    QString path() const { return dir.path(); }
    QString file(const QString& name) const { return dir.filePath(name); }

    // Returns the full path even when the file could not be opened, and writes nothing in that
    // case.
    QString write(const QString& name, const QByteArray& content) {
        QFile out(dir.filePath(name));
        if (out.open(QIODevice::WriteOnly))
            out.write(content);
        return dir.filePath(name);
    }

    // Returns an empty array when the file cannot be opened.
    QByteArray read(const QString& name) const {
        QFile in(dir.filePath(name));
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    // The maps the store holds, by id.
    QMap<QString, ZarnMap> stored() const {
        // Blocks on the loading future. The result is keyed by id and includes trashed maps, which
        // is why t is counted and listed.
        StorageService storage(dir.path());
        QFuture<LibraryLoadResult> loaded = storage.loadAllMaps();
        loaded.waitForFinished();
        QMap<QString, ZarnMap> result;
        for (const ZarnMap& map : loaded.result().maps)
            result.insert(map.id(), map);
        return result;
    }

private:
    QTemporaryDir dir;
};

struct Result {
    int status;
    QStringList out; // lines
    QString err;
};

Result run(const Library& library, const QStringList& options) {
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    const int status =
        CommandLine(library.path()).run(QStringList{"zarnmap"} + options, outStream, errStream);
    // Skipping empty parts drops the final newline, so out holds exactly the printed lines.
    return {status, out.split('\n', Qt::SkipEmptyParts), err};
}

} // namespace

class TstCommandLineFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Expected messages are written in English, so each test starts in English.
    void init() { overrideSystemLanguages(QStringList{"en-US"}); }
    void cleanup() { overrideSystemLanguages(std::nullopt); }

    void importMapFilesAndOutlines() {
        Library library;
        const QString zarnmap = library.write(
            "talk.zarnmap", ExportImportService::encodeMapFile(MapBuilder("z", "Zipped").root("r").build()));
        // The id of a map already there: the copy gets new ids.
        const QString json =
            library.write("b.zarnmap.json", MapBuilder("b", "Plain").root("r").build().toJsonBytes());
        // The two library-made files come first. When the corpus is present, an OPML outline and a
        // DOCX document are added, so the number of files depends on the checkout.
        QStringList files = {zarnmap, json};
        const bool withCorpus = QFile::exists(corpusPath("opml/spec_states.opml"));
        if (withCorpus)
            files << corpusPath("opml/spec_states.opml") << corpusPath("docx/pandoc_headers.docx");

        const Result result = run(library, QStringList{"--import"} + files);
        QCOMPARE(result.err, QString());
        QCOMPARE(result.status, 0);
        // Exactly one id is printed per file, in the order the files were given.
        QCOMPARE(result.out.size(), files.size());
        // A .zarnmap file whose id is free keeps that id.
        QCOMPARE(result.out.first(), QString("z"));
        QVERIFY(result.out[1] != "b");
        const QMap<QString, ZarnMap> stored = library.stored();
        QCOMPARE(stored.size(), 3 + files.size());
        for (const QString& id : result.out)
            QVERIFY(stored.contains(id));
        // The map whose id collided gets a fresh id and an "(import)" suffix on its title, while
        // the existing b keeps its title.
        QCOMPARE(stored.value(result.out[1]).title(), QString("Plain (import)"));
        QCOMPARE(stored.value("b").title(), QString("Other"));
        if (withCorpus)
            QVERIFY(stored.value(result.out[2]).nodes().size() > 10);
    }

    // The archive holds a, which collides with Talk, and c, which is new. Merge keeps every map
    // and replaces a. Overwrite leaves only the archive's maps, so even trashed t is gone.
    // Duplicate gives both maps new ids, so nothing is replaced.
    void importArchive_data() {
        QTest::addColumn<QStringList>("mode");
        QTest::addColumn<QStringList>("libraryIds");
        QTest::addColumn<bool>("printsArchiveIds");
        QTest::newRow("merge by default") << QStringList{} << QStringList{"a", "b", "c", "t"} << true;
        QTest::newRow("overwrite") << QStringList{"--mode", "overwrite"} << QStringList{"a", "c"} << true;
        QTest::newRow("duplicate") << QStringList{"--mode", "duplicate"} << QStringList{} << false;
    }
    void importArchive() {
        QFETCH(QStringList, mode);
        QFETCH(QStringList, libraryIds);
        QFETCH(bool, printsArchiveIds);
        Library library;
        const QString zip = library.write(
            "backup.zip",
            ExportImportService::encodeMapsArchive({MapBuilder("a", "Talk, archived").root("r").build(),
                                                    MapBuilder("c", "Third").root("r").build()}));
        const Result result = run(library, QStringList{"--import", zip} + mode);
        QCOMPARE(result.status, 0);
        // Every mode prints two ids, one per map in the archive.
        QCOMPARE(result.out.size(), 2);
        const QMap<QString, ZarnMap> stored = library.stored();
        if (printsArchiveIds) {
            // The print order is not fixed, so the ids are compared as sets. stored.keys() is
            // sorted because it comes from a QMap.
            QCOMPARE(QSet<QString>(result.out.begin(), result.out.end()), (QSet<QString>{"a", "c"}));
            QCOMPARE(stored.keys(), libraryIds);
            QCOMPARE(stored.value("a").title(), QString("Talk, archived"));
        } else {
            // 3 original maps plus 2 copies make 5.
            QCOMPARE(stored.size(), 5);
            for (const QString& id : result.out)
                QVERIFY(stored.contains(id) && id != "a" && id != "c");
            QCOMPARE(stored.value("a").title(), QString("Talk"));
        }
    }

    // Bad input is refused with a message and the exit status; the library only gains what did import.
    void importErrors_data() {
        // Usage errors exit with 2 before anything is imported, which is why "@good.zarnmap" is
        // not stored in those rows even when it comes first. A failing file exits with 1, but the
        // good file beside it is still stored, which gives 4 maps.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("storedMaps");
        QTest::newRow("unsupported file")
            << QStringList{"--import", "@good.zarnmap", "notes.txt"} << 2
            << "Cannot import \"notes.txt\": use a .zarnmap, .json, .opml, .docx or .zip "
               "file."
            << 3;
        QTest::newRow("unknown mode") << QStringList{"--import", "@good.zarnmap", "--mode", "replace"} << 2
                                      << "Unknown import mode: replace (overwrite, merge or duplicate)." << 3;
        QTest::newRow("a list, not a map, beside a good file")
            << QStringList{"--import", "@list.json", "@good.zarnmap"} << 1
            << "Import of \"@list.json\" failed: The file does not contain a valid map." << 4;
        // Only the start of the message is given, because its end names the missing path.
        QTest::newRow("missing file") << QStringList{"--import", "@none.zarnmap"} << 1
                                      << "Import of \"@none.zarnmap\" failed: The file \"" << 3;
        QTest::newRow("mode without import") << QStringList{"--backup", "x.zip", "--mode", "merge"} << 2
                                             << "--mode can only be used with --import." << 3;
    }
    void importErrors() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(int, storedMaps);
        Library library;
        library.write("good.zarnmap",
                      ExportImportService::encodeMapFile(MapBuilder("g", "Good").root("r").build()));
        library.write("list.json", "[]");
        for (QString& argument : arguments)
            argument.replace("@", library.path() + "/");
        message.replace("@", library.path() + "/");
        const Result result = run(library, arguments);
        QCOMPARE(result.status, status);
        // Compares only the start of standard error and prints all of it on failure.
        QVERIFY2(result.err.startsWith(message), qPrintable(result.err));
        QCOMPARE(library.stored().size(), storedMaps);
    }

    // The export format follows the file extension, with case ignored as "out.PNG" shows. The map
    // can be named by id or by title. magic is the expected start of the written file, and a
    // .zarnmap file starts like a zip archive.
    void exportByExtension_data() {
        QTest::addColumn<QString>("map");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("magic");
        QTest::newRow("map file, by id") << "a"
                                         << "out.zarnmap" << QByteArray("PK");
        QTest::newRow("SVG, by title") << "Talk"
                                       << "out.svg" << QByteArray("<svg");
        QTest::newRow("PNG") << "a"
                             << "out.PNG" << QByteArray("\x89PNG");
        QTest::newRow("PDF") << "a"
                             << "out.pdf" << QByteArray("%PDF");
    }
    void exportByExtension() {
        QFETCH(QString, map);
        QFETCH(QString, file);
        QFETCH(QByteArray, magic);
        Library library;
        // The map file must be byte-for-byte the same afterwards, so exporting never writes to the
        // store.
        const QByteArray before = library.read("zarn_maps.json");
        const Result result = run(library, {"--export", map, "--output", library.file(file)});
        QCOMPARE(result.err, QString());
        QCOMPARE(result.status, 0);
        const QByteArray written = library.read(file);
        QVERIFY(written.startsWith(magic));
        // The SVG shows the collapsed node but not its hidden child.
        if (file.endsWith(".svg")) {
            QVERIFY(written.contains("Folded"));
            QVERIFY(!written.contains("Hidden away"));
        }
        if (file.endsWith(".zarnmap"))
            QCOMPARE(ExportImportService::decodeMapFile(written).nodes().size(), 3);
        QCOMPARE(library.read("zarn_maps.json"), before);
    }

    // Status 2 marks a malformed command and status 1 a command that failed while running. Two
    // rows keep a relative output path because the command is refused before any writing.
    void exportErrors_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("no output") << QStringList{"--export", "a"} << 2
                                   << "--export needs --output and the file to write.";
        QTest::newRow("unknown kind")
            << QStringList{"--export", "a", "--output", "x.docx"} << 2
            << "Cannot export to \"x.docx\": use a .zarnmap, .pdf, .png or .svg file.";
        QTest::newRow("no such map") << QStringList{"--export", "Nope", "--output", "@x.svg"} << 1
                                     << "No map has the id or the title \"Nope\".";
        // The trashed map of the same title does not count.
        QTest::newRow("a trashed map of the same title does not count")
            << QStringList{"--export", "Other", "--output", "@x.svg"} << 0 << QString();
        QTest::newRow("folder that is not there") << QStringList{"--export", "a", "--output", "@no/dir/x.svg"}
                                                  << 1 << "Export failed: The file could not be written.";
        QTest::newRow("backup not a zip")
            << QStringList{"--backup", "@x.tar"} << 2 << "The backup \"@x.tar\" must be a .zip file.";
    }
    void exportErrors() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, message);
        Library library;
        for (QString& argument : arguments)
            argument.replace("@", library.path() + "/");
        message.replace("@", library.path() + "/");
        const Result result = run(library, arguments);
        QCOMPARE(result.status, status);
        QVERIFY2(result.err.startsWith(message), qPrintable(result.err));
    }

    // A Markdown script carries its pictures as files in a folder beside it, named after it.
    void markdownScriptWritesItsPictures() {
        Library library;
        // Encodes a 30 by 20 PNG in memory and attaches it as base64 image data to the child node.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage picture(30, 20, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        picture.save(&buffer, "PNG");
        const ZarnMap map = MapBuilder("p", "Pictured")
                                .root("r", "Start")
                                .node({.id = "c",
                                       .text = "With picture",
                                       .positionX = 300,
                                       .imageData = png.toBase64(),
                                       .imageMimeType = QStringLiteral("image/png"),
                                       .parentId = "r"})
                                .edge(ZarnEdge("e-r-c", "r", "c"))
                                .build();
        library.write("zarn_maps.json", "[" + map.toJsonBytes() + "]");
        const Result result =
            run(library, {"--export", "p", "--output", library.file("my talk.md"), "--script"});
        QCOMPARE(result.err, QString());
        QCOMPARE(result.status, 0);
        const QString md = QString::fromUtf8(library.read("my talk.md"));
        // The space in "my talk" becomes an underscore in the picture folder's name.
        QVERIFY2(md.contains("![With picture](<my_talk_pictures/2.png>)"), qPrintable(md));
        // Reading the written picture back at its original size shows that the bytes were decoded
        // intact.
        QCOMPARE(QImage(library.file("my_talk_pictures/2.png")).size(), QSize(30, 20));
    }

    void ambiguousTitle() {
        overrideSystemLanguages(QStringList{"fr-FR"});
        Library library;
        // Id c is free, so the import succeeds and leaves two live maps titled Talk.
        const QString copy = library.write("c.json", MapBuilder("c", "Talk").root("r").build().toJsonBytes());
        QCOMPARE(run(library, {"--import", copy}).status, 0);
        const Result result = run(library, {"--export", "Talk", "--output", library.file("x.svg")});
        QCOMPARE(result.status, 1);
        QCOMPARE(result.err,
                 QString::fromUtf8("Plusieurs plans ont le titre « Talk »: donnez l'identifiant du plan.\n"));
        // An ambiguous title fails before anything is written.
        QVERIFY(!QFile::exists(library.file("x.svg")));
    }

    void backupHoldsTheMapsOutsideTheTrash() {
        Library library;
        const Result result = run(library, {"--backup", library.file("all.zip")});
        QCOMPARE(result.status, 0);
        QStringList ids;
        for (const ZarnMap& map : ExportImportService::decodeMapsArchive(library.read("all.zip")))
            ids.append(map.id());
        ids.sort();
        // The archive holds the live maps a and b, but not trashed t.
        QCOMPARE(ids, (QStringList{"a", "b"}));
    }

    // The program itself: the commands that draw text start without a display.
    void realExecutable() {
        const QString program = QStringLiteral(ZARNMAP_BINARY_DIR "/zarnmap");
        if (!QFile::exists(program))
            QSKIP("the zarnmap executable is not built");
        QTemporaryDir home;
        QVERIFY(QDir(home.path()).mkpath("config") && QDir(home.path()).mkpath("Documents"));
        Library library;
        QVERIFY(QFile::copy(library.file("zarn_maps.json"), home.filePath("Documents/zarn_maps.json")));
        const QString outline = library.write(
            "talk.opml", R"(<opml version="2.0"><head><title>Plan</title></head>)"
                         R"(<body><outline text="One"><outline text="Two"/></outline></body></opml>)");

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        // Removing these three variables leaves the process without a display, so both import and
        // PNG export must work headless.
        env.remove("QT_QPA_PLATFORM");
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(program, {"--import", outline});
        QVERIFY(process.waitForFinished(60000));
        // On a non-zero exit, standard error is shown as the failure message.
        QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
        const QByteArray id = process.readAllStandardOutput().trimmed();
        // An OPML outline carries no map id, so the printed id is a freshly made one 36 characters
        // long.
        QCOMPARE(id.size(), 36);

        process.start(program, {"--export", QString::fromUtf8(id), "--output", library.file("plan.png")});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(library.read("plan.png").startsWith("\x89PNG"));
    }
};

QTEST_MAIN(TstCommandLineFiles)
#include "tst_command_line_files.moc"
