/*
 * Tests the controller's reference edges and attached reference documents. The edge tests add,
 * label, delete and bend arrows on sampleMap, and check which calls are refused with no change and
 * no undo step. The document tests cover choosing a mime type from a file name and attaching a
 * file through the fixture's scripted open dialog, awaited with waitFor. They also cover the
 * refusals (cancel, missing file, oversize file, no open map), how the selection is repaired after
 * a delete, and the panel toggle.
 */
#include "editing_controller_fixture.h"
#include "services/localized_error.h"
#include "support/map_builder.h"

#include <QFile>
#include <QTest>

namespace {

// A small PDF reference document whose name is the id plus ".pdf".
ReferenceDocument document(const QString& id) {
    return ReferenceDocument({.id = id, .name = id + ".pdf", .mimeType = "application/pdf", .data = "aGk="});
}

// Besides the reference ab, the builder adds hierarchy edges such as e-r-a, so the map has three
// edges in all.
ZarnMap sampleMap() {
    return MapBuilder("m")
        .root("r", "Root", 0, 0)
        .child("a", "r", "A", 300, 0)
        .child("b", "r", "B", 300, 200)
        .reference("ab", "a", "b")
        .build();
}

// "from>to" of each reference edge, in edge order.
QStringList references(const ZarnMap& map) {
    QStringList result;
    for (const ZarnEdge& edge : map.edges()) {
        if (edge.isReference())
            result << edge.fromNodeId() + u'>' + edge.toNodeId();
    }
    return result;
}

// Returns a pointer into the edge list of the map passed in, or nullptr if no edge has the id. It
// is only used while that map is alive.
const ZarnEdge* edgeById(const ZarnMap& map, const QString& id) {
    for (const ZarnEdge& edge : map.edges()) {
        if (edge.id() == id)
            return &edge;
    }
    return nullptr;
}

} // namespace

class TstControllerReferences : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void addReferenceEdge_data();
    void addReferenceEdge();
    void deleteAndLabelReferenceEdges();
    void bendAccumulates();
    void mimeTypes_data();
    void mimeTypes();
    void attachDocument_data();
    void attachDocument();
    void attachRefusals();
    void deleteDocumentRepairsSelection_data();
    void deleteDocumentRepairsSelection();
    void panelToggle();
};

// Only the exact same pair or a missing or equal end is refused. An arrow from r to its own child
// a is accepted even though a hierarchy edge already joins them.
void TstControllerReferences::addReferenceEdge_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("added");
    QTest::newRow("duplicate pair") << "a"
                                    << "b" << false;
    QTest::newRow("opposite direction") << "b"
                                        << "a" << true;
    QTest::newRow("parent to its own child") << "r"
                                             << "a" << true;
    QTest::newRow("node to itself") << "a"
                                    << "a" << false;
    QTest::newRow("missing end") << "a"
                                 << "zz" << false;
    QTest::newRow("missing start") << "zz"
                                   << "a" << false;
}

void TstControllerReferences::addReferenceEdge() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, added);
    // Auto-arrange is on so the test can also check that adding a reference moves no node. The
    // node b is selected so the test can check that the selection stays put.
    EditingControllerFixture f(sampleMap(), true);
    f.controller->selectNode("b");
    f.changes->clear();
    const ZarnMap before = f.map();
    f.controller->addReferenceEdge(from, to);
    // An accepted edge is appended after the existing a>b.
    const QStringList expected = added ? QStringList{"a>b", from + u'>' + to} : QStringList{"a>b"};
    QCOMPARE(references(f.map()), expected);
    QCOMPARE(f.changes->count(), added ? 1 : 0);
    QCOMPARE(f.undoSteps(), added ? 1 : 0);
    QCOMPARE(f.controller->selectedNodeId(), std::optional<QString>("b"));
    if (added) {
        const ZarnEdge& edge = f.map().edges().last();
        QVERIFY(edge.label().isEmpty());
        QCOMPARE(edge.controlOffsetX(), 0.0);
        // Never arranged.
        QCOMPARE(f.node("a").positionY(), before.nodeById("a")->positionY());
    }
}

void TstControllerReferences::deleteAndLabelReferenceEdges() {
    EditingControllerFixture f(sampleMap());
    // Deleting or labelling a hierarchy edge or an unknown id is refused, so the edge count stays
    // at 3 and no change is recorded.
    f.controller->deleteReferenceEdge("e-r-a"); // a hierarchy edge
    f.controller->deleteReferenceEdge("zz");
    f.controller->updateEdgeLabel("e-r-a", "nope");
    f.controller->updateEdgeLabel("zz", "nope");
    QCOMPARE(f.changes->count(), 0);
    QCOMPARE(f.map().edges().size(), 3);
    QVERIFY(edgeById(f.map(), "e-r-a")->label().isEmpty());

    // Labels are trimmed, and a label of only spaces becomes an empty string. The two label
    // updates and the delete make three undo steps.
    f.controller->updateEdgeLabel("ab", "  note ");
    QCOMPARE(edgeById(f.map(), "ab")->label(), QStringLiteral("note"));
    f.controller->updateEdgeLabel("ab", "   ");
    QCOMPARE(edgeById(f.map(), "ab")->label(), QString());
    f.controller->deleteReferenceEdge("ab");
    QVERIFY(!edgeById(f.map(), "ab"));
    QCOMPARE(f.undoSteps(), 3);
    QVERIFY(f.controller->undo());
    QVERIFY(edgeById(f.map(), "ab"));
}

// A zero step, a NaN step and a bend on a hierarchy edge are all refused. Steps add to the offset
// rather than replace it: (3, 4) + (-3, -4) returns it to (0, 0), in two undo steps.
void TstControllerReferences::bendAccumulates() {
    EditingControllerFixture f(sampleMap());
    f.controller->moveReferenceEdgeControl("ab", 0, 0);
    f.controller->moveReferenceEdgeControl("ab", qQNaN(), 1);
    f.controller->moveReferenceEdgeControl("e-r-a", 5, 5);
    QCOMPARE(f.changes->count(), 0);
    f.controller->moveReferenceEdgeControl("ab", 3, 4);
    QCOMPARE(edgeById(f.map(), "ab")->controlOffsetY(), 4.0);
    f.controller->moveReferenceEdgeControl("ab", -3, -4);
    QCOMPARE(edgeById(f.map(), "ab")->controlOffsetX(), 0.0);
    QCOMPARE(edgeById(f.map(), "ab")->controlOffsetY(), 0.0);
    QCOMPARE(f.undoSteps(), 2);
}

// The extension is matched without regard to case, and anything unknown maps to
// application/octet-stream. The name "pdf" has no dot, so it has no extension.
void TstControllerReferences::mimeTypes_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mimeType");
    QTest::newRow("pdf, any case") << "Plan.PDF"
                                   << "application/pdf";
    QTest::newRow("docx") << "notes.docx"
                          << "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
    QTest::newRow("doc") << "old.Doc"
                         << "application/msword";
    QTest::newRow("other") << "picture.png"
                           << "application/octet-stream";
    QTest::newRow("no extension") << "pdf"
                                  << "application/octet-stream";
}

void TstControllerReferences::mimeTypes() {
    QFETCH(QString, name);
    QFETCH(QString, mimeType);
    QCOMPARE(ZarnMapController::referenceDocumentMimeType(name), mimeType);
}

// The name picked in the dialog is trimmed. If it is blank, the file name from the path is used
// instead.
void TstControllerReferences::attachDocument_data() {
    QTest::addColumn<QString>("pickedName");
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<QString>("mimeType");
    QTest::newRow("name from the dialog") << " Plan.PDF "
                                          << "Plan.PDF"
                                          << "application/pdf";
    QTest::newRow("blank name: from the path")
        << "  "
        << "talk notes.docx"
        << "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
}

// The file holds 10 bytes with a NUL inside, to check that binary content is stored whole: the
// stored data is base64, and decoding it must give those bytes back. The dialog is asked once,
// without bytes, so the controller reads the path itself.
void TstControllerReferences::attachDocument() {
    QFETCH(QString, pickedName);
    QFETCH(QString, storedName);
    QFETCH(QString, mimeType);
    EditingControllerFixture f(
        sampleMap().copyWith({.referenceDocuments = QList<ReferenceDocument>{document("d1")}}));
    const QString path = f.dir.filePath("talk notes.docx");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("bytes\0here", 10));
    file.close();

    f.dialogs.replyToOpen(OpenedFile{.name = pickedName, .path = path});
    const std::optional<ReferenceDocument> added = waitFor(f.controller->addReferenceDocument());
    QVERIFY(added);
    QCOMPARE(f.dialogs.calls().size(), 1);
    QCOMPARE(f.dialogs.calls().first().title, QStringLiteral("Choose a reference document"));
    QCOMPARE(f.dialogs.calls().first().extensions, (QStringList{"pdf", "doc", "docx"}));
    QVERIFY(!f.dialogs.calls().first().withBytes);

    const ZarnMap map = f.map();
    QCOMPARE(map.referenceDocuments().size(), 2);
    // The new document is appended after d1, is selected, opens the panel and takes one undo step.
    const ReferenceDocument& stored = map.referenceDocuments().last();
    QCOMPARE(stored.id(), added->id());
    QCOMPARE(stored.name(), storedName);
    QCOMPARE(stored.mimeType(), mimeType);
    QCOMPARE(QByteArray::fromBase64(stored.data()), QByteArray("bytes\0here", 10));
    QVERIFY(!stored.assetPath());
    QCOMPARE(f.controller->selectedReferenceDocumentId(), std::optional<QString>(stored.id()));
    QVERIFY(f.controller->showReferenceDocuments());
    QCOMPARE(f.undoSteps(), 1);
}

// Every refusal leaves the saved content, the change count and the hidden panel as they were. A
// cancel returns no document, while a missing or oversize file throws a LocalizedError that
// waitFor passes on.
void TstControllerReferences::attachRefusals() {
    EditingControllerFixture f(sampleMap());
    const QByteArray before = f.content();

    f.dialogs.replyToOpen(std::nullopt); // cancelled
    QVERIFY(!waitFor(f.controller->addReferenceDocument()));
    f.dialogs.replyToOpen(OpenedFile{.name = "gone.pdf", .path = f.dir.filePath("gone.pdf")});
    bool failed = false;
    try {
        waitFor(f.controller->addReferenceDocument());
    } catch (const LocalizedError& error) {
        failed = true;
        QVERIFY(error.message().contains("gone.pdf"));
    }
    QVERIFY(failed);

    // Too large to hold in the library: refused before reading (a sparse file costs no disk).
    QFile huge(f.dir.filePath("huge.pdf"));
    QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(ZarnMapController::kMaxReferenceDocumentBytes + 1));
    huge.close();
    f.dialogs.replyToOpen(OpenedFile{.name = "huge.pdf", .path = huge.fileName()});
    try {
        waitFor(f.controller->addReferenceDocument());
        QFAIL("a document over the size limit was attached");
    } catch (const LocalizedError& error) {
        QCOMPARE(error.message(), QStringLiteral("The document \"huge.pdf\" is larger than the allowed 100 MB."));
    }
    QCOMPARE(f.content(), before);
    QCOMPARE(f.changes->count(), 0);
    QVERIFY(!f.controller->showReferenceDocuments());

    // No map open: no dialog at all.
    f.controller->openMap("none");
    QVERIFY(!waitFor(f.controller->addReferenceDocument()));
    // The three earlier attempts each opened the dialog. With no map open the fourth one did not.
    QCOMPARE(f.dialogs.calls().size(), 3);
}

// Deleting the selected document selects the first one that remains. Deleting another document
// keeps the selection, and an unknown id changes nothing.
void TstControllerReferences::deleteDocumentRepairsSelection_data() {
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<QString>("selectedAfter");
    QTest::newRow("selected one: the first remaining") << "d2"
                                                       << "d2"
                                                       << "d1";
    QTest::newRow("first and selected") << "d1"
                                        << "d1"
                                        << "d2";
    QTest::newRow("another one: kept") << "d2"
                                       << "d3"
                                       << "d2";
    QTest::newRow("unknown id: nothing") << "d3"
                                         << "zz"
                                         << "d3";
}

void TstControllerReferences::deleteDocumentRepairsSelection() {
    QFETCH(QString, selected);
    QFETCH(QString, deleted);
    QFETCH(QString, selectedAfter);
    EditingControllerFixture f(sampleMap().copyWith(
        {.referenceDocuments = QList<ReferenceDocument>{document("d1"), document("d2"), document("d3")}}));
    // Selected before the changes are cleared, so only the delete is counted.
    f.controller->selectReferenceDocument(selected);
    f.changes->clear();
    f.controller->deleteReferenceDocument(deleted);
    QCOMPARE(f.controller->selectedReferenceDocumentId(), std::optional<QString>(selectedAfter));
    QCOMPARE(f.map().referenceDocuments().size(), deleted == "zz" ? 3 : 2);
    QCOMPARE(f.changes->count(), deleted == "zz" ? 0 : 1);

    // The last one gone: no selection.
    EditingControllerFixture g(
        sampleMap().copyWith({.referenceDocuments = QList<ReferenceDocument>{document("d1")}}));
    g.controller->deleteReferenceDocument("d1");
    QVERIFY(!g.controller->selectedReferenceDocumentId());
}

// Opening the panel on a map with no documents selects nothing and records one change.
void TstControllerReferences::panelToggle() {
    EditingControllerFixture f(sampleMap());
    f.controller->toggleReferenceDocuments();
    QVERIFY(f.controller->showReferenceDocuments());
    QVERIFY(!f.controller->selectedReferenceDocumentId());
    QCOMPARE(f.changes->count(), 1);

    EditingControllerFixture g(sampleMap().copyWith(
        {.referenceDocuments = QList<ReferenceDocument>{document("d1"), document("d2")}}));
    // A stale selection is replaced by the first document when the panel opens. With no map open,
    // a toggle leaves no selection.
    g.controller->selectReferenceDocument(QStringLiteral("stale"));
    g.controller->toggleReferenceDocuments();
    QCOMPARE(g.controller->selectedReferenceDocumentId(), std::optional<QString>("d1"));
    g.controller->toggleReferenceDocuments();
    QVERIFY(!g.controller->showReferenceDocuments());
    g.controller->openMap("none");
    g.controller->toggleReferenceDocuments();
    QVERIFY(!g.controller->selectedReferenceDocumentId());
}

QTEST_GUILESS_MAIN(TstControllerReferences)
#include "tst_controller_references.moc"
