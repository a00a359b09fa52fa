/*
 * Tests ZarnMapController's library-level work with ControllerFixture, which writes library and
 * preference files, loads them and moves a clock read back through f.time. The cases cover the
 * defaults before loading and loading stored maps and preferences. They also cover creating a
 * localised map, opening, renaming, library order during a drag, and trash, restore and permanent
 * deletion. Several tests rebuild the fixture and load again, reading the store back to check that
 * an operation was written at once.
 */
#include "l10n/app_localizations.h"
#include "state/controller_fixture.h"
#include "support/map_builder.h"

#include <QTest>

namespace {

// Noon local time by default, on the given day of one fixed month.
QDateTime at(int day, int hour = 12) {
    return QDateTime(QDate(2025, 5, day), QTime(hour, 0), Qt::LocalTime);
}

ZarnMap storedMap(const QString& id, const QString& title, int updatedDay) {
    // Each map is created on day 1, updated on the given day and has a root named "<id>-root".
    return MapBuilder(id, title).root(id + "-root").dates(at(1), at(updatedDay)).build();
}

QStringList idsOf(const QList<ZarnMap>& maps) {
    QStringList ids;
    for (const ZarnMap& map : maps)
        ids.append(map.id());
    return ids;
}

} // namespace

class TstZarnMapControllerLibrary : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Resets the language override after every test, so later tests see the system languages
    // again.
    void cleanup() { overrideSystemLanguages(std::nullopt); }

    void initialState() {
        ControllerFixture f;
        const ZarnMapController& c = *f.controller;
        // Before loadMaps the controller reports loading with no maps; the preferences hold their
        // defaults.
        QVERIFY(c.isLoading());
        QVERIFY(c.maps().isEmpty());
        QVERIFY(c.autoArrangeNodes() && c.preventNodeOverlap());
        QVERIFY(!c.autoOpenNodeLinks() && !c.rightAngleEdges() && !c.showCanvasGrid() &&
                !c.useSystemThemeInStage());
        QCOMPARE(c.sortOption(), MapSortOption::updatedAtDesc);
        QVERIFY(!c.selectedMapId() && !c.selectedMap() && !c.showOutline() && !c.showReferenceDocuments());
    }

    void loadAppliesStoredLibraryAndPreferences() {
        ControllerFixture f;
        f.writeLibrary({storedMap("a", "Chapter 10", 3), storedMap("b", "chapter 9", 2),
                        MapBuilder("t", "Old").root("r").trashed(at(4)).build()});
        // These preferences switch the home sort to titleAsc, turn on right-angle edges and turn
        // off auto-arrange; preventNodeOverlap is not stored and keeps its default.
        f.writeFile("zarn_map_prefs.json", R"({"homeSortOption": "titleAsc", "rightAngleEdges": true,
                                               "autoArrangeNodes": false, "tagCatalog": ["b", "a"]})");
        QSignalSpy changed(f.controller.get(), &ZarnMapController::changed);
        QFuture<void> loading = f.controller->loadMaps();
        // loadMaps notifies synchronously as loading starts and once more when the returned future
        // finishes.
        QCOMPARE(changed.count(), 1); // loading announced at once
        QVERIFY(f.controller->isLoading());
        QVERIFY(ControllerFixture::finish(loading));
        QCOMPARE(changed.count(), 2);

        const ZarnMapController& c = *f.controller;
        QVERIFY(!c.isLoading());
        QCOMPARE(c.sortOption(), MapSortOption::titleAsc);
        // The trashed map "t" is left out of maps() but counted in library(); the titles sort
        // naturally, 9 before 10.
        QCOMPARE(f.titles(), (QStringList{"chapter 9", "Chapter 10"}));
        QCOMPARE(idsOf(c.trashedMaps()), QStringList{"t"});
        QCOMPARE(c.library().size(), 3);
        QVERIFY(c.rightAngleEdges() && !c.autoArrangeNodes() && c.preventNodeOverlap());
        // The stored tag catalog comes back sorted.
        QCOMPARE(c.tagCatalog(), (QStringList{"a", "b"}));
    }

    void createNewMap_data() {
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("rootText");
        QTest::newRow("english") << QStringList{"en-US"} << "New talk"
                                 << "Main theme";
        QTest::newRow("french, any region")
            << QStringList{"fr-CA"} << "Nouveau discours" << QString::fromUtf8("Thème principal");
        // Only the first listed language counts here: Spanish first gives English even with French
        // next, and a region such as fr-CA is ignored.
        QTest::newRow("spanish gives english") << QStringList{"es-ES", "fr-FR"} << "New talk"
                                               << "Main theme";
    }
    void createNewMap() {
        QFETCH(QStringList, languages);
        QFETCH(QString, title);
        QFETCH(QString, rootText);
        overrideSystemLanguages(languages);
        ControllerFixture f;
        f.writeLibrary({storedMap("old", "Stored", 1)});
        f.load();
        // Sixty units later, the new map's dates can be told apart from the stored map's.
        f.advance(60);

        QFuture<ZarnMap> creating = f.controller->createNewMap();
        QVERIFY(ControllerFixture::finish(creating));
        const ZarnMap map = creating.result();
        QCOMPARE(map.title(), title);
        QCOMPARE(map.createdAt(), f.time);
        QCOMPARE(map.updatedAt(), f.time);
        QCOMPARE(map.nodes().size(), 1);
        const ZarnNode& root = map.nodes().first();
        QCOMPARE(root.id(), map.rootNodeId());
        QCOMPARE(root.text(), rootText);
        // A new map has a single root at (1900,1400), with no edges, no tags and no parent.
        QCOMPARE(QPointF(root.positionX(), root.positionY()), QPointF(1900, 1400));
        QVERIFY(map.edges().isEmpty() && map.tags().isEmpty() && !root.parentId());

        const ZarnMapController& c = *f.controller;
        // Being the newest, the map heads the list; it is opened with its root selected and no
        // undo history.
        QCOMPARE(c.maps().first().id(), map.id());
        QCOMPARE(c.selectedMap()->id(), map.id());
        QCOMPARE(c.selectedNodeId(), std::optional<QString>(root.id()));
        QVERIFY(c.undoHistoryOf(map.id()).isEmpty());

        // Written at once, beside the map already stored.
        f.rebuild();
        f.load();
        QCOMPARE(f.titles(), (QStringList{title, "Stored"}));
    }

    void openMap() {
        ControllerFixture f;
        const ReferenceDocument doc({.id = "d1", .name = "a.pdf"});
        f.writeLibrary({MapBuilder("m").root("r").child("c", "r").document(doc).build()});
        f.load();
        QSignalSpy changed(f.controller.get(), &ZarnMapController::changed);

        f.controller->openMap("m");
        QCOMPARE(f.controller->selectedMap()->id(), QString("m"));
        // Opening selects the root node and the first reference document.
        QCOMPARE(f.controller->selectedNodeId(), std::optional<QString>("r"));
        QCOMPARE(f.controller->selectedReferenceDocumentId(), std::optional<QString>("d1"));

        // An id naming no map still opens "nothing" and notifies.
        f.controller->openMap("missing");
        // The missing id is still kept as the selected map id while the map, node and document are
        // empty.
        QCOMPARE(f.controller->selectedMapId(), std::optional<QString>("missing"));
        QVERIFY(!f.controller->selectedMap() && !f.controller->selectedNodeId());
        QVERIFY(!f.controller->selectedReferenceDocumentId());
        // Each of the two opens notified once.
        QCOMPARE(changed.count(), 2);
    }

    void renameMap_data() {
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("expected");
        // Given text is trimmed; blank text becomes the localised untitled title.
        QTest::newRow("trimmed") << QStringList{"en"} << "  Keynote \n"
                                 << "Keynote";
        QTest::newRow("blank, english") << QStringList{"en-GB"} << "   "
                                        << "Untitled";
        QTest::newRow("blank, french") << QStringList{"fr-FR"} << "   "
                                       << "Sans titre";
    }
    void renameMap() {
        QFETCH(QStringList, languages);
        QFETCH(QString, given);
        QFETCH(QString, expected);
        overrideSystemLanguages(languages);
        ControllerFixture f;
        f.writeLibrary({storedMap("a", "First", 9), storedMap("b", "Second", 5)});
        f.load();
        f.controller->openMap("a");
        // Under updatedAtDesc, b, updated on day 5, sits below a, updated on day 9.
        QCOMPARE(f.controller->maps().last().id(), QString("b"));
        QSignalSpy changed(f.controller.get(), &ZarnMapController::changed);

        f.advance(1);
        f.controller->renameMap("b", given);
        QCOMPARE(changed.count(), 1);
        // Renaming counts as a change: under updatedAtDesc the map moves to the top.
        QCOMPARE(f.controller->maps().first().title(), expected);
        QCOMPARE(f.controller->maps().first().updatedAt(), f.time);
        // The undo step holds the title from before the rename.
        QCOMPARE(f.controller->undoHistoryOf("b").last().title(), QString("Second"));
        QCOMPARE(f.controller->selectedMapId(), std::optional<QString>("a")); // selection untouched
        QVERIFY(f.controller->hasPendingAutoSave());
    }

    void editingAnotherMapKeepsTheOpenMapsSelection_data() {
        QTest::addColumn<bool>("tagging");
        QTest::newRow("rename") << false;
        QTest::newRow("tags") << true;
    }
    void editingAnotherMapKeepsTheOpenMapsSelection() {
        QFETCH(bool, tagging);
        ControllerFixture f;
        const ReferenceDocument document({.id = "doc", .name = "Notes.pdf", .mimeType = "application/pdf"});
        f.writeLibrary(
            {MapBuilder("a", "Open").root("a-root").child("a1", "a-root").document(document).build(),
             storedMap("b", "Other", 5)});
        f.load();
        f.controller->openMap("a");
        f.controller->selectNode("a1");

        // Whether the other map is renamed or retagged, the open map keeps its node and document
        // selection.
        if (tagging)
            f.controller->updateMapTags("b", {"talk"});
        else
            f.controller->renameMap("b", "Renamed");
        QCOMPARE(f.controller->selectedMapId(), std::optional<QString>("a"));
        QCOMPARE(f.controller->selectedNodeId(), std::optional<QString>("a1"));
        QCOMPARE(f.controller->selectedReferenceDocumentId(), std::optional<QString>("doc"));
    }

    void dragKeepsTheLibraryOrderUntilItsEnd() {
        ControllerFixture f;
        f.writeLibrary({storedMap("a", "Old", 2), storedMap("b", "New", 5)});
        f.load();
        // Ascending update time puts a (day 2) before b (day 5); auto-arrange is off so the moves
        // are plain.
        QVERIFY(ControllerFixture::finish(f.controller->setSortOption(MapSortOption::updatedAtAsc)));
        QVERIFY(ControllerFixture::finish(f.controller->setAutoArrangeNodes(false)));
        f.controller->openMap("a");
        QCOMPARE(idsOf(f.controller->library()), QStringList({"a", "b"}));

        f.controller->beginNodeMove("a-root");
        for (int step = 1; step <= 3; ++step) {
            f.advance(1);
            f.controller->moveNode("a-root", 10 * step, 0);
            // Each move advances the clock, yet the order holds while the drag lasts.
            QCOMPARE(idsOf(f.controller->library()), QStringList({"a", "b"}));
        }
        f.controller->endNodeMove("a-root");
        // The drag's end stamps a as the newest, so it moves after b.
        QCOMPARE(idsOf(f.controller->library()), QStringList({"b", "a"}));
    }

    void renameOfNothingDoesNothing() {
        ControllerFixture f;
        f.writeLibrary({storedMap("a", "First", 9)});
        f.load();
        QSignalSpy changed(f.controller.get(), &ZarnMapController::changed);
        f.controller->renameMap("missing", "X");
        // A missing id and a rename with no map open send nothing and schedule no save.
        f.controller->renameSelectedMap("X"); // no map open
        QCOMPARE(changed.count(), 0);
        QVERIFY(!f.controller->hasPendingAutoSave());
        QCOMPARE(f.titles(), QStringList{"First"});
    }

    void trashAndRestore() {
        ControllerFixture f;
        f.writeLibrary({storedMap("a", "First", 9), storedMap("b", "Second", 5)});
        f.load();
        f.controller->openMap("b");
        f.controller->renameSelectedMap("Renamed");
        QVERIFY(!f.controller->undoHistoryOf("b").isEmpty());

        f.advance(10);
        // Trashing closes the open map, stamps deletedAt and updatedAt with the clock and drops
        // its undo history.
        QVERIFY(ControllerFixture::finish(f.controller->deleteMap("b")));
        QVERIFY(!f.controller->selectedMap() && !f.controller->selectedMapId() &&
                !f.controller->selectedNodeId());
        QCOMPARE(idsOf(f.controller->maps()), QStringList{"a"});
        const ZarnMap trashed = f.controller->trashedMaps().first();
        QCOMPARE(trashed.deletedAt(), std::optional<QDateTime>(f.time));
        QCOMPARE(trashed.updatedAt(), f.time);
        QVERIFY(f.controller->undoHistoryOf("b").isEmpty());

        f.advance(10);
        QVERIFY(ControllerFixture::finish(f.controller->restoreMap("b")));
        QVERIFY(!f.controller->selectedMap()); // restoring does not reopen
        // The restore is stamped ten units later, so b now heads the list under updatedAtDesc.
        QCOMPARE(idsOf(f.controller->maps()), (QStringList{"b", "a"}));
        QVERIFY(f.controller->trashedMaps().isEmpty());

        // Both steps were written at once.
        f.rebuild();
        f.load();
        QCOMPARE(f.titles(), (QStringList{"Renamed", "First"}));
        QVERIFY(!f.controller->maps().first().isTrashed());
    }

    void permanentDeleteAndEmptyTrash() {
        ControllerFixture f;
        f.writeLibrary({storedMap("a", "Kept", 9), storedMap("b", "Open", 5),
                        MapBuilder("t1", "Bin 1").root("r").trashed(at(3)).build(),
                        MapBuilder("t2", "Bin 2").root("r").trashed(at(4)).build()});
        f.load();
        QSignalSpy changed(f.controller.get(), &ZarnMapController::changed);
        QSignalSpy saving(f.controller.get(), &ZarnMapController::savingLibrary);

        f.controller->openMap("b");
        QVERIFY(ControllerFixture::finish(f.controller->permanentlyDeleteMap("b")));
        QVERIFY(!f.controller->selectedMapId());
        QVERIFY(ControllerFixture::finish(f.controller->permanentlyDeleteMap("t1")));
        // library() still holds the trashed "t2" until the trash is emptied.
        QCOMPARE(idsOf(f.controller->library()), (QStringList{"a", "t2"}));
        QVERIFY(ControllerFixture::finish(f.controller->emptyTrash()));
        QCOMPARE(idsOf(f.controller->library()), QStringList{"a"});
        // Notifications: the open, two permanent deletions and emptying the trash make 4; writes
        // come only from the three removals.
        QCOMPARE(changed.count(), 4);
        QCOMPARE(saving.count(), 3);

        // Nothing to empty, nothing to delete: no notification, nothing written.
        QVERIFY(ControllerFixture::finish(f.controller->emptyTrash()));
        QVERIFY(ControllerFixture::finish(f.controller->permanentlyDeleteMap("b")));
        QVERIFY(ControllerFixture::finish(f.controller->deleteMap("nope")));
        QVERIFY(ControllerFixture::finish(f.controller->restoreMap("nope")));
        // The no-op calls on already removed or unknown ids leave both counts unchanged.
        QCOMPARE(changed.count(), 4);
        QCOMPARE(saving.count(), 3);

        f.rebuild();
        f.load();
        QCOMPARE(idsOf(f.controller->library()), QStringList{"a"});
    }

    void emptyTrashClosesTheOpenMapWhenItWasTrashed() {
        ControllerFixture f;
        f.writeLibrary({storedMap("a", "A", 9)});
        f.load();
        f.controller->openMap("a");
        QVERIFY(ControllerFixture::finish(f.controller->deleteMap("a")));
        f.controller->openMap("a"); // an id of a trashed map opens nothing
        QVERIFY(!f.controller->selectedMap());
        // The reopened id of the trashed map stays selected until emptying the trash removes the
        // map and clears it.
        QVERIFY(ControllerFixture::finish(f.controller->emptyTrash()));
        QVERIFY(!f.controller->selectedMapId());
        QVERIFY(f.controller->library().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstZarnMapControllerLibrary)
#include "tst_zarn_map_controller_library.moc"
