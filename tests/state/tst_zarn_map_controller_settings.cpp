/*
 * Tests the controller's preferences, which are stored in zarn_map_prefs.json. The six boolean
 * settings share one data-driven test: each row pairs a setter and a getter, given as
 * member-function pointers, with a JSON key and a default. Setting a boolean to its current value
 * neither notifies nor writes. The home sort option still re-sorts and notifies on its current
 * value, but writes only on a real change. rebuild followed by load checks that the values survive
 * into a fresh controller.
 */
#include "state/controller_fixture.h"
#include "support/map_builder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using Setter = QFuture<void> (ZarnMapController::*)(bool);
using Getter = bool (ZarnMapController::*)() const;
// Declares the member-function pointer types as metatypes so QTest data columns can hold them.
Q_DECLARE_METATYPE(Setter)
Q_DECLARE_METATYPE(Getter)

namespace {

// Parses the preference file; a missing or unparsable file gives an empty object.
QJsonObject prefs(const ControllerFixture& f) {
    return QJsonDocument::fromJson(f.readFile("zarn_map_prefs.json")).object();
}

} // namespace

class TstZarnMapControllerSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a setter, its getter, the JSON key written and the value before any
    // preference exists.
    void booleanSetting_data() {
        QTest::addColumn<Setter>("set");
        QTest::addColumn<Getter>("get");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("initial");
        QTest::newRow("autoOpenNodeLinks")
            << Setter(&ZarnMapController::setAutoOpenNodeLinks)
            << Getter(&ZarnMapController::autoOpenNodeLinks) << "autoOpenNodeLinks" << false;
        QTest::newRow("autoArrangeNodes")
            << Setter(&ZarnMapController::setAutoArrangeNodes) << Getter(&ZarnMapController::autoArrangeNodes)
            << "autoArrangeNodes" << true;
        QTest::newRow("preventNodeOverlap")
            << Setter(&ZarnMapController::setPreventNodeOverlap)
            << Getter(&ZarnMapController::preventNodeOverlap) << "preventNodeOverlap" << true;
        QTest::newRow("rightAngleEdges")
            << Setter(&ZarnMapController::setRightAngleEdges) << Getter(&ZarnMapController::rightAngleEdges)
            << "rightAngleEdges" << false;
        QTest::newRow("showCanvasGrid")
            << Setter(&ZarnMapController::setShowCanvasGrid) << Getter(&ZarnMapController::showCanvasGrid)
            << "showCanvasGrid" << false;
        QTest::newRow("useSystemThemeInStage")
            << Setter(&ZarnMapController::setUseSystemThemeInStage)
            << Getter(&ZarnMapController::useSystemThemeInStage) << "useSystemThemeInStage" << false;
    }
    void booleanSetting() {
        QFETCH(Setter, set);
        QFETCH(Getter, get);
        QFETCH(QString, key);
        QFETCH(bool, initial);
        ControllerFixture f;
        f.load();
        ZarnMapController& c = *f.controller;
        // This is the default, since no preference file was written.
        QCOMPARE((c.*get)(), initial);
        QSignalSpy changed(&c, &ZarnMapController::changed);

        // The current value: nothing happens, nothing is written.
        QVERIFY(ControllerFixture::finish((c.*set)(initial)));
        QCOMPARE(changed.count(), 0);
        QVERIFY(!f.exists("zarn_map_prefs.json"));

        QVERIFY(ControllerFixture::finish((c.*set)(!initial)));
        QCOMPARE(changed.count(), 1);
        QCOMPARE((c.*get)(), !initial);
        // The flipped value is stored as a JSON bool under the row's key.
        QCOMPARE(prefs(f).value(key), QJsonValue(!initial));

        f.rebuild();
        f.load();
        // Member pointers are applied to the rebuilt controller, which reads the value back from
        // disk.
        QCOMPARE((f.controller.get()->*get)(), !initial);
    }

    // Three writes to the one shared file must each keep the keys written before them.
    void settingsKeepEachOthersKeys() {
        ControllerFixture f;
        f.load();
        QVERIFY(ControllerFixture::finish(f.controller->setShowCanvasGrid(true)));
        QVERIFY(ControllerFixture::finish(f.controller->setAutoArrangeNodes(false)));
        QVERIFY(ControllerFixture::finish(f.controller->setSortOption(MapSortOption::createdAtAsc)));
        f.rebuild();
        f.load();
        QVERIFY(f.controller->showCanvasGrid());
        QVERIFY(!f.controller->autoArrangeNodes());
        QCOMPARE(f.controller->sortOption(), MapSortOption::createdAtAsc);
    }

    void sortOptionResortsAndWritesOnlyChanges() {
        ControllerFixture f;
        f.writeLibrary(
            {MapBuilder("b", "Beta").root("r").build(), MapBuilder("a", "alpha").root("r").build()});
        f.load();
        QSignalSpy changed(f.controller.get(), &ZarnMapController::changed);

        // The current option still re-sorts and notifies, but writes no preference.
        QVERIFY(ControllerFixture::finish(f.controller->setSortOption(MapSortOption::updatedAtDesc)));
        QCOMPARE(changed.count(), 1);
        QVERIFY(!f.exists("zarn_map_prefs.json"));

        QVERIFY(ControllerFixture::finish(f.controller->setSortOption(MapSortOption::titleAsc)));
        QCOMPARE(changed.count(), 2);
        // "alpha" comes before "Beta", so titles compare without regard to case; by plain code
        // point, 'B' (66) would sort before 'a' (97).
        QCOMPARE(f.titles(), (QStringList{"alpha", "Beta"}));
        QCOMPARE(prefs(f).value("homeSortOption").toString(), QString("titleAsc"));
        QVERIFY(ControllerFixture::finish(f.controller->setSortOption(MapSortOption::titleDesc)));
        QCOMPARE(f.titles(), (QStringList{"Beta", "alpha"}));
        QCOMPARE(prefs(f).value("homeSortOption").toString(), QString("titleDesc"));
    }

    void unknownStoredSortOptionFallsBack() {
        ControllerFixture f;
        // A value that names no option falls back to updatedAtDesc.
        f.writeFile("zarn_map_prefs.json", R"({"homeSortOption": "byColour"})");
        f.load();
        QCOMPARE(f.controller->sortOption(), MapSortOption::updatedAtDesc);
    }

    void toggleOutline() {
        // No load is made here; the toggle works on a controller that has not loaded, and each
        // toggle notifies once.
        ControllerFixture f;
        QSignalSpy changed(f.controller.get(), &ZarnMapController::changed);
        f.controller->toggleOutline();
        QVERIFY(f.controller->showOutline());
        f.controller->toggleOutline();
        QVERIFY(!f.controller->showOutline());
        QCOMPARE(changed.count(), 2);
    }
};

QTEST_GUILESS_MAIN(TstZarnMapControllerSettings)
#include "tst_zarn_map_controller_settings.moc"
