/*
 * Tests the service that turns maps into archive files and back, and that drives the file dialogs
 * for export and import. Single maps are written as a ZIP of document entries plus "map.json", and
 * whole backups as a ZIP of such files, each named after its map. A plain JSON map file is also
 * accepted on import. Each case builds maps with MapBuilder, runs encode, decode, import or clone,
 * and checks the resulting maps, ZIP entry names or the localized LocalizedError text. The dialog
 * tests queue replies on ScriptedFileDialogs before each service call, then check the recorded
 * calls.
 */
#include "l10n/app_localizations.h"
#include "models/iso_date.h"
#include "services/formats/export_import_service.h"
#include "support/await_future.h"
#include "support/map_builder.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Seeding the generator makes the output depend only on n and seed, so two calls such as
// randomBytes(40000) give equal bytes and the test can compare a decoded entry with a fresh call;
// bounded(256) gives each byte any of its 256 values, which leaves the data incompressible.
QByteArray randomBytes(qsizetype n, quint32 seed = 1) {
    QByteArray bytes(n, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (char& c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

// The fixed addedAt keeps two encodings of the same map byte-equal in JSON comparisons; the
// document's bytes are held base64-encoded in data, the form the service expects to decode on
// export.
ReferenceDocument document(const QString& id, const QString& name, const QByteArray& bytes) {
    return ReferenceDocument({.id = id,
                              .name = name,
                              .mimeType = QStringLiteral("application/pdf"),
                              .data = bytes.toBase64(),
                              .addedAt = QDateTime(QDate(2024, 2, 1), QTime(8, 0))});
}

// The two documents have names that differ only in case, which forces the exporter to rename the
// second entry; the picture bytes are not a real image, so a round trip only passes if image data
// is copied without being decoded.
ZarnMap sampleMap(const QString& id = QStringLiteral("m1"), const QString& title = QStringLiteral("Talk")) {
    return MapBuilder(id, title)
        .root("r", "Theme", 10, 20)
        .child("a", "r", "Left", -200, 0)
        .node({.id = "p",
               .text = "Picture",
               .imageData = QByteArray("not a picture at all"),
               .imageMimeType = QStringLiteral("image/png")})
        .reference("x", "a", "p", "see")
        .tags({"talk"})
        .document(document("d1", "Notes.pdf", randomBytes(40000)))
        .document(document("d2", "notes.pdf", QByteArray("plain words ").repeated(3000)))
        .build();
}

// Only LocalizedError is caught, so any other exception still fails the test; a call that throws
// nothing yields "(no error)", which makes a failed comparison print something readable instead of
// an empty string.
QString messageOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const LocalizedError& error) {
        return error.message();
    }
    return QStringLiteral("(no error)");
}

QByteArray zipOf(const QList<ZipWriteEntry>& entries) {
    return ZipArchive::write(entries);
}

// These are the English texts; they match only because init() forces the en-GB language before
// every test function.
const QString kInvalidMap = QStringLiteral("The file does not contain a valid map.");
const QString kInvalidRoot = QStringLiteral("The imported map does not contain a valid root.");
const QString kInvalidArchive = QStringLiteral("The archive does not contain any valid ZarnMap file.");
const QString kNotZip = QStringLiteral("The file is not a ZIP archive or is damaged.");

} // namespace

class TestExportImportService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // init() runs before each test function, so a language set inside one test, as in the dialog
    // test, does not leak into the next.
    void init() { overrideSystemLanguages(QStringList{QStringLiteral("en-GB")}); }
    // Passing nullopt gives language selection back to the system once all tests are done.
    void cleanupTestCase() { overrideSystemLanguages(std::nullopt); }

    // Each row pairs an input with its expected output: outer spaces are trimmed, every run of
    // forbidden characters becomes a single dash, every run of white space (tab, newline and
    // no-break space included) becomes a single space, and a name left empty falls back to
    // "zarnmap".
    void safeFileNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("safe");
        QTest::newRow("separators and outer spaces") << " Plan: A/B  "
                                                     << "Plan- A-B";
        QTest::newRow("runs of forbidden characters") << "a\\/:*?\"<>|b"
                                                      << "a-b";
        QTest::newRow("runs of white space") << "a \t\n b\u00a0\u00a0c"
                                             << "a b c";
        QTest::newRow("only spaces") << "   "
                                     << "zarnmap";
        QTest::newRow("empty") << ""
                               << "zarnmap";
        QTest::newRow("kept as is") << "Résumé 2024.pdf"
                                    << "Résumé 2024.pdf";
    }
    void safeFileNames() {
        QFETCH(QString, name);
        QFETCH(QString, safe);
        QCOMPARE(ExportImportService::safeFileName(name), safe);
    }

    // The same set is passed to every call, so each result reserves its name for later calls.
    // Clashes are compared ignoring case: "notes.pdf" meets "Notes.pdf" and becomes "notes-2.pdf",
    // with the counter placed before the extension. ".env" counts as having no extension, so its
    // duplicate becomes ".env-2". "a:b.docx" cleans to the taken "a-b.docx" and gets "-2", and
    // "notes-2.pdf" is already reserved, which gives "notes-2-2.pdf".
    void uniqueDocumentEntryNames() {
        QSet<QString> used;
        QStringList names;
        for (const char* name :
             {"Notes.pdf", "notes.pdf", ".env", ".env", "a/b.docx", "a:b.docx", "notes-2.pdf"})
            names << ExportImportService::uniqueDocumentAssetPath(QString::fromUtf8(name), used);
        QCOMPARE(names,
                 QStringList({"assets/documents/Notes.pdf", "assets/documents/notes-2.pdf",
                              "assets/documents/.env", "assets/documents/.env-2", "assets/documents/a-b.docx",
                              "assets/documents/a-b-2.docx", "assets/documents/notes-2-2.pdf"}));
    }

    // Entry order is the documents in map order and then "map.json" last.
    void mapFileHoldsDocumentsThenJsonWithoutData() {
        const ZarnMap map = sampleMap();
        const ZipArchive archive = ZipArchive::fromBytes(ExportImportService::encodeMapFile(map));
        QStringList names;
        for (const ZipEntry& entry : archive.entries())
            names << entry.name;
        QCOMPARE(names,
                 QStringList({"assets/documents/Notes.pdf", "assets/documents/notes-2.pdf", "map.json"}));
        // Random bytes (like a PDF or picture) are stored, text is deflated.
        QCOMPARE(archive.entries().at(0).compressedSize, 40000);
        QVERIFY(archive.entries().at(1).compressedSize < 3000);
        QCOMPARE(archive.read(0), randomBytes(40000));

        // The JSON is indented by two spaces, and each document refers to its entry through
        // assetPath instead of carrying an inline "data" field.
        const QByteArray json = archive.readFile("map.json").value();
        QVERIFY(json.contains("\n  \"id\": \"m1\""));
        QVERIFY(json.contains("\"assetPath\": \"assets/documents/notes-2.pdf\""));
        QVERIFY(!json.contains("\"data\""));
    }

    void mapFileRoundTrips() {
        const ZarnMap map = sampleMap();
        const ZarnMap back = ExportImportService::decodeMapFile(ExportImportService::encodeMapFile(map));
        // Everything but the documents' entry names is as it was, pictures included (never decoded here).
        QList<ReferenceDocument> named;
        for (const ReferenceDocument& doc : back.referenceDocuments())
            named << doc.copyWith(std::nullopt, std::nullopt);
        QCOMPARE(back.copyWith({.referenceDocuments = named}).toJsonBytes(), map.toJsonBytes());
        QCOMPARE(back.referenceDocuments().at(1).assetPath(),
                 std::optional<QString>("assets/documents/notes-2.pdf"));
    }

    // "%%%" cannot be base64-decoded, so encoding stops with an error that names the document
    // instead of writing damaged bytes.
    void documentDataThatIsNotBase64IsRefusedOnExport() {
        const ZarnMap map = MapBuilder()
                                .root("r")
                                .document(ReferenceDocument({.id = "d", .name = "x.pdf", .data = "%%%"}))
                                .build();
        QCOMPARE(
            messageOf([&] { ExportImportService::encodeMapFile(map); }),
            QStringLiteral("The reference document \"x.pdf\" holds damaged data and cannot be exported."));
    }

    // The assetPath of each document is looked up as an exact entry name inside the archive. Here
    // "../../etc/passwd" matches an entry of that same name, so its bytes become the base64 data.
    // A path with no entry leaves data empty, and the bare number 7 in the list is skipped.
    void documentsAreMatchedToEntriesByName() {
        const QByteArray json = R"({"id":"m","title":"T","rootNodeId":"r","nodes":[{"id":"r","text":"R"}],
            "referenceDocuments":[{"id":"a","name":"a.pdf","assetPath":"../../etc/passwd"},
                                  7, {"id":"b","name":"b.pdf","assetPath":"assets/documents/missing.pdf"},
                                  {"id":"c","name":"c.pdf","data":"aW5saW5l"}]})";
        const ZarnMap map = ExportImportService::decodeMapFile(zipOf(
            {{"../../etc/passwd", "entry bytes", ZipMethod::Store}, {"map.json", json, ZipMethod::Deflate}}));
        QCOMPARE(map.referenceDocuments().size(), 3); // the number is dropped
        QCOMPARE(map.referenceDocuments().at(0).data(), QByteArray("entry bytes").toBase64());
        QCOMPARE(map.referenceDocuments().at(1).data(), QByteArray());
        // Inside an archive the entries are the documents' only source.
        QCOMPARE(map.referenceDocuments().at(2).data(), QByteArray());
    }

    void plainJsonMapFileKeepsInlineData() {
        const ZarnMap map = sampleMap();
        // Bytes put before the JSON text are tolerated, and a file that is not a ZIP is read as
        // plain JSON with its inline document data kept.
        const ZarnMap back = ExportImportService::decodeMapFile("\xEF\xBB\xBF" + map.toJsonBytes());
        QCOMPARE(back.toJsonBytes(), map.toJsonBytes());
    }

    // Only a prefix of each message is checked, because JSON and damage errors append a detail
    // after the colon. A "map.json/" folder entry does not count as the map, and 100000 nested
    // brackets must end in a JSON error rather than a crash.
    void badMapFiles_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const QByteArray good = ExportImportService::encodeMapFile(sampleMap());
        QTest::newRow("json list") << QByteArray("[{\"id\":\"m\"}]") << kInvalidMap;
        QTest::newRow("json number") << QByteArray("12") << kInvalidMap;
        QTest::newRow("archive without map.json")
            << zipOf({{"other.json", "{}", ZipMethod::Store}}) << kInvalidMap;
        QTest::newRow("map.json is a folder")
            << zipOf({{"map.json/", {}, ZipMethod::Store}, {"a", "{}", ZipMethod::Store}}) << kInvalidMap;
        QTest::newRow("map.json is a list") << zipOf({{"map.json", "[]", ZipMethod::Store}}) << kInvalidMap;
        QTest::newRow("malformed UTF-8") << QByteArray("{\"id\":\"m\",\"title\":\"\xC3\x28\"}")
                                         << QStringLiteral("The file is not valid UTF-8 text.");
        QTest::newRow("malformed UTF-8 in map.json")
            << zipOf({{"map.json", "{\"title\":\"\xFF\"}", ZipMethod::Deflate}})
            << QStringLiteral("The file is not valid UTF-8 text.");
        QTest::newRow("json syntax") << QByteArray("{\"id\": ")
                                     << QStringLiteral("The file is not valid JSON: ");
        QTest::newRow("deep nesting")
            << QByteArray(100000, '[') << QStringLiteral("The file is not valid JSON: ");
        QTest::newRow("wrong field type")
            << QByteArray(R"({"id":"m","title":"T","rootNodeId":"r","nodes":"x"})")
            << QStringLiteral("The map in the file is damaged: ");
        // Cutting 30 bytes off the end of a valid archive takes away its ZIP trailer, so the bytes
        // are reported as a damaged ZIP instead of being retried as JSON.
        QTest::newRow("truncated archive") << good.left(good.size() - 30) << kNotZip;
        // An empty file is not recognised as a ZIP, so it goes to the JSON parser and fails there.
        QTest::newRow("empty file") << QByteArray() << QStringLiteral("The file is not valid JSON: ");
    }
    void badMapFiles() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const QString actual = messageOf([&] { ExportImportService::decodeMapFile(bytes); });
        QVERIFY2(actual.startsWith(message), qPrintable(actual));
    }

    // The bytes are changed in place after encoding, so the ZIP still opens and the damage only
    // shows when that entry's content is checked.
    void damagedDocumentEntryIsReported() {
        QByteArray bytes = ExportImportService::encodeMapFile(sampleMap());
        // The first entry is stored: flip a byte of its data.
        const qsizetype at = bytes.indexOf("assets/documents/Notes.pdf") + 26 + 100;
        bytes[at] = char(bytes[at] ^ 0x55);
        QCOMPARE(messageOf([&] { ExportImportService::decodeMapFile(bytes); }),
                 QStringLiteral("The archive entry \"assets/documents/Notes.pdf\" is damaged."));
    }

    // The corpus is optional, so the test is skipped when the first file cannot be opened; once
    // the corpus is there, the second file must open. A real DOCX is a valid ZIP but holds neither
    // "map.json" nor any ".zarnmap" entry, while the truncated one is not readable as a ZIP at
    // all.
    void realNonMapArchives() {
        QFile docx(QStringLiteral(ZARNMAP_CORPUS_DIR "/docx/pandoc_headers.docx"));
        if (!docx.open(QIODevice::ReadOnly))
            QSKIP("corpus not present");
        const QByteArray bytes = docx.readAll();
        QCOMPARE(messageOf([&] { ExportImportService::decodeMapFile(bytes); }), kInvalidMap);
        QCOMPARE(messageOf([&] { ExportImportService::decodeMapsArchive(bytes); }), kInvalidArchive);
        QFile bad(QStringLiteral(ZARNMAP_CORPUS_DIR "/docx/poi_truncated62886.docx"));
        QVERIFY(bad.open(QIODevice::ReadOnly));
        const QByteArray truncated = bad.readAll();
        QCOMPARE(messageOf([&] { ExportImportService::decodeMapsArchive(truncated); }), kNotZip);
    }

    // The id "m1" is not among the known ids, so import keeps it along with the title, the
    // positions and createdAt. updatedAt is refreshed to no earlier than the start of the call,
    // with a one-millisecond allowance, and the trash mark is cleared.
    void importKeepsANewMapAsItIs() {
        const ZarnMap map =
            MapBuilder("m1").root("r", "R", 5, 6).trashed(QDateTime(QDate(2024, 3, 1), QTime(9, 0))).build();
        const QDateTime before = iso_date::now();
        const ZarnMap imported =
            ExportImportService::importMapFromBytes(ExportImportService::encodeMapFile(map), {"other"});
        QCOMPARE(imported.id(), "m1");
        QCOMPARE(imported.title(), "Map");
        QCOMPARE(imported.nodes().at(0).positionX(), 5.0);
        QCOMPARE(imported.createdAt(), map.createdAt());
        QVERIFY(imported.updatedAt() >= before.addMSecs(-1));
        QVERIFY(!imported.isTrashed());
    }

    // A clash with a known id gives a clone with a fresh id and " (import)" added to the title.
    void importOfAKnownIdGivesACopy() {
        const ZarnMap imported =
            ExportImportService::importMapFromBytes(ExportImportService::encodeMapFile(sampleMap()), {"m1"});
        QVERIFY(imported.id() != "m1");
        QCOMPARE(imported.title(), "Talk (import)");
    }

    // One row has no nodes at all; in the other, the root id names a node that does not exist.
    void importNeedsARoot_data() {
        QTest::addColumn<ZarnMap>("map");
        QTest::newRow("no nodes") << MapBuilder().build();
        QTest::newRow("root names no node")
            << ZarnMap(MapBuilder().free("a").build().fields()).copyWith({.rootNodeId = "r"});
    }
    void importNeedsARoot() {
        QFETCH(ZarnMap, map);
        QCOMPARE(messageOf([&] { ExportImportService::importMapFromBytes(map.toJsonBytes(), {}); }),
                 kInvalidRoot);
    }

    // The map mixes normal content with broken links: a node whose parent is missing, and a
    // reference to a missing node.
    void cloneGivesNewIdsAndMovesNodes() {
        const ZarnMap map = MapBuilder("m", "Talk")
                                .root("r", "R", 0, 0)
                                .node({.id = "a",
                                       .text = "Bold",
                                       .positionX = 10,
                                       .positionY = -5,
                                       .parentId = "r",
                                       .manualOffsetX = 3,
                                       .manualOffsetY = 4,
                                       .textStyles = {ZarnTextStyleRange(0, 2, std::nullopt, true)}})
                                .node({.id = "o", .parentId = "gone"})
                                .edge(ZarnEdge("e1", "r", "a", false, QString(), 7, 8))
                                .reference("e2", "a", "o", "see")
                                .reference("e3", "a", "gone")
                                .document(document("d", "a/b.pdf", "x"))
                                .build();
        const ZarnMap copy = ExportImportService::cloneWithNewIds(map);
        QVERIFY(copy.id() != map.id());
        QCOMPARE(copy.title(), "Talk (import)");
        QCOMPARE(copy.tags(), map.tags());
        QCOMPARE(copy.nodes().size(), 3);
        const ZarnNode& root = copy.nodes().at(0);
        const ZarnNode& a = copy.nodes().at(1);
        const ZarnNode& orphan = copy.nodes().at(2);
        QCOMPARE(copy.rootNodeId(), root.id());
        QVERIFY(root.id() != "r" && a.id() != "a" && orphan.id() != "o");
        QCOMPARE(a.parentId(), std::optional(root.id()));
        QCOMPARE(orphan.parentId(), std::nullopt);
        // Node a starts at (10, -5) and ends at (50, 35), which is a shift of 40 on each axis; its
        // manual offsets of 3 and 4 are reset to zero, and its text styles are dropped while its
        // text stays.
        QCOMPARE(QPointF(a.positionX(), a.positionY()), QPointF(50, 35));
        QCOMPARE(QPointF(a.manualOffsetX(), a.manualOffsetY()), QPointF(0, 0));
        QCOMPARE(a.text(), "Bold");
        QVERIFY(a.textStyles().isEmpty());

        // Of the three edges, e3 points at the missing node "gone" and is left out; the tree edge
        // e1 is remapped to the new ids, and its control offsets of 7 and 8 are reset.
        QCOMPARE(copy.edges().size(), 2); // the edge to a missing node is dropped
        const ZarnEdge& tree = copy.edges().at(0);
        QCOMPARE(tree.fromNodeId(), root.id());
        QCOMPARE(tree.toNodeId(), a.id());
        QCOMPARE(QPointF(tree.controlOffsetX(), tree.controlOffsetY()), QPointF(0, 0));
        QVERIFY(tree.id() != "e1");
        QCOMPARE(copy.edges().at(1).label(), "see");
        QVERIFY(copy.edges().at(1).isReference());

        const ReferenceDocument& doc = copy.referenceDocuments().at(0);
        QVERIFY(doc.id() != "d");
        // The clone gives the document a fresh id and an entry name cleaned from "a/b.pdf", while
        // its data stays the same.
        QCOMPARE(doc.assetPath(), std::optional<QString>("assets/documents/a-b.pdf"));
        QCOMPARE(doc.data(), map.referenceDocuments().at(0).data());

        // A root id that names no node gets a fresh id of its own.
        const ZarnMap rootless =
            ExportImportService::cloneWithNewIds(map.copyWith({.rootNodeId = "nowhere"}));
        // A fresh root id is given even though it still names no node in the copy.
        QVERIFY(rootless.rootNodeId() != "nowhere" && !rootless.findNode(rootless.rootNodeId()));
    }

    // Three maps whose titles differ only in case get one counter in turn: "Intro", then
    // "intro-2", then "Intro-3". The third map is trashed, yet it is still exported, and it comes
    // back untrashed.
    void backupHoldsOneUniquelyNamedFilePerMap() {
        const QList<ZarnMap> maps = {
            sampleMap("1", "Intro"), sampleMap("2", "intro"),
            sampleMap("3", "Intro").copyWith({.deletedAt = QDateTime::currentDateTime()})};
        const QByteArray bytes = ExportImportService::encodeMapsArchive(maps);
        const ZipArchive archive = ZipArchive::fromBytes(bytes);
        QStringList names;
        for (const ZipEntry& entry : archive.entries())
            names << entry.name;
        QCOMPARE(names, QStringList({"Intro.zarnmap", "intro-2.zarnmap", "Intro-3.zarnmap"}));

        // Decoding a backup keeps each map's own id and the archive's order, unlike
        // importMapFromBytes, which renames maps whose ids are known.
        const QList<ZarnMap> back = ExportImportService::decodeMapsArchive(bytes);
        QCOMPARE(back.size(), 3);
        QCOMPARE(back.at(1).id(), "2");
        QCOMPARE(back.at(2).title(), "Intro");
        QVERIFY(!back.at(2).isTrashed());
        QCOMPARE(back.at(0).referenceDocuments().at(0).data(), maps.at(0).referenceDocuments().at(0).data());
    }

    // Entries are chosen by their ".zarnmap" extension, compared ignoring case. The folder entry
    // and "readme.txt" are skipped, so one map comes back.
    void backupEntriesAreChosenByExtension() {
        const QByteArray map = ExportImportService::encodeMapFile(sampleMap());
        const QList<ZarnMap> maps =
            ExportImportService::decodeMapsArchive(zipOf({{"folder.zarnmap/", {}, ZipMethod::Store},
                                                          {"readme.txt", "hi", ZipMethod::Store},
                                                          {"Map.ZARNMAP", map, ZipMethod::Store}}));
        QCOMPARE(maps.size(), 1);
    }

    // Messages are compared in full here. One rootless map makes the whole backup fail with the
    // root error, and a map file cut in half inside a valid backup is reported as a damaged ZIP.
    void badBackups_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const QByteArray good = ExportImportService::encodeMapFile(sampleMap());
        const QByteArray rootless = ExportImportService::encodeMapFile(MapBuilder().free("a").build());
        QTest::newRow("no map files") << zipOf({{"a.txt", "x", ZipMethod::Store}}) << kInvalidArchive;
        QTest::newRow("empty archive") << zipOf({}) << kInvalidArchive;
        QTest::newRow("one map without root")
            << zipOf({{"a.zarnmap", good, ZipMethod::Store}, {"b.zarnmap", rootless, ZipMethod::Store}})
            << kInvalidRoot;
        QTest::newRow("not an archive") << QByteArray("{}") << kNotZip;
        QTest::newRow("inner file damaged")
            << zipOf({{"a.zarnmap", good.left(good.size() / 2), ZipMethod::Store}}) << kNotZip;
    }
    void badBackups() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QCOMPARE(messageOf([&] { ExportImportService::decodeMapsArchive(bytes); }), message);
    }

    // 3 << 20 zero bytes (3 MiB) deflate to very little, so the outer backup, which stores that
    // inner archive, is small. The limits given (2 << 20, reported as "2 MB", per entry and 8 <<
    // 20 in total) are passed on to the inner map file, where the inflated document entry exceeds
    // the entry limit.
    void innerBombIsStoppedByTheMapFileLimits() {
        const QByteArray zeros(3 << 20, '\0');
        const QByteArray json = R"({"id":"m","title":"T","rootNodeId":"r","nodes":[{"id":"r"}],
            "referenceDocuments":[{"id":"a","assetPath":"assets/documents/a.pdf"}]})";
        const QByteArray bomb = zipOf(
            {{"assets/documents/a.pdf", zeros, ZipMethod::Deflate}, {"map.json", json, ZipMethod::Store}});
        const QByteArray backup = zipOf({{"a.zarnmap", bomb, ZipMethod::Store}});
        const QString message = messageOf([&] {
            ExportImportService::decodeMapsArchive(backup,
                                                   {.maxEntrySize = 2 << 20, .maxTotalSize = 8 << 20});
        });
        QCOMPARE(
            message,
            QStringLiteral("The archive entry \"assets/documents/a.pdf\" is larger than the allowed 2 MB."));
    }

    void dialogsGetTheirTitlesFiltersAndNames_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("en") << "en-US"
                            << QStringList(
                                   {"Export map", "Import a map", "Export all maps", "Import all maps"});
        QTest::newRow("fr") << "fr-FR"
                            << QStringList({"Exporter le plan", "Importer un plan", "Exporter tous les plans",
                                            "Importer tous les plans"});
    }
    // Each dialog call is recorded with its title, file extensions, suggested name and whether it
    // asked for bytes. The replies queued before each service call are taken in order: the map
    // written by exportMap is then opened by importMap, and because its id "m1" is in the known
    // set, a renamed copy comes back.
    void dialogsGetTheirTitlesFiltersAndNames() {
        QFETCH(QString, language);
        QFETCH(QStringList, titles);
        overrideSystemLanguages(QStringList{language});
        QTemporaryDir dir;
        const QString mapPath = dir.filePath("one.zarnmap");
        const QString backupPath = dir.filePath("all.zip");
        ScriptedFileDialogs dialogs;
        ExportImportService service(dialogs);
        const ZarnMap map = sampleMap("m1", " Plan: A/B ");

        dialogs.replyToSave(mapPath);
        QCOMPARE(await(service.exportMap(map)), std::optional(mapPath));
        dialogs.replyToOpen(OpenedFile{.name = "one.zarnmap", .path = mapPath});
        const std::optional<ZarnMap> imported = await(service.importMap({"m1"}));
        QVERIFY(imported && imported->id() != "m1");
        dialogs.replyToSave(backupPath);
        QCOMPARE(await(service.exportMapsArchive({map, map})), std::optional(backupPath));
        dialogs.replyToOpen(OpenedFile{.name = "all.zip", .path = backupPath});
        QCOMPARE(await(service.importMapsArchive()).value().size(), 2);

        const QList<ScriptedFileDialogs::Call>& calls = dialogs.calls();
        QCOMPARE(calls.size(), 4);
        QStringList seen;
        for (const auto& call : calls)
            seen << call.title;
        QCOMPARE(seen, titles);
        QCOMPARE(calls.at(0).extensions, QStringList({"zarnmap"}));
        // The suggested name is the map title " Plan: A/B " passed through safeFileName, plus the
        // extension.
        QCOMPARE(calls.at(0).suggestedName, "Plan- A-B.zarnmap");
        QCOMPARE(calls.at(1).extensions, QStringList({"zarnmap", "json"}));
        // The import dialog asks for a path rather than bytes, so the service reads the chosen
        // file itself.
        QVERIFY(!calls.at(1).withBytes);
        QCOMPARE(calls.at(2).extensions, QStringList({"zip"}));
        QCOMPARE(calls.at(2).suggestedName, "zarnmap-backup.zip");
        QCOMPARE(calls.at(3).extensions, QStringList({"zip"}));
        // allRepliesUsed() confirms that every queued reply was taken, so no dialog was skipped.
        QVERIFY(dialogs.allRepliesUsed());
    }

    // Every cancelled dialog yields nullopt rather than an error; the temporary directory stays
    // empty, and all four dialogs were still shown.
    void cancelledDialogsGiveNothingAndWriteNothing() {
        QTemporaryDir dir;
        ScriptedFileDialogs dialogs;
        ExportImportService service(dialogs);
        dialogs.replyToSave(std::nullopt);
        QCOMPARE(await(service.exportMap(sampleMap())), std::nullopt);
        dialogs.replyToOpen(std::nullopt);
        QCOMPARE(await(service.importMap({})), std::nullopt);
        dialogs.replyToSave(std::nullopt);
        QCOMPARE(await(service.exportMapsArchive({sampleMap()})), std::nullopt);
        dialogs.replyToOpen(std::nullopt);
        QCOMPARE(await(service.importMapsArchive()), std::nullopt);
        QVERIFY(QDir(dir.path()).isEmpty());
        QCOMPARE(dialogs.calls().size(), 4);
    }

    // With no bytes given, the file is read from its path; when bytes are given, they are used and
    // the path, here one that does not exist, is never opened.
    void openedFileFallsBackOnItsPath() {
        QTemporaryDir dir;
        QFile file(dir.filePath("outline.opml"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("<opml/>") == 7);
        file.close();
        QCOMPARE(readOpenedFile({.name = "outline.opml", .path = file.fileName()}), QByteArray("<opml/>"));
        QCOMPARE(readOpenedFile({.name = "x", .path = dir.filePath("gone"), .bytes = QByteArray("given")}),
                 QByteArray("given"));
    }

    // Errors thrown inside the service's futures come back through await as LocalizedError, so
    // messageOf catches them. The message for a missing file names only "missing.zarnmap", not the
    // full path.
    void failuresReachTheFuture() {
        QTemporaryDir dir;
        ScriptedFileDialogs dialogs;
        ExportImportService service(dialogs);
        const QString missing = dir.filePath("missing.zarnmap");
        QCOMPARE(messageOf([&] { await(service.importMapFromPath(missing, {})); }),
                 QStringLiteral("The file \"missing.zarnmap\" could not be read."));
        QFile list(dir.filePath("list.json"));
        QVERIFY(list.open(QIODevice::WriteOnly) && list.write("[]") == 2);
        list.close();
        dialogs.replyToOpen(OpenedFile{.name = "list.json", .path = list.fileName()});
        QCOMPARE(messageOf([&] { await(service.importMap({})); }), kInvalidMap);
        // A JSON list is not a ZIP, so the backup import reports a damaged archive, while the
        // single-map import above reports an invalid map.
        QCOMPARE(messageOf([&] { await(service.importMapsArchiveFromPath(list.fileName())); }), kNotZip);
        const ZarnMap bad =
            MapBuilder().root("r").document(ReferenceDocument({.id = "d", .name = "x", .data = "!"})).build();
        QVERIFY(messageOf([&] { await(service.exportMap(bad)); }).startsWith("The reference document"));
        QVERIFY(messageOf([&] {
                    await(service.exportMapsArchive({sampleMap(), bad}));
                }).startsWith("The reference document"));
        QVERIFY(dialogs.allRepliesUsed());
        QCOMPARE(dialogs.calls().size(), 1); // no save dialog for a map that could not be encoded
    }
};

// The GUI-less main runs the tests without creating a GUI application object.
QTEST_GUILESS_MAIN(TestExportImportService)
#include "tst_export_import_service.moc"
