/*
 * Table-driven test of the ControllerChange the controller records for its latest notification.
 * Each row runs one operation on the same two-map library with "m" open and compares a one-line
 * summary of lastChange() with the expected text. The summary lists only the parts that are set,
 * always in the same order. Id sets are sorted, and any id outside the fixture is printed as
 * "new", so ids the controller generates still compare equal. A second test checks that loading
 * notifies twice, with both notifications marked as everything.
 */
#include "state/controller_fixture.h"
#include "support/map_builder.h"

#include <QTest>
#include <algorithm>
#include <functional>

using Operation = std::function<void(ZarnMapController&)>;
// Registers the std::function type so it can serve as a QTest data column.
Q_DECLARE_METATYPE(Operation)

namespace {

// A fixed local noon on day d of one month, so the maps' stamps do not depend on when the test
// runs.
QDateTime day(int d) {
    return QDateTime(QDate(2025, 5, d), QTime(12, 0), Qt::LocalTime);
}

// The open map "m" (newest) and another map "o".
QList<ZarnMap> fixtureLibrary() {
    // Each child call also creates a tree edge, named as in kKnownIds (e-r-a, e-a-c, e-r-b); "ref"
    // is an extra arrow between b and c.
    return {MapBuilder("m", "Talk")
                .root("r", "Root", 0, 0)
                .child("a", "r", "A", 400, 0)
                .child("c", "a", "C", 800, 0)
                .child("b", "r", "B", 400, 400)
                .reference("ref", "b", "c")
                .dates(day(1), day(9))
                .build(),
            MapBuilder("o", "Other").root("o-root").dates(day(1), day(5)).build()};
}

// Every id the fixture itself contains; any other id in a change was generated by the operation.
const QStringList kKnownIds = {"m", "o", "r", "a", "b", "c", "o-root", "ref", "e-r-a", "e-a-c", "e-r-b"};

// Ids the operation made up are shown as "new", so a row can name them.
QString listed(const QSet<QString>& ids) {
    QStringList names;
    // Names are mapped before sorting, so the output does not depend on QSet's iteration order:
    // {"a", <generated>} gives "[a,new]".
    for (const QString& id : ids)
        names.append(kKnownIds.contains(id) ? id : QStringLiteral("new"));
    std::sort(names.begin(), names.end());
    return "[" + names.join(',') + "]";
}

QString selected(const std::optional<QString>& id) {
    // An empty optional prints as "-", a generated id as "new".
    return !id ? QStringLiteral("-") : kKnownIds.contains(*id) ? *id : QStringLiteral("new");
}

// One line per description: only the parts that are set.
QString summary(const ControllerChange& change) {
    QStringList parts;
    if (change.everything)
        parts << "everything";
    // Empty sets add nothing, so a kind the change leaves untouched leaves no trace in the line.
    const auto set = [&](const char* name, const QSet<QString>& ids) {
        if (!ids.isEmpty())
            parts << QString::fromLatin1(name) + listed(ids);
    };
    set("maps+", change.mapsAdded);
    set("maps~", change.mapsChanged);
    set("maps-", change.mapsRemoved);
    if (change.libraryOrderChanged)
        parts << "order";
    if (change.settingsChanged)
        parts << "settings";
    set("nodes+", change.nodesAdded);
    set("nodes~", change.nodesChanged);
    set("nodes-", change.nodesRemoved);
    set("edges+", change.edgesAdded);
    set("edges~", change.edgesChanged);
    set("edges-", change.edgesRemoved);
    if (change.mapFieldsChanged)
        parts << "fields";
    if (change.selectionOnly)
        parts << "selectionOnly";
    // The selection is printed only when it moved, as "select r>a" for a move from r to a.
    if (change.previousSelectedNodeId != change.selectedNodeId)
        parts << "select " + selected(change.previousSelectedNodeId) + ">" + selected(change.selectedNodeId);
    // Colouring b, for example, yields "maps~[m] nodes~[b]".
    return parts.join(' ');
}

} // namespace

class TstControllerChange : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void describesTheLastNotification_data() {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char* name, Operation operation, const char* expected) {
            QTest::newRow(name) << operation << QString::fromLatin1(expected);
        };
        row(
            "select a node", [](ZarnMapController& c) { c.selectNode("a"); }, "selectionOnly select r>a");
        row(
            "toggle the outline", [](ZarnMapController& c) { c.toggleOutline(); }, "selectionOnly");
        row(
            "colour", [](ZarnMapController& c) { c.setNodeColor("b", 4); }, "maps~[m] nodes~[b]");
        row(
            "add a child", [](ZarnMapController& c) { c.addChild("b"); },
            "maps~[m] nodes+[new] edges+[new] select r>new");
        row(
            "delete a branch", [](ZarnMapController& c) { c.deleteNode("a", false); },
            "maps~[m] nodes-[a,c] edges-[e-a-c,e-r-a,ref]");
        row(
            "delete keeping children", [](ZarnMapController& c) { c.deleteNode("a", true); },
            "maps~[m] nodes~[c] nodes-[a] edges+[new] edges-[e-a-c,e-r-a]");
        row(
            "move a branch", [](ZarnMapController& c) { c.moveNode("a", 400, -900); },
            "maps~[m] nodes~[a,c]");
        row(
            "arrow label", [](ZarnMapController& c) { c.updateEdgeLabel("ref", "see"); },
            "maps~[m] edges~[ref]");
        // The comma runs the colour change and then the undo; the recorded change is the undo's,
        // which names the same node as the edit.
        row(
            "undo", [](ZarnMapController& c) { c.setNodeColor("b", 4), c.undo(); }, "maps~[m] nodes~[b]");
        row(
            "rename the open map", [](ZarnMapController& c) { c.renameSelectedMap("New"); },
            "maps~[m] fields");
        row(
            "rename another map", [](ZarnMapController& c) { c.renameMap("o", "Next"); }, "maps~[o] order");
        row(
            "tag another map", [](ZarnMapController& c) { c.updateMapTags("o", {"x"}); },
            "maps~[o] order settings");
        row(
            "trash another map", [](ZarnMapController& c) { c.deleteMap("o"); }, "maps~[o] order");
        row(
            "delete another map", [](ZarnMapController& c) { c.permanentlyDeleteMap("o"); }, "maps-[o]");
        row(
            "sort order", [](ZarnMapController& c) { c.setSortOption(MapSortOption::titleAsc); },
            "order settings");
        row(
            "a preference", [](ZarnMapController& c) { c.setShowCanvasGrid(true); }, "settings");
        // Opening another map is described as everything, with the selection moving from r to that
        // map's root.
        row(
            "open another map", [](ZarnMapController& c) { c.openMap("o"); }, "everything select r>o-root");
        // A new map is both added and opened, so it shows up in maps+ and in the selection.
        row(
            "new map", [](ZarnMapController& c) { c.createNewMap(); }, "everything maps+[new] select r>new");
    }

    void describesTheLastNotification() {
        QFETCH(Operation, operation);
        QFETCH(QString, expected);
        ControllerFixture f;
        f.writeLibrary(fixtureLibrary());
        f.load();
        // With arrangement and overlap prevention off, an edit changes only the nodes it names,
        // which keeps the expected sets exact.
        QVERIFY(ControllerFixture::finish(f.controller->setAutoArrangeNodes(false)));
        QVERIFY(ControllerFixture::finish(f.controller->setPreventNodeOverlap(false)));
        f.controller->openMap("m");
        f.advance(60);
        // Opening leaves an everything change, so a row without "everything" proves the operation
        // replaced it.
        QVERIFY(f.controller->lastChange().everything);

        operation(*f.controller);
        QCOMPARE(summary(f.controller->lastChange()), expected);
        // The controller is disposed while the fixture, and the services it uses, still exist.
        f.controller->dispose();
    }

    void loadingDescribesEverything() {
        ControllerFixture f;
        f.writeLibrary(fixtureLibrary());
        QSignalSpy changed(f.controller.get(), &ZarnMapController::changed);
        bool allEverything = true;
        // lastChange is checked inside each emission, because after load only the last one can
        // still be read.
        connect(f.controller.get(), &ZarnMapController::changed,
                [&] { allEverything = allEverything && f.controller->lastChange().everything; });
        f.load();
        // Loading gives exactly two notifications.
        QCOMPARE(changed.count(), 2);
        QVERIFY(allEverything);
    }
};

QTEST_GUILESS_MAIN(TstControllerChange)
#include "tst_controller_change.moc"
