/*
 * Tests ZarnMapController's commit through ZarnMapControllerTestAccess. Committing a library map
 * stamps updatedAt with the fixture's clock, re-sorts the visible list, emits changed once,
 * records the previous version in that map's undo history and schedules an autosave.
 * CommitKind::stamp skips the history and the autosave, and a map not in the library changes
 * nothing. After a commit, node and document selections that no longer exist are repaired.
 */
#include "state/controller_fixture.h"
#include "support/map_builder.h"

#include <QTest>

namespace {

ReferenceDocument document(const QString& id) {
    // Builds a document whose name is its id plus ".pdf".
    return ReferenceDocument({.id = id, .name = id + ".pdf"});
}

} // namespace

// The commit step every editing operation ends in.
class TstZarnMapControllerCommit : public QObject {
    Q_OBJECT

private:
    // Library: "m" (open, root "r", child "c", documents d1 and d2) and "other".
    static void prepare(ControllerFixture& f) {
        // Writes the library, loads it and opens "m", so each test starts with a map open and its
        // selection set.
        f.writeLibrary({MapBuilder("m", "Open")
                            .root("r")
                            .child("c", "r")
                            .document(document("d1"))
                            .document(document("d2"))
                            .build(),
                        MapBuilder("other", "Other").root("o").build()});
        f.load();
        f.controller->openMap("m");
    }

private Q_SLOTS:
    void stampsSortsNotifiesAndSchedulesSave() {
        ControllerFixture f;
        prepare(f);
        QCOMPARE(f.controller->maps().first().id(), QString("m"));
        QSignalSpy changed(f.controller.get(), &ZarnMapController::changed);
        // The clock moves on five units, so the stamp differs from every stored time.
        f.advance(5);
        const ZarnMap before = f.controller->library().last();
        ZarnMapControllerTestAccess::commit(*f.controller, before.copyWith({.title = "Edited"}));

        QCOMPARE(changed.count(), 1);
        // Under the default updatedAtDesc, "other" jumps to the top once stamped, even though "m"
        // is the open map.
        QCOMPARE(f.controller->maps().first().title(), QString("Edited"));
        QCOMPARE(f.controller->maps().first().updatedAt(), f.time);
        // The history belongs to the committed map, not the open one.
        QVERIFY(f.controller->undoHistoryOf("other").last().isSameAs(before));
        QVERIFY(f.controller->hasPendingAutoSave());
    }

    void stampSkipsHistoryAndAutosave() {
        ControllerFixture f;
        prepare(f);
        const ZarnMap map = *f.controller->selectedMap();
        ZarnMapControllerTestAccess::commit(*f.controller, map.copyWith({.title = "Quiet"}),
                                            CommitKind::stamp);
        QCOMPARE(f.controller->selectedMap()->title(), QString("Quiet"));
        // A stamp commit changes the title but leaves no undo step and no pending autosave.
        QVERIFY(f.controller->undoHistoryOf("m").isEmpty());
        QVERIFY(!f.controller->hasPendingAutoSave());
    }

    void unknownMapChangesNothing() {
        ControllerFixture f;
        prepare(f);
        QSignalSpy changed(f.controller.get(), &ZarnMapController::changed);
        // The map's id is not in the library: no signal, no new entry, no save.
        ZarnMapControllerTestAccess::commit(*f.controller, MapBuilder("stranger").root("x").build());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(f.controller->library().size(), 2);
        QVERIFY(!f.controller->hasPendingAutoSave());
    }

    void undoHistoryKeepsTheLastHundred() {
        ControllerFixture f;
        prepare(f);
        // The steps hold "Open", then "0" to "103"; that makes 105, and dropping the oldest five
        // leaves "4" first and "103" last.
        for (int i = 0; i < 105; ++i) {
            const ZarnMap map = *f.controller->selectedMap();
            ZarnMapControllerTestAccess::commit(*f.controller, map.copyWith({.title = QString::number(i)}));
        }
        const QList<ZarnMap> undo = f.controller->undoHistoryOf("m");
        QCOMPARE(undo.size(), 100);
        QCOMPARE(undo.first().title(), QString("4"));
        QCOMPARE(undo.last().title(), QString("103"));
    }

    // What the selection becomes after a commit that changed the nodes or documents of the map.
    void selectionRepair_data() {
        QTest::addColumn<QString>("selectedNode");
        QTest::addColumn<QStringList>("nodesKept");
        QTest::addColumn<QString>("selectedDocument");
        QTest::addColumn<QStringList>("documentsKept");
        QTest::addColumn<QString>("expectedNode");
        QTest::addColumn<QString>("expectedDocument"); // "" for none
        // A removed node falls back to the root; a removed document falls back to the first one
        // left, or to none when none remain.
        QTest::newRow("both still there")
            << "c" << QStringList{"r", "c"} << "d2" << QStringList{"d1", "d2"} << "c"
            << "d2";
        QTest::newRow("node gone: root") << "c" << QStringList{"r"} << "d1" << QStringList{"d1"} << "r"
                                         << "d1";
        QTest::newRow("document gone: first")
            << "r" << QStringList{"r", "c"} << "d1" << QStringList{"d2"} << "r"
            << "d2";
        QTest::newRow("no documents left: none") << "r" << QStringList{"r"} << "d1" << QStringList{} << "r"
                                                 << "";
    }
    void selectionRepair() {
        QFETCH(QString, selectedNode);
        QFETCH(QStringList, nodesKept);
        QFETCH(QString, selectedDocument);
        QFETCH(QStringList, documentsKept);
        QFETCH(QString, expectedNode);
        QFETCH(QString, expectedDocument);
        ControllerFixture f;
        prepare(f);
        ZarnMapControllerTestAccess::select(*f.controller, selectedNode, selectedDocument);

        const ZarnMap map = *f.controller->selectedMap();
        QList<ZarnNode> nodes = map.nodes();
        // Only nodes are filtered; the commit must repair the selection from the new node and
        // document lists.
        nodes.removeIf([&](const ZarnNode& node) { return !nodesKept.contains(node.id()); });
        QList<ReferenceDocument> documents = map.referenceDocuments();
        documents.removeIf([&](const ReferenceDocument& doc) { return !documentsKept.contains(doc.id()); });
        ZarnMapControllerTestAccess::commit(*f.controller,
                                            map.copyWith({.nodes = nodes, .referenceDocuments = documents}));

        QCOMPARE(f.controller->selectedNodeId(), std::optional<QString>(expectedNode));
        QCOMPARE(f.controller->selectedReferenceDocumentId(),
                 expectedDocument.isEmpty() ? std::nullopt : std::optional<QString>(expectedDocument));
    }
};

QTEST_GUILESS_MAIN(TstZarnMapControllerCommit)
#include "tst_zarn_map_controller_commit.moc"
