/*
 * Tests the controller's imports and exports. These cover a single map file opened by path or
 * picked in a dialog, OPML and Word outlines, and archives in overwrite, merge and duplicate
 * modes. They also cover failures that must leave both the library and the store untouched, and
 * exports to a chosen path. Each test fills a five-map library through an ImportFixture, scripts
 * the dialog's reply, and checks the controller's map lists, the open map and node, notification
 * and save signals, and what storedMaps reads back from the store.
 */
#include "import_fixture.h"
#include "l10n/app_localizations.h"
#include "support/corpus.h"
#include "support/map_builder.h"

#include <QDir>

namespace {

// A fixed local time, used as the creation and update stamp of the library's maps.
QDateTime past() {
    return QDateTime(QDate(2025, 1, 1), QTime(8, 0), Qt::LocalTime);
}

QStringList idsOf(const QList<ZarnMap>& maps) {
    QStringList ids;
    for (const ZarnMap& map : maps)
        ids.append(map.id());
    // Sorted so that comparisons ignore library order.
    ids.sort();
    return ids;
}

// Five maps, one in the trash, and the "intro" map open.
void fillLibrary(ImportFixture& f) {
    // Four live maps plus "old", which is in the trash.
    f.writeLibrary({MapBuilder("intro", "Intro").root("r").child("k", "r").dates(past(), past()).build(),
                    MapBuilder("m2", "Two").root("r").dates(past(), past()).build(),
                    MapBuilder("m3", "Three").root("r").dates(past(), past()).build(),
                    MapBuilder("m4", "Four").root("r").dates(past(), past()).build(),
                    MapBuilder("old", "Old").root("r").trashed(past()).build()});
    f.load();
    f.controller->openMap("intro");
}

// Three maps: one with the id of the trashed map, one with the id of "m2", one new.
QList<ZarnMap> archive() {
    // The archived "old" is also trashed; "m2" gains a child and a tag; "new" matches no existing
    // id.
    return {MapBuilder("old", "Old, archived").root("r2").tags({"Archive"}).trashed(past()).build(),
            MapBuilder("m2", "Two, archived").root("r").child("c", "r").tags({"shared"}).build(),
            MapBuilder("new", "New").root("n").build()};
}

} // namespace

class TstControllerImports : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void importMapFromPathOpensAndSaves() {
        ImportFixture f;
        fillLibrary(f);
        const ZarnMap source = MapBuilder("talk", "Talk").root("t").child("u", "t", "Point", 10, 20).build();
        const QString path = f.writeTemp("talk.zarnmap", ExportImportService::encodeMapFile(source));
        QSignalSpy changed(f.controller.get(), &ZarnMapController::changed);

        QFuture<ZarnMap> first = f.controller->importMapFromPath(path);
        QVERIFY(ImportFixture::finish(first));
        // The id "talk" is free, so the map keeps it; it goes first in maps() and opens at its
        // root with no undo history.
        QCOMPARE(first.result().id(), QString("talk"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(f.controller->maps().first().id(), QString("talk"));
        QCOMPARE(f.controller->selectedMapId(), std::optional<QString>("talk"));
        QCOMPARE(f.controller->selectedNodeId(), std::optional<QString>("t"));
        QVERIFY(f.controller->undoHistoryOf("talk").isEmpty());
        QVERIFY(idsOf(f.storedMaps()).contains("talk"));

        // The same file again: a copy with new ids, its nodes moved by (40, 40).
        QFuture<ZarnMap> second = f.controller->importMapFromPath(path);
        QVERIFY(ImportFixture::finish(second));
        const ZarnMap copy = second.result();
        QVERIFY(copy.id() != "talk");
        QCOMPARE(copy.title(), QString("Talk (import)"));
        QCOMPARE(copy.nodes().size(), 2);
        QCOMPARE(copy.nodes()[1].positionX(), 50.0);
        QCOMPARE(f.controller->selectedMapId(), std::optional<QString>(copy.id()));
        // Five library maps plus two imports give seven stored maps, the trashed one included.
        QCOMPARE(f.storedMaps().size(), 7);
    }

    // Nothing changes when the service fails: no notification, no write, the same library.
    void failedImportsChangeNothing_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("a list, not a map") << QByteArray("[]") << "The file does not contain a valid map.";
        QTest::newRow("no root")
            << MapBuilder("x").root("r").build().copyWith({.rootNodeId = "nope"}).toJsonBytes()
            << "The imported map does not contain a valid root.";
        // An empty content row stands for a missing file; its error then only has to name the
        // file.
        QTest::newRow("missing file") << QByteArray() << "";
    }
    void failedImportsChangeNothing() {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        // English is forced so the messages compare as text; the override is cleared at the end.
        overrideSystemLanguages(QStringList{"en-US"});
        ImportFixture f;
        fillLibrary(f);
        const QList<ZarnMap> before = f.controller->library();
        // The raw stored file is kept to prove afterwards that nothing was written.
        const QByteArray storedBefore = f.readFile("zarn_maps.json");
        QSignalSpy changed(f.controller.get(), &ZarnMapController::changed);
        QSignalSpy saving(f.controller.get(), &ZarnMapController::savingLibrary);

        const QString path =
            content.isEmpty() ? f.dir.filePath("not-there.json") : f.writeTemp("bad.json", content);
        const QString error = ImportFixture::failure(f.controller->importMapFromPath(path));
        if (message.isEmpty())
            QVERIFY(error.contains("not-there.json"));
        else
            QCOMPARE(error, message);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(saving.count(), 0);
        QCOMPARE(idsOf(f.controller->library()), idsOf(before));
        QCOMPARE(f.controller->selectedMapId(), std::optional<QString>("intro"));
        QCOMPARE(f.readFile("zarn_maps.json"), storedBefore);
        overrideSystemLanguages(std::nullopt);
    }

    // Picked in a dialog, the map is added without being opened; a cancelled dialog changes nothing.
    void importMapThroughDialog() {
        ImportFixture f;
        fillLibrary(f);
        QSignalSpy changed(f.controller.get(), &ZarnMapController::changed);
        // A null reply acts as a cancelled dialog.
        f.dialogs.replyToOpen(std::nullopt);
        QFuture<std::optional<ZarnMap>> cancelled = f.controller->importMap();
        QVERIFY(ImportFixture::finish(cancelled));
        QVERIFY(!cancelled.result());
        QCOMPARE(changed.count(), 0);

        // The file holds the id of a map already there.
        const QString path =
            f.writeTemp("m3.json", MapBuilder("m3", "Three again").root("r").build().toJsonBytes());
        // "m3" already exists, so the picked file comes in as a copy titled "(import)". It goes
        // first in maps(), but the open map stays "intro".
        f.dialogs.replyToOpen(OpenedFile{.name = "m3.json", .path = path});
        QFuture<std::optional<ZarnMap>> picked = f.controller->importMap();
        QVERIFY(ImportFixture::finish(picked));
        QVERIFY(picked.result());
        QCOMPARE(picked.result()->title(), QString("Three again (import)"));
        QCOMPARE(f.controller->maps().first().id(), picked.result()->id());
        QCOMPARE(f.controller->selectedMapId(), std::optional<QString>("intro"));
        // maps() lists only live maps: four before, five now.
        QCOMPARE(f.controller->maps().size(), 5);
        // The open dialog offered the zarnmap and json extensions.
        QCOMPARE(f.dialogs.calls().last().extensions, (QStringList{"zarnmap", "json"}));
    }

    // Real outlines from other programs open as new maps; a broken one changes nothing.
    void outlineImports_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("word");
        QTest::addColumn<bool>("valid");
        QTest::newRow("OPML") << "opml/spec_states.opml" << false << true;
        QTest::newRow("Word") << "docx/pandoc_headers.docx" << true << true;
        QTest::newRow("not XML") << "opml/malformed_not-xml.opml" << false << false;
        QTest::newRow("encrypted Word") << "docx/poi_encrypted_password-is-pass.docx" << true << false;
    }
    void outlineImports() {
        QFETCH(QString, file);
        QFETCH(bool, word);
        QFETCH(bool, valid);
        // Each corpus file is optional; a missing one skips the row.
        if (!QFile::exists(corpusPath(file)))
            QSKIP("the corpus is not there");
        ImportFixture f;
        fillLibrary(f);
        f.dialogs.replyToOpen(OpenedFile{.name = QFileInfo(file).fileName(), .path = corpusPath(file)});
        QFuture<std::optional<ZarnMap>> imported =
            word ? f.controller->importOfficialDocxOutline() : f.controller->importOpmlOutline();
        if (!valid) {
            QVERIFY(!ImportFixture::failure(imported).isEmpty());
            // library() includes the trashed map, so five means nothing was added.
            QCOMPARE(f.controller->library().size(), 5);
            QCOMPARE(f.controller->selectedMapId(), std::optional<QString>("intro"));
            return;
        }
        QVERIFY(ImportFixture::finish(imported));
        const ZarnMap map = *imported.result();
        QVERIFY(map.nodes().size() > 1);
        QCOMPARE(f.controller->maps().first().id(), map.id());
        QCOMPARE(f.controller->selectedMapId(), std::optional<QString>(map.id()));
        QCOMPARE(f.controller->selectedNodeId(), std::optional<QString>(map.rootNodeId()));
        QVERIFY(idsOf(f.storedMaps()).contains(map.id()));

        f.dialogs.replyToOpen(std::nullopt);
        QFuture<std::optional<ZarnMap>> cancelled =
            word ? f.controller->importOfficialDocxOutline() : f.controller->importOpmlOutline();
        QVERIFY(ImportFixture::finish(cancelled));
        QVERIFY(!cancelled.result());
        // One import and one cancel leave six maps.
        QCOMPARE(f.controller->library().size(), 6);
    }

    void archiveOverwrite() {
        ImportFixture f;
        fillLibrary(f);
        f.dialogs.replyToOpen(
            OpenedFile{.name = "b.zip",
                       .path = f.writeTemp("b.zip", ExportImportService::encodeMapsArchive(archive()))});
        // Overwrite replaces the whole library with the archive's three maps. The count reports
        // three, and each map comes back untrashed, stamped with the fixture's clock.
        QFuture<std::optional<int>> count = f.controller->importAllMaps(MapsArchiveImportMode::overwrite);
        QVERIFY(ImportFixture::finish(count));
        QCOMPARE(count.result(), std::optional<int>(3));
        QCOMPARE(idsOf(f.controller->library()), (QStringList{"m2", "new", "old"}));
        for (const ZarnMap& map : f.controller->library()) {
            QVERIFY(!map.isTrashed());
            QCOMPARE(map.updatedAt(), f.time);
        }
        // The open map is gone: the first map in the library order is opened at its root.
        const ZarnMap first = f.controller->maps().first();
        QCOMPARE(f.controller->selectedMapId(), std::optional<QString>(first.id()));
        QCOMPARE(f.controller->selectedNodeId(), std::optional<QString>(first.rootNodeId()));
        // The tag catalog is rebuilt from the archive's tags.
        QCOMPARE(f.controller->tagCatalog(), (QStringList{"Archive", "shared"}));
        QCOMPARE(idsOf(f.storedMaps()), (QStringList{"m2", "new", "old"}));
    }

    void archiveMerge() {
        ImportFixture f;
        fillLibrary(f);
        f.controller->openMap("m2");
        QSignalSpy changed(f.controller.get(), &ZarnMapController::changed);
        // Merge replaces maps with matching ids, restores "old" from the trash and adds "new". The
        // open "m2" is replaced in place and stays open at its root. All of it comes as one
        // notification.
        QVERIFY(ImportFixture::finish(
            f.controller->importAllMapsFromArchive(archive(), MapsArchiveImportMode::merge)));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(idsOf(f.controller->library()), (QStringList{"intro", "m2", "m3", "m4", "new", "old"}));
        QVERIFY(f.controller->trashedMaps().isEmpty());
        const ZarnMap restored = *f.controller->selectedMap();
        QCOMPARE(restored.title(), QString("Two, archived"));
        QCOMPARE(f.controller->selectedMapId(), std::optional<QString>("m2"));
        QCOMPARE(f.controller->selectedNodeId(), std::optional<QString>("r"));
        for (const ZarnMap& map : f.controller->library()) {
            if (map.id() == "old")
                QCOMPARE(map.title(), QString("Old, archived"));
        }
        // The tag catalog is saved to the stored preferences as well.
        QCOMPARE(f.storedMaps().size(), 6);
        QFuture<Preferences> stored = f.storage->loadPreferences();
        QVERIFY(ImportFixture::finish(stored));
        QCOMPARE(stored.result().tagCatalog, (QStringList{"Archive", "shared"}));
    }

    void archiveDuplicateTwice() {
        ImportFixture f;
        fillLibrary(f);
        for (int round = 1; round <= 2; ++round) {
            QVERIFY(ImportFixture::finish(
                f.controller->importAllMapsFromArchive(archive(), MapsArchiveImportMode::duplicate)));
            // Each round adds three maps with fresh ids: eight after the first, eleven after the
            // second.
            QCOMPARE(f.controller->library().size(), 5 + 3 * round);
        }
        QSet<QString> ids;
        for (const ZarnMap& map : f.controller->library())
            ids.insert(map.id());
        // All eleven ids are distinct.
        QCOMPARE(ids.size(), 11);
        // The duplicated copies of the archived "old" are not in the trash.
        QCOMPARE(f.controller->trashedMaps().size(), 1); // the library's own trashed map
        QCOMPARE(f.controller->selectedMapId(), std::optional<QString>("intro"));
    }

    void emptyOrBrokenArchivesChangeNothing() {
        ImportFixture f;
        fillLibrary(f);
        QSignalSpy changed(f.controller.get(), &ZarnMapController::changed);
        QSignalSpy saving(f.controller.get(), &ZarnMapController::savingLibrary);
        // Importing an empty list with overwrite must not wipe the library.
        QVERIFY(ImportFixture::finish(
            f.controller->importAllMapsFromArchive({}, MapsArchiveImportMode::overwrite)));

        f.dialogs.replyToOpen(std::nullopt);
        QFuture<std::optional<int>> cancelled = f.controller->importAllMaps(MapsArchiveImportMode::overwrite);
        QVERIFY(ImportFixture::finish(cancelled));
        QVERIFY(!cancelled.result());

        // An empty zip and one with a bad checksum must each fail; a missing corpus file is
        // skipped on its own.
        for (const QString& name :
             {QStringLiteral("zip/yauzl_empty.zip"), QStringLiteral("zip/yauzl_bad-crc32.zip")}) {
            if (!QFile::exists(corpusPath(name)))
                continue;
            f.dialogs.replyToOpen(OpenedFile{.name = name, .path = corpusPath(name)});
            QVERIFY(!ImportFixture::failure(f.controller->importAllMaps(MapsArchiveImportMode::overwrite))
                         .isEmpty());
        }
        QCOMPARE(changed.count(), 0);
        QCOMPARE(saving.count(), 0);
        QCOMPARE(f.controller->library().size(), 5);
    }

    void exports() {
        ImportFixture f;
        fillLibrary(f);
        const QString mapPath = f.dir.filePath("out/intro.zarnmap");
        // The path the dialog returns lies in a subfolder, which has to exist before writing.
        QVERIFY(QDir(f.dir.path()).mkpath("out"));
        f.dialogs.replyToSave(mapPath);
        QFuture<std::optional<QString>> written = f.controller->exportMap(*f.controller->selectedMap());
        QVERIFY(ImportFixture::finish(written));
        QCOMPARE(written.result(), std::optional<QString>(mapPath));
        // The suggested name comes from the map's title "Intro" plus the map file extension.
        QCOMPARE(f.dialogs.calls().last().suggestedName, QString("Intro.zarnmap"));
        // The written file decodes back to the map's two nodes, r and k.
        QCOMPARE(ExportImportService::decodeMapFile(f.readFile("out/intro.zarnmap")).nodes().size(), 2);

        f.dialogs.replyToSave(f.dir.filePath("out/backup.zip"));
        QVERIFY(ImportFixture::finish(f.controller->exportAllMaps()));
        // The archive holds only the four live maps, not the trashed "old".
        QCOMPARE(idsOf(ExportImportService::decodeMapsArchive(f.readFile("out/backup.zip"))),
                 (QStringList{"intro", "m2", "m3", "m4"}));

        f.dialogs.replyToSave(std::nullopt);
        QFuture<std::optional<QString>> cancelled = f.controller->exportAllMaps();
        QVERIFY(ImportFixture::finish(cancelled));
        // A cancelled save dialog yields an empty result.
        QVERIFY(!cancelled.result());
    }
};

QTEST_MAIN(TstControllerImports)
#include "tst_controller_imports.moc"
