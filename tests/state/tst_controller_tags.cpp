/*
 * Tests the tag catalogue and per-map tags through ControllerFixture, which first writes a library
 * and preferences to storage and then loads a controller from them. updateMapTags, addGlobalTag
 * and deleteGlobalTag are checked for trimming, duplicate and case rules, tags::lessThan order,
 * changed signals, undo history, timestamps and persistence across f.rebuild() and f.load().
 * allTags and tagUsageCount are checked for which maps and catalogue entries they count, with
 * trashed maps left out.
 */
#include "controller_fixture.h"
#include "models/tags.h"
#include "support/map_builder.h"

namespace {

// A plain sort lets the test compare the expected lists whatever the tag order. inTagOrder then
// checks the tags::lessThan order separately.
QStringList sortedPlainly(QStringList list) {
    list.sort();
    return list;
}

bool inTagOrder(const QStringList& list) {
    return std::is_sorted(list.begin(), list.end(), tags::lessThan);
}

// A fixed timestamp used as the maps' dates. updatedAt is compared against it to see whether a map
// was left alone.
QDateTime past() {
    return QDateTime(QDate(2025, 1, 1), QTime(8, 0), Qt::LocalTime);
}

} // namespace

class TstControllerTags : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // In the first row " work " is trimmed and "" is dropped. "Work" and "work" both stay on the
    // map, yet the catalogue gains only one entry. In the second row the map keeps "work" while
    // the catalogue keeps its existing "Work".
    void updateMapTags_data() {
        QTest::addColumn<QStringList>("catalog");
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("mapTags");
        QTest::addColumn<QStringList>("newCatalog");
        QTest::newRow("trimmed, only exact duplicates dropped")
            << QStringList{} << QStringList{" work ", "Work", "", "work"} << QStringList{"Work", "work"}
            << QStringList{"work"};
        QTest::newRow("the catalogue's form wins")
            << QStringList{"Work"} << QStringList{"work"} << QStringList{"work"} << QStringList{"Work"};
        QTest::newRow("sorted ignoring case")
            << QStringList{"beta"} << QStringList{"c", "A", "b"} << QStringList{"A", "b", "c"}
            << QStringList{"A", "b", "beta", "c"};
    }
    void updateMapTags() {
        QFETCH(QStringList, catalog);
        QFETCH(QStringList, given);
        QFETCH(QStringList, mapTags);
        QFETCH(QStringList, newCatalog);
        ControllerFixture f;
        f.writeLibrary({MapBuilder("m", "Talk").root("r").dates(past(), past()).build()});
        QVERIFY(ControllerFixture::finish(f.storage->savePreferences({.tagCatalog = catalog})));
        f.load();
        QSignalSpy changed(f.controller.get(), &ZarnMapController::changed);

        // A tag update stamps the map with f.time, adds one undo entry, emits changed once, leaves
        // an autosave pending and starts a catalogue write.
        f.controller->updateMapTags("m", given);
        const ZarnMap map = f.controller->maps().first();
        QCOMPARE(sortedPlainly(map.tags()), mapTags);
        QVERIFY(inTagOrder(map.tags()));
        QCOMPARE(f.controller->tagCatalog(), newCatalog);
        QCOMPARE(map.updatedAt(), f.time);
        QCOMPARE(f.controller->undoHistoryOf("m").size(), 1);
        QCOMPARE(changed.count(), 1);
        QVERIFY(f.controller->hasPendingAutoSave());
        // The catalogue write was started; a later read of the store sees it.
        QFuture<Preferences> stored = f.storage->loadPreferences();
        QVERIFY(ControllerFixture::finish(stored));
        QCOMPARE(stored.result().tagCatalog, newCatalog);

        // An unknown map id emits no signal and leaves the catalogue unchanged.
        f.controller->updateMapTags("nowhere", {"x"});
        QCOMPARE(changed.count(), 1);
        QCOMPARE(f.controller->tagCatalog(), newCatalog);
    }

    void addGlobalTag() {
        ControllerFixture f;
        f.load();
        QSignalSpy changed(f.controller.get(), &ZarnMapController::changed);
        // "  Talks " is stored trimmed. "talks" still emits changed but adds no second entry, so
        // three calls give three signals. A blank tag emits nothing.
        QVERIFY(ControllerFixture::finish(f.controller->addGlobalTag("  Talks ")));
        QVERIFY(ControllerFixture::finish(f.controller->addGlobalTag("talks")));
        QVERIFY(ControllerFixture::finish(f.controller->addGlobalTag("abc")));
        QCOMPARE(changed.count(), 3);
        QVERIFY(ControllerFixture::finish(f.controller->addGlobalTag("   ")));
        QCOMPARE(changed.count(), 3);
        QCOMPARE(f.controller->tagCatalog(), (QStringList{"abc", "Talks"}));

        f.rebuild();
        f.load();
        QCOMPARE(f.controller->tagCatalog(), (QStringList{"abc", "Talks"}));
    }

    void deleteGlobalTagEverywhere() {
        ControllerFixture f;
        f.writeLibrary({MapBuilder("a", "A").root("r").tags({"work", "x"}).dates(past(), past()).build(),
                        MapBuilder("b", "B").root("r").tags({"Work"}).dates(past(), past()).build(),
                        MapBuilder("c", "C").root("r").tags({"WORK"}).trashed(past()).build(),
                        MapBuilder("d", "D").root("r").tags({"workshop"}).dates(past(), past()).build()});
        QVERIFY(ControllerFixture::finish(f.storage->savePreferences({.tagCatalog = {"work", "Zed"}})));
        f.load();
        QSignalSpy changed(f.controller.get(), &ZarnMapController::changed);

        // " WORK " is trimmed and matched without regard to case, so it removes work, Work and
        // WORK, including from the trashed map c. Only the whole tag "workshop" on d differs, so d
        // keeps its timestamp. The removal adds no undo history and emits one changed signal.
        QVERIFY(ControllerFixture::finish(f.controller->deleteGlobalTag(" WORK ")));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(f.controller->tagCatalog(), QStringList{"Zed"});
        for (const ZarnMap& map : f.controller->library()) {
            const bool touched = map.id() != "d";
            QCOMPARE(map.updatedAt(), touched ? f.time : past());
            QCOMPARE(map.tags(), map.id() == "a"   ? QStringList{"x"}
                                 : map.id() == "d" ? QStringList{"workshop"}
                                                   : QStringList{});
            QVERIFY(f.controller->undoHistoryOf(map.id()).isEmpty());
        }
        QVERIFY(f.controller->trashedMaps().first().isTrashed());

        f.rebuild();
        f.load();
        QCOMPARE(f.controller->tagCatalog(), QStringList{"Zed"});
        // maps() leaves out the trashed map c, while library() still holds all four maps.
        QCOMPARE(f.controller->maps().size(), 3);
        for (const ZarnMap& map : f.controller->library())
            QVERIFY(!map.tags().contains("Work", Qt::CaseInsensitive));
    }

    // A tag no map carries touches only the catalogue: the library is not written.
    void deleteGlobalTagOnlyInCatalog() {
        ControllerFixture f;
        f.writeLibrary({MapBuilder("a", "A").root("r").tags({"x"}).dates(past(), past()).build()});
        QVERIFY(ControllerFixture::finish(f.storage->savePreferences({.tagCatalog = {"solo", "x"}})));
        f.load();
        QSignalSpy saving(f.controller.get(), &ZarnMapController::savingLibrary);
        // "SOLO" removes "solo" without regard to case. No savingLibrary signal is emitted, and
        // the map's timestamp stays at past().
        QVERIFY(ControllerFixture::finish(f.controller->deleteGlobalTag("SOLO")));
        QCOMPARE(saving.count(), 0);
        QCOMPARE(f.controller->tagCatalog(), QStringList{"x"});
        QCOMPARE(f.controller->maps().first().updatedAt(), past());
    }

    void allTagsAndUsage() {
        ControllerFixture f;
        f.writeLibrary({MapBuilder("a", "A").root("r").tags({"work", "Work"}).build(),
                        MapBuilder("b", "B").root("r").tags({"work", "beta"}).build(),
                        MapBuilder("c", "C").root("r").tags({"secret", "work"}).trashed(past()).build()});
        QVERIFY(ControllerFixture::finish(f.storage->savePreferences({.tagCatalog = {"Alpha", "beta"}})));
        f.load();
        // allTags unites the catalogue with the tags of maps that are not trashed. "work" and
        // "Work" both appear, while "secret", found only on the trashed map c, does not.
        const QStringList all = f.controller->allTags();
        QCOMPARE(sortedPlainly(all), (QStringList{"Alpha", "Work", "beta", "work"}));
        QVERIFY(inTagOrder(all));
        // Maps are counted without regard to case: a (which has two spellings but counts once) and
        // b give 2. The trashed c is not counted, so "secret" gives 0, and "Alpha", found only in
        // the catalogue, also gives 0.
        QCOMPARE(f.controller->tagUsageCount("WORK"), 2);
        QCOMPARE(f.controller->tagUsageCount("beta"), 1);
        QCOMPARE(f.controller->tagUsageCount("secret"), 0);
        QCOMPARE(f.controller->tagUsageCount("Alpha"), 0);
    }
};

QTEST_GUILESS_MAIN(TstControllerTags)
#include "tst_controller_tags.moc"
