/*
 * Tests StorageService on a fresh temporary folder per test. One group checks which source a load
 * reads: the library file, its .tmp file or its backup. Others check how damaged or foreign
 * elements are kept or dropped, and the exact bytes a save produces. Library saves are compared
 * byte for byte with expectedLibraryText, so a change in how maps serialise shows up here.
 * Preference tests cover per-key fallback to defaults, unknown keys kept across saves, and tag
 * catalog normalising. Saves return futures, and tests wait on them before reading files, except
 * where queued saves are checked for their order.
 */
#include "models/json_io.h"
#include "services/store/storage_service.h"
#include "support/map_builder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <rapidjson/document.h>

namespace {

// kMapA has a root node and kMapB has no nodes, so the sources in a fallback row are told apart by
// id alone.
const QByteArray kMapA = R"({"id":"a","title":"A","rootNodeId":"r","nodes":[{"id":"r"}]})";
const QByteArray kMapB = R"({"id":"b","title":"B","rootNodeId":"r"})";

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY and QCOMPARE return from this helper only, so a failed write marks the test failed but
// the calling test goes on.
void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
}

QStringList idsOf(const QList<ZarnMap>& maps) {
    QStringList ids;
    for (const ZarnMap& map : maps)
        ids.append(map.id());
    return ids;
}

// The library as a plain pretty writer would stream it: what every save must produce byte for byte.
QByteArray expectedLibraryText(const QList<ZarnMap>& maps) {
    return json::writeToBytes(
        [&](JsonSink& sink) {
            sink.startArray();
            for (const ZarnMap& map : maps)
                map.toJson(sink);
            sink.endArray();
        },
        true);
}

} // namespace

class TstStorageService : public QObject {
    Q_OBJECT

private:
    // Held through pointers so that init can build both anew for every test function.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<StorageService> m_storage;

    QString path(const char* name) const { return m_dir->filePath(QString::fromLatin1(name)); }

private Q_SLOTS:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // Each test gets an empty folder, so no file from an earlier test can act as a fallback
        // source.
        m_storage = std::make_unique<StorageService>(m_dir->path());
    }
    void cleanup() {
        // The service goes first, while its folder still exists.
        m_storage.reset();
        m_dir.reset();
    }

    void nothingStoredGivesDefaults() {
        const LibraryLoadResult library = m_storage->loadAllMaps().result();
        QVERIFY(library.maps.isEmpty());
        QVERIFY(library.unreadableMaps.isEmpty());
        const Preferences preferences = m_storage->loadPreferences().result();
        QCOMPARE(preferences.tagCatalog, QStringList());
        QCOMPARE(preferences.homeSortOption, std::nullopt);
        QCOMPARE(preferences.autoOpenNodeLinks, false);
        QCOMPARE(preferences.autoArrangeNodes, true);
        QCOMPARE(preferences.preventNodeOverlap, true);
        QCOMPARE(preferences.rightAngleEdges, false);
        QCOMPARE(preferences.showCanvasGrid, false);
        QCOMPARE(preferences.useSystemThemeInStage, false);
        // Loading must not create the folder's files, or the fallback rows would find files they
        // did not write.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList()); // loading writes nothing
    }

    // Which source the library comes from, and what a damaged source gives. "-" is a missing file.
    void loadFallsBackThroughSources_data() {
        QTest::addColumn<QByteArray>("main");
        QTest::addColumn<QByteArray>("temp");
        QTest::addColumn<QByteArray>("backup");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<int>("unreadable");
        // Each source gets different content, so the ids show which file was read: "a" from main
        // or temp, "b" from the backup.
        const QByteArray a = "[" + kMapA + "]";
        const QByteArray b = "[" + kMapB + "]";
        QTest::newRow("main") << a << b << b << QStringList{"a"} << 0;
        // An empty or blank main file is a valid, empty library and stops the search: the temp and
        // backup files holding "b" are not used.
        QTest::newRow("white space main is an empty library")
            << QByteArray(" \n\t\r ") << b << b << QStringList() << 0;
        QTest::newRow("empty main is an empty library") << QByteArray() << b << b << QStringList() << 0;
        QTest::newRow("empty array") << QByteArray(" [ ] ") << b << b << QStringList() << 0;
        QTest::newRow("invalid main, temp") << QByteArray("[{") << a << b << QStringList{"a"} << 0;
        QTest::newRow("missing main, temp") << QByteArray("-") << a << b << QStringList{"a"} << 0;
        // A main file that parses but is not an array is rejected like broken JSON. With no temp
        // file, the load goes on to the backup.
        QTest::newRow("object main, backup")
            << QByteArray(R"({"id":"x"})") << QByteArray("-") << b << QStringList{"b"} << 0;
        QTest::newRow("truncated main and temp, backup")
            << a.left(30) << a.left(50) << b << QStringList{"b"} << 0;
        // One syntax error anywhere rejects the whole file rather than keeping the elements read
        // before it.
        QTest::newRow("trailing garbage") << a + "x" << QByteArray("-") << b << QStringList{"b"} << 0;
        QTest::newRow("trailing comma")
            << "[" + kMapA + ",]" << QByteArray("-") << b << QStringList{"b"} << 0;
        QTest::newRow("missing comma")
            << "[" + kMapA + kMapA + "]" << QByteArray("-") << b << QStringList{"b"} << 0;
        QTest::newRow("invalid element")
            << "[" + kMapA + ", tru]" << QByteArray("-") << b << QStringList{"b"} << 0;
        QTest::newRow("nothing readable")
            << QByteArray("[") << QByteArray("3") << QByteArray("\"x\"") << QStringList() << 0;
        // Only object elements count as unreadable maps: the object without an id is kept, while
        // the number 3 is dropped, which gives 1.
        QTest::newRow("valid, no id and a number")
            << "[" + kMapA + R"(, {"title":"no id","rootNodeId":"r"}, 3])" << QByteArray("-") << b
            << QStringList{"a"} << 1;
        // From 2.0 where an integer is expected, nodes given as 5 and rootNodeId given as 7 come
        // three unreadable objects. The [], null and "map" elements are not objects and are
        // dropped, so the count is 3, not 6.
        QTest::newRow("wrong types")
            << "[" + kMapB +
                   R"(, {"id":"n","rootNodeId":"r","nodes":5},)"
                   R"({"id":"c","rootNodeId":"r","nodes":[{"id":"r","colorIndex":2.0}]},)"
                   R"({"id":"t","rootNodeId":7}, [], null, "map"])"
            << QByteArray("-") << b << QStringList{"b"} << 3;
        // Nesting 100000 levels deep inside an unknown key still loads both maps, with no backup
        // to fall back to.
        QTest::newRow("deep nesting") << R"([{"id":"a","rootNodeId":"r","x":)" + QByteArray(100000, '[') +
                                             QByteArray(100000, ']') + "}," + kMapB + "]"
                                      << QByteArray("-") << QByteArray("-") << QStringList{"a", "b"} << 0;
        // After a leading byte-order mark, the escapes decode the id to a, quote, bracket,
        // backslash, and the brackets and braces inside strings of the unknown key do not end the
        // element early.
        QTest::newRow("unknown keys and escapes")
            << QByteArray(
                   "\xEF\xBB\xBF[{\"id\":\"a\\\"]\\\\\",\"x\":{\"y\":[\"}\\\\\",{}]},\"rootNodeId\":\"r\"}]")
            << QByteArray("-") << b << QStringList{"a\"]\\"} << 0;
    }
    void loadFallsBackThroughSources() {
        QFETCH(QByteArray, main);
        QFETCH(QByteArray, temp);
        QFETCH(QByteArray, backup);
        QFETCH(QStringList, ids);
        QFETCH(int, unreadable);
        // "-" leaves a file out, so a row can test a missing source apart from an empty one.
        const std::pair<const char*, QByteArray> files[] = {
            {"zarn_maps.json", main}, {"zarn_maps.json.tmp", temp}, {"zarn_maps.backup.json", backup}};
        for (const auto& [name, content] : files)
            if (content != "-")
                writeFile(path(name), content);
        const LibraryLoadResult library = m_storage->loadAllMaps().result();
        QCOMPARE(idsOf(library.maps), ids);
        QCOMPARE(library.unreadableMaps.size(), unreadable);
    }

    void savedLibraryIsThePrettyJsonOfItsMaps() {
        // Repeated text stands in for picture and document bytes, which the save writes and the
        // load returns as given.
        const QByteArray picture = QByteArray("iVBORw0KGgo=").repeated(100);
        const QList<ZarnMap> maps = {
            MapBuilder("m1", "Talk \"one\"")
                .root("r", "Theme")
                .child("c", "r", QStringLiteral("é\n\"quoted\"\t").repeated(40))
                .node({.id = "p", .imageData = picture, .imageMimeType = QStringLiteral("image/png")})
                .document(ReferenceDocument({.id = "d",
                                             .name = "x.pdf",
                                             .mimeType = "application/pdf",
                                             .data = picture + "\n" + picture,
                                             .addedAt = QDateTime(QDate(2024, 3, 1), QTime(8, 0))}))
                .build(),
            MapBuilder("m2").root("r").trashed(QDateTime(QDate(2024, 5, 1), QTime(9, 0))).build(),
        };
        m_storage->saveAllMaps(maps, {}).waitForFinished();
        // The temporary file must be gone after a successful save, or a later load could treat it
        // as a fallback holding older content.
        QCOMPARE(readAll(m_storage->storageFile()), expectedLibraryText(maps));
        QVERIFY(!QFile::exists(m_storage->tempStorageFile()));

        const LibraryLoadResult back = m_storage->loadAllMaps().result();
        QCOMPARE(idsOf(back.maps), (QStringList{"m1", "m2"}));
        QCOMPARE(expectedLibraryText(back.maps), expectedLibraryText(maps));
        // Node 2 is "p", after root r and child c; its image bytes come back exactly as saved.
        QCOMPARE(back.maps[0].nodes()[2].imageData(), std::optional<QByteArray>(picture)); // not decoded
    }

    void damagedMapSurvivesSaveByteForByte() {
        // The element has no id, so it loads as unreadable. Its spacing, tab and escapes must be
        // kept exactly, because it is written back as raw text.
        const QByteArray damaged =
            "{ \"title\" : \"lost id\",\n\t\"nodes\":[ {\"id\":\"n\",\"text\":\"\\u00e9\\\"\"} ] ,"
            "\"rootNodeId\":\"n\" }";
        writeFile(m_storage->storageFile(), "[" + kMapA + ",\n" + damaged + "]");
        const LibraryLoadResult first = m_storage->loadAllMaps().result();
        QCOMPARE(first.unreadableMaps, QList<QByteArray>{damaged});

        const ZarnMap edited = first.maps[0].copyWith({.title = QStringLiteral("A2")});
        // Unreadable elements only survive a save when the caller passes them back with the
        // readable maps.
        m_storage->saveAllMaps({edited}, first.unreadableMaps).waitForFinished();
        QVERIFY(readAll(m_storage->storageFile()).contains(damaged));

        const LibraryLoadResult second = m_storage->loadAllMaps().result();
        QCOMPARE(idsOf(second.maps), QStringList{"a"});
        QCOMPARE(second.maps[0].title(), QStringLiteral("A2"));
        QCOMPARE(second.unreadableMaps, QList<QByteArray>{damaged});
    }

    void invalidRawElementsAreNotWritten() {
        // Only the first element is a complete JSON object. The cut object, the array and the
        // object followed by a zero byte and a stray brace are dropped rather than written.
        const QList<QByteArray> raw = {"{\"kept\":true}", "{\"cut\":", "[1]", QByteArray("{}\0{", 4)};
        m_storage->saveAllMaps({}, raw).waitForFinished();
        QCOMPARE(m_storage->loadAllMaps().result().unreadableMaps, QList<QByteArray>{"{\"kept\":true}"});
    }

    void backupHoldsThePreviousSave() {
        const ZarnMap first = MapBuilder("m1").root("r").build();
        const ZarnMap second = MapBuilder("m2").root("r").build();
        m_storage->saveAllMaps({first}, {}).waitForFinished();
        // The first save has no earlier library to keep, so it creates no backup.
        QVERIFY(!QFile::exists(m_storage->backupFile()));
        m_storage->saveAllMaps({second}, {}).waitForFinished();
        QCOMPARE(readAll(m_storage->backupFile()), expectedLibraryText({first}));
        QCOMPARE(readAll(m_storage->storageFile()), expectedLibraryText({second}));
    }

    void damagedLibraryFileDoesNotReplaceTheBackup() {
        const QByteArray good = "[" + kMapB + "]";
        // The main file is cut short, so the load falls back to the backup holding "b".
        writeFile(m_storage->storageFile(), "[" + kMapA + ",\n" + kMapA.left(20));
        writeFile(m_storage->backupFile(), good);
        const LibraryLoadResult library = m_storage->loadAllMaps().result();
        QCOMPARE(idsOf(library.maps), QStringList{"b"});
        m_storage->saveAllMaps(library.maps, {}).waitForFinished();
        // The save must not turn the damaged main file into the backup, or the one good copy would
        // be lost.
        QCOMPARE(readAll(m_storage->backupFile()), good);
        QCOMPARE(readAll(m_storage->storageFile()), expectedLibraryText(library.maps));
    }

    void saveCreatesTheFolder() {
        // Neither folder level exists yet; both the library save and the preference save must
        // create them.
        StorageService nested(m_dir->filePath("a/b"));
        nested.saveAllMaps({MapBuilder().root("r").build()}, {}).waitForFinished();
        nested.savePreferences({.showCanvasGrid = true}).waitForFinished();
        QCOMPARE(nested.loadAllMaps().result().maps.size(), 1);
        QCOMPARE(nested.loadPreferences().result().showCanvasGrid, true);
    }

    void lastSaveAskedForIsLastWritten() {
        QList<QFuture<void>> saves;
        for (int i = 0; i < 30; ++i)
            saves.append(m_storage->saveAllMaps({MapBuilder(QString::number(i)).root("r").build()}, {}));
        for (QFuture<void>& save : saves)
            save.waitForFinished(); // superseded saves finish too, without error
        QCOMPARE(idsOf(m_storage->loadAllMaps().result().maps), QStringList{"29"});
    }

    void failedSavesReportTheError() {
        writeFile(path("plain"), "x");
        // Because "plain" is a file, no folder can be created under it, so both kinds of save must
        // fail through their futures.
        StorageService blocked(path("plain") + "/sub"); // a folder that cannot be created
        const QList<QFuture<void>> saves = {blocked.saveAllMaps({MapBuilder().root("r").build()}, {}),
                                            blocked.savePreferences({.showCanvasGrid = true})};
        for (QFuture<void> save : saves)
            QVERIFY_THROWS_EXCEPTION(StorageError, save.waitForFinished());
        // The failed preference save left nothing behind, so the load gives the default.
        QCOMPARE(blocked.loadPreferences().result().showCanvasGrid, false);

        // A library file that cannot be replaced (here a folder): the temporary file keeps the save,
        // which therefore succeeds, and loading finds it there.
        QVERIFY(QDir(m_dir->path()).mkdir("zarn_maps.json"));
        m_storage->saveAllMaps({MapBuilder("kept").root("r").build()}, {}).waitForFinished();
        QCOMPARE(idsOf(m_storage->loadAllMaps().result().maps), QStringList{"kept"});
    }

    void booleanPreferences_data() {
        QTest::addColumn<QByteArray>("prefs");
        QTest::addColumn<bool>("autoArrange");
        QTest::addColumn<bool>("grid");
        QTest::addColumn<bool>("links");
        QTest::newRow("stored")
            << QByteArray(R"({"autoArrangeNodes":false,"showCanvasGrid":true,"autoOpenNodeLinks":true})")
            << false << true << true;
        // A value of the wrong type falls back to that key's default on its own: true for
        // autoArrangeNodes, false for the others.
        QTest::newRow("wrong types")
            << QByteArray(R"({"autoArrangeNodes":"yes","showCanvasGrid":1,"autoOpenNodeLinks":null})") << true
            << false << false;
        QTest::newRow("invalid JSON") << QByteArray(R"({"showCanvasGrid":true)") << true << false << false;
        QTest::newRow("not an object")
            << QByteArray(R"([{"showCanvasGrid":true}])") << true << false << false;
        QTest::newRow("white space") << QByteArray("  \n") << true << false << false;
        // Unlike the library, preferences nested this deeply give all defaults, not just the keys
        // read before the depth.
        QTest::newRow("too deep") << R"({"showCanvasGrid":true,"x":)" + QByteArray(100000, '[') +
                                         QByteArray(100000, ']') + "}"
                                  << true << false << false;
    }
    void booleanPreferences() {
        QFETCH(QByteArray, prefs);
        writeFile(m_storage->prefsFile(), prefs);
        QFETCH(bool, autoArrange);
        QFETCH(bool, grid);
        QFETCH(bool, links);
        const Preferences preferences = m_storage->loadPreferences().result();
        QCOMPARE(preferences.autoArrangeNodes, autoArrange);
        QCOMPARE(preferences.showCanvasGrid, grid);
        QCOMPARE(preferences.autoOpenNodeLinks, links);
    }

    void preferenceSavesKeepEveryOtherKey() {
        writeFile(m_storage->prefsFile(),
                  R"({"zNewer":{"list":[1,2.5,"x"]},"showCanvasGrid":false,"homeSortOption":3})");
        Preferences preferences;
        preferences.showCanvasGrid = true;
        m_storage->savePreferences(preferences);
        // Not waited for one by one: each save must still see the keys the previous one kept.
        preferences.homeSortOption = QStringLiteral("titleAsc");
        preferences.rightAngleEdges = true;
        preferences.tagCatalog = {"b", "a"};
        m_storage->savePreferences(preferences).waitForFinished();

        // The unknown key keeps its place and value at the front, and the known keys follow in a
        // fixed order. The number under homeSortOption is replaced with text, and the tags are
        // written sorted.
        QCOMPARE(readAll(m_storage->prefsFile()), QByteArray(R"({
  "zNewer": {
    "list": [
      1,
      2.5,
      "x"
    ]
  },
  "showCanvasGrid": true,
  "homeSortOption": "titleAsc",
  "autoOpenNodeLinks": false,
  "autoArrangeNodes": true,
  "preventNodeOverlap": true,
  "rightAngleEdges": true,
  "useSystemThemeInStage": false,
  "tagCatalog": [
    "a",
    "b"
  ]
})"));
        Preferences expected = preferences;
        // The catalog was given as b, a, and it loads sorted, so the comparison uses the sorted
        // order.
        expected.tagCatalog = {"a", "b"};
        QVERIFY(m_storage->loadPreferences().result() == expected);
        QVERIFY(!QFile::exists(m_storage->prefsFile() + ".tmp"));
    }

    void sortPreferenceMustBeText() {
        writeFile(m_storage->prefsFile(), R"({"homeSortOption":3})");
        QCOMPARE(m_storage->loadPreferences().result().homeSortOption, std::nullopt);
    }

    void tagCatalogIsNormalised() {
        // The elements are trimmed, empty and non-text entries are dropped, and "a" appears once.
        // "b" and "B" both stay because duplicates are matched by case, which gives 3 tags with
        // "a" first. The order of "b" and "B" is not fixed.
        writeFile(m_storage->prefsFile(), R"({"tagCatalog":["b"," a ","B","",7,"a"]})");
        QStringList loaded = m_storage->loadPreferences().result().tagCatalog;
        QCOMPARE(loaded.size(), 3);
        QCOMPARE(loaded[0], QStringLiteral("a"));
        QCOMPARE((QSet<QString>{loaded[1], loaded[2]}), (QSet<QString>{"b", "B"}));

        Preferences preferences;
        // " z" trims to a duplicate of "z" and the empty tag is dropped, which leaves Y, y and z,
        // with z last.
        preferences.tagCatalog = {" z", "Y", "z", "", "y"};
        m_storage->savePreferences(preferences).waitForFinished();
        loaded = m_storage->loadPreferences().result().tagCatalog;
        QCOMPARE(loaded.size(), 3);
        QCOMPARE(loaded[2], QStringLiteral("z"));
        QVERIFY(readAll(m_storage->prefsFile()).contains("\"tagCatalog\": [\n"));

        writeFile(m_storage->prefsFile(), R"({"tagCatalog":"a"})");
        // A catalog that is not an array loads as no tags.
        QCOMPARE(m_storage->loadPreferences().result().tagCatalog, QStringList());
    }
};

QTEST_GUILESS_MAIN(TstStorageService)
#include "tst_storage_service.moc"
