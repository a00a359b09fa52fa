/*
 * Tests the controller's interchange paths: importing a file handed over by path (FreeMind,
 * Markdown, plain text, OPML, a zip backup), rejecting unreadable files, the import-menu path for
 * XMind sheets, and export. Each test builds an ImportFixture and fills its library with two maps,
 * "intro" and "m2", with "intro" open. It then calls the controller and waits on the returned
 * QFuture with ImportFixture::finish or ImportFixture::failure before checking stored maps,
 * library and selection. Where the controller asks for an open or save path, the fixture's dialogs
 * are given their reply before the call.
 */
#include "import_fixture.h"
#include "services/formats/freemind_format.h"
#include "services/formats/zip_archive.h"
#include "support/map_builder.h"

namespace {

// Returns the maps' ids sorted, so comparisons do not depend on the order in which maps were
// stored.
QStringList idsOf(const QList<ZarnMap>& maps) {
    QStringList ids;
    for (const ZarnMap& map : maps)
        ids.append(map.id());
    ids.sort();
    return ids;
}

// Later checks rely on this state: two stored maps, "intro" (root r with child k) and "m2", with
// "intro" open and selected.
void fillLibrary(ImportFixture& f) {
    f.writeLibrary({MapBuilder("intro", "Intro").root("r").child("k", "r").build(),
                    MapBuilder("m2", "Two").root("r").build()});
    f.load();
    f.controller->openMap("intro");
}

// A root "Talk" with one child "Point", which also carries an icon element; its row expects one
// dropped item where the other formats expect none.
const QByteArray kFreeMind =
    "<map version=\"1.0.1\"><node TEXT=\"Talk\"><node TEXT=\"Point\" POSITION=\"left\">"
    "<icon BUILTIN=\"idea\"/></node></node></map>";

} // namespace

class TstControllerInterchange : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A file handed over by the desktop is imported, put first, opened and saved.
    void handedOverFilesAreImportedAndOpened_data() {
        // Every row's content yields a root "Talk" and one child "Point", so every import is
        // checked for exactly two nodes.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("rootText");
        QTest::addColumn<int>("dropped");
        QTest::newRow("freemind") << "talk.mm" << kFreeMind << "Talk" << 1;
        QTest::newRow("markdown") << "talk.md" << QByteArray("# Talk\n\n- Point\n") << "Talk" << 0;
        QTest::newRow("plain text") << "talk.txt" << QByteArray("Talk\n\tPoint\n") << "Talk" << 0;
        QTest::newRow("opml") << "talk.opml"
                              << QByteArray(
                                     "<opml><head><title>Talk</title></head><body><outline text=\"Point\"/>"
                                     "</body></opml>")
                              << "Talk" << 0;
    }
    void handedOverFilesAreImportedAndOpened() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, rootText);
        QFETCH(int, dropped);
        ImportFixture f;
        fillLibrary(f);
        // writeTemp writes the content to a temporary file under the given name; that path is what
        // the controller receives.
        QFuture<ImportedMaps> future = f.controller->importFileFromPath(f.writeTemp(name, content));
        QVERIFY(ImportFixture::finish(future));
        const ImportedMaps imported = future.result();
        QCOMPARE(imported.droppedItems, dropped);
        QCOMPARE(imported.map.nodeById(imported.map.rootNodeId())->text(), rootText);
        QCOMPARE(imported.map.nodes().size(), 2);
        // The imported map becomes the open map, with its root node selected.
        QCOMPARE(f.controller->selectedMapId(), std::optional<QString>(imported.map.id()));
        QCOMPARE(f.controller->selectedNodeId(), std::optional<QString>(imported.map.rootNodeId()));
        QVERIFY(idsOf(f.storedMaps()).contains(imported.map.id()));
        // Two maps from fillLibrary plus the import make three.
        QCOMPARE(f.storedMaps().size(), 3);
    }

    // A backup handed over adds its maps beside the library's: a map whose id is taken comes in as a
    // copy, and nothing in the library is replaced.
    void handedOverBackupAddsItsMaps() {
        ImportFixture f;
        fillLibrary(f);
        // The archive holds "m2", whose id the library already uses, and "new"; four maps are
        // expected afterwards: both originals, a copy of "m2" and "new".
        const QByteArray backup =
            ExportImportService::encodeMapsArchive({MapBuilder("m2", "Two, archived").root("x").build(),
                                                    MapBuilder("new", "New").root("n").build()});
        QFuture<ImportedMaps> future = f.controller->importFileFromPath(f.writeTemp("backup.zip", backup));
        QVERIFY(ImportFixture::finish(future));
        QCOMPARE(f.storedMaps().size(), 4);
        QCOMPARE(f.controller->library().size(), 4);
        const std::optional<ZarnMap> two = [&]() -> std::optional<ZarnMap> {
            for (const ZarnMap& map : f.controller->library())
                if (map.id() == "m2")
                    return map;
            return std::nullopt;
        }();
        QVERIFY(two);
        // The library's "m2" still carries its own title rather than "Two, archived", so the
        // archived map did not replace it.
        QCOMPARE(two->title(), QString("Two"));
        // The map reported in the result is the one left selected.
        QCOMPARE(f.controller->selectedMapId(), std::optional<QString>(future.result().map.id()));
    }

    // A file that cannot be read says which file and why, and changes nothing.
    void failingFilesNameTheFileAndChangeNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        // Each row is content that import rejects: broken XML, bytes that are not a zip, a zip
        // with no content entry, Markdown with only blank lines, and an extension with no known
        // format.
        QTest::newRow("not xml") << "broken.mm" << QByteArray("<map><node TEXT=");
        QTest::newRow("not a zip") << "broken.xmind" << QByteArray("hello");
        QTest::newRow("zip without content")
            << "empty.xmind"
            << ZipArchive::write({{QStringLiteral("meta.xml"), QByteArray("<meta/>"), ZipMethod::Store}});
        QTest::newRow("empty markdown") << "empty.md" << QByteArray("\n\n");
        QTest::newRow("unknown kind") << "notes.rtf" << QByteArray("{\\rtf1}");
    }
    void failingFilesNameTheFileAndChangeNothing() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        ImportFixture f;
        fillLibrary(f);
        const QList<ZarnMap> before = f.storedMaps();
        QSignalSpy changed(f.controller.get(), &ZarnMapController::changed);
        const QString message =
            ImportFixture::failure(f.controller->importFileFromPath(f.writeTemp(name, content)));
        // The message must start with "name: ".
        QVERIFY2(message.startsWith(name + QStringLiteral(": ")), qPrintable(message));
        // The message must also carry a reason after the prefix. For "broken.mm" (9 characters),
        // it needs more than 12 characters, so at least two characters follow ": ".
        QVERIFY(message.size() > name.size() + 3);
        // A rejected import emits no changed signal and leaves the library size, the stored ids
        // and the selection as fillLibrary left them.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(f.controller->library().size(), 2);
        QCOMPARE(idsOf(f.storedMaps()), idsOf(before));
        QCOMPARE(f.controller->selectedMapId(), std::optional<QString>("intro"));
    }

    // The import menu's entry: the first sheet is opened, the others are offered and added on request.
    void xmindSheetsComeInOnRequest() {
        ImportFixture f;
        fillLibrary(f);
        const QString path =
            QStringLiteral(ZARNMAP_CORPUS_DIR "/interchange/xmind/xmind-sdk-py_sdk-generated_minimal.xmind");
        // The XMind file comes from an external corpus directory, so the test is skipped when that
        // file is absent.
        if (!QFile::exists(path))
            QSKIP("corpus not available");
        // The reply is queued before importFromOtherEditor, which asks the dialogs for a file to
        // open.
        f.dialogs.replyToOpen(OpenedFile{QStringLiteral("minimal.xmind"), path});
        QFuture<std::optional<ImportedMaps>> future = f.controller->importFromOtherEditor();
        QVERIFY(ImportFixture::finish(future));
        const ImportedMaps imported = *future.result();
        // The file has two sheets: the first is imported and opened, and the second is only
        // returned in furtherMaps. That is why the library holds three maps, not four.
        QCOMPARE(imported.furtherMaps.size(), 1);
        QCOMPARE(f.controller->selectedMapId(), std::optional<QString>(imported.map.id()));
        QCOMPARE(f.controller->library().size(), 3);
        // Adding the further sheet stores it without moving the selection off the first sheet.
        QVERIFY(ImportFixture::finish(f.controller->addImportedMaps(imported.furtherMaps)));
        QCOMPARE(f.storedMaps().size(), 4);
        QCOMPARE(f.controller->selectedMapId(), std::optional<QString>(imported.map.id()));
        // The open dialog was asked to accept the xmind extension.
        QVERIFY(f.dialogs.calls().first().extensions.contains("xmind"));
    }

    // The editor's export writes the chosen format where the user said.
    void exportWritesTheChosenFormat() {
        ImportFixture f;
        fillLibrary(f);
        const QString path = f.dir.filePath("out.mm");
        // The save reply is queued so exportMapAs writes to this path and returns it.
        f.dialogs.replyToSave(path);
        const ZarnMap map = f.controller->library().first();
        QFuture<std::optional<QString>> future =
            f.controller->exportMapAs(map, InterchangeService::ExportFormat::freeMind);
        QVERIFY(ImportFixture::finish(future));
        QCOMPARE(future.result(), std::optional<QString>(path));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // Parsing the written file back as FreeMind must give as many nodes as the exported map.
        QCOMPARE(freemind_format::parse(written.readAll(), "out").map.nodes().size(), map.nodes().size());
        // The save dialog was offered the map's title with the ".mm" extension.
        QCOMPARE(f.dialogs.calls().first().suggestedName, map.title() + ".mm");
    }
};

QTEST_MAIN(TstControllerInterchange)
#include "tst_controller_interchange.moc"
