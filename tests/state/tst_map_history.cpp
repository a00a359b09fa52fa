/*
 * Tests MapHistory, which keeps undo and redo stacks of whole map snapshots. undo and redo take
 * the map now shown, push it onto the opposite stack and return the popped snapshot, or nothing
 * when that stack is empty. record pushes onto the undo stack, drops the oldest steps past
 * kMaxSteps and empties the redo stack. A drag saves its start at beginDrag and becomes a step at
 * endDrag only if dragMoved was called in between.
 */
#include "models/map_index.h"
#include "state/map_history.h"
#include "support/map_builder.h"

#include <QTest>

namespace {

ZarnMap titled(const QString& title) {
    return MapBuilder("m", title).root("r").build();
}

QStringList titles(const QList<ZarnMap>& maps) {
    QStringList out;
    for (const ZarnMap& map : maps)
        out.append(map.title());
    return out;
}

} // namespace

class TstMapHistory : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void undoAndRedoWalkTheSteps() {
        MapHistory history;
        QVERIFY(!history.undo(titled("now")));
        history.record(titled("a"));
        history.record(titled("b"));

        // Undo returns "b" and keeps the current "c" for redo; redo then pushes "b" back onto the
        // undo stack.
        QCOMPARE(history.undo(titled("c"))->title(), QString("b"));
        QCOMPARE(titles(history.redoSteps()), QStringList{"c"});
        QCOMPARE(history.redo(titled("b"))->title(), QString("c"));
        QCOMPARE(titles(history.undoSteps()), (QStringList{"a", "b"}));
        QVERIFY(!history.redo(titled("c")));

        // A new edit after an undo drops what could be redone.
        QVERIFY(history.undo(titled("c")));
        history.record(titled("b"));
        QVERIFY(!history.canRedo());
    }

    void keepsTheLastHundredSteps() {
        MapHistory history;
        for (int i = 0; i < 105; ++i)
            history.record(titled(QString::number(i)));
        QCOMPARE(history.undoSteps().size(), MapHistory::kMaxSteps);
        QCOMPARE(history.undoSteps().first().title(), QString("5"));
    }

    void stepsDoNotKeepTheMapsIndexes() {
        MapHistory history;
        std::weak_ptr<const MapIndex> index;
        {
            const ZarnMap shown = MapBuilder("m", "shown").root("r").child("a", "r").build();
            // The weak pointer watches the index built for the shown map, which must expire once
            // that map leaves scope even though copies of it stay in both stacks.
            index = MapIndex::of(shown);
            history.record(shown);
            history.record(titled("b"));
            QVERIFY(history.undo(shown)); // kept for redo too
        }
        QVERIFY(index.expired());
        for (const ZarnMap& step : {history.undoSteps().last(), history.redoSteps().last()}) {
            QCOMPARE(step.title(), QString("shown"));
            // The steps still answer node lookups after the index has expired.
            QVERIFY(step.findNode("a"));
        }
    }

    void aStepTakenInTheTrashDoesNotTrashTheMap() {
        MapHistory history;
        history.record(MapBuilder("m", "old").root("r").trashed(QDateTime::currentDateTimeUtc()).build());
        // The snapshot was recorded while trashed, yet undo hands back a map that is not trashed.
        QVERIFY(!history.undo(titled("now"))->isTrashed());
    }

    void aDragIsOneStepOnlyWhenSomethingMoved() {
        MapHistory history;
        QVERIFY(history.beginDrag(titled("start")));
        // A second beginDrag is refused while one is in progress, and a drag with no move records
        // nothing.
        QVERIFY(!history.beginDrag(titled("again")));
        QVERIFY(!history.endDrag());
        QVERIFY(!history.canUndo());

        QVERIFY(history.beginDrag(titled("start")));
        history.dragMoved();
        history.dragMoved();
        QVERIFY(history.endDrag());
        QCOMPARE(titles(history.undoSteps()), QStringList{"start"});
        QVERIFY(!history.isDragging());
        // A move outside a drag is no drag.
        history.dragMoved();
        // dragMoved outside a drag changes nothing, so the following endDrag has no step to
        // record.
        QVERIFY(!history.endDrag());
    }
};

QTEST_GUILESS_MAIN(TstMapHistory)
#include "tst_map_history.moc"
