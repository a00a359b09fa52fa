/*
 * Tests PendingLink, the two-tap way of linking nodes: start records a mode and a source node, and
 * tapNode on a second node returns the link to make or nothing. A tap on a node other than the
 * source ends pending mode whether or not it makes a link. Also tests canLinkNodeToParent against
 * the tree rules on a small fixed map.
 */
#include "support/map_builder.h"
#include "widgets/canvas_menus/pending_link.h"

#include <QTest>

namespace {

// r -> a -> b, r -> c, free node f.
ZarnMap tree() {
    // The nodes have ids only; no text or positions are needed for link rules.
    return MapBuilder().root("r").child("a", "r").child("b", "a").child("c", "r").free("f").build();
}

} // namespace

class TestPendingLink : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void arrowsFromTheSourceOnlyOnceEachWay() {
        ZarnMap map = tree();
        PendingLink link;
        link.start(PendingLinkMode::reference, "a");
        // A tap on the source keeps link mode.
        QVERIFY(!link.tapNode(map, "a"));
        QVERIFY(link.isPending());
        // The result holds the mode, the source and the target of the link to create.
        const auto made = link.tapNode(map, "c");
        QVERIFY(made);
        QCOMPARE(made->mode, PendingLinkMode::reference);
        QCOMPARE(made->sourceId, QStringLiteral("a"));
        QCOMPARE(made->targetId, QStringLiteral("c"));
        QVERIFY(!link.isPending());

        // This map already holds reference e from a to c.
        map = MapBuilder().root("r").child("a", "r").child("c", "r").reference("e", "a", "c").build();
        link.start(PendingLinkMode::reference, "a");
        QVERIFY(!link.tapNode(map, "c")); // a second a -> c is refused...
        QVERIFY(!link.isPending());       // ...and link mode still ends
        link.start(PendingLinkMode::reference, "c");
        // Direction matters: c to a is not a duplicate of a to c.
        QVERIFY(link.tapNode(map, "a")); // the opposite direction is allowed
    }

    void reparentingFollowsTheTreeRules() {
        const ZarnMap map = tree();
        PendingLink link;
        // b is a's child, so a cannot be moved under b without forming a cycle.
        link.start(PendingLinkMode::hierarchy, "b");
        // The ancestor cannot become a child of its own descendant.
        QVERIFY(!link.tapNode(map, "a"));
        QVERIFY(!link.isPending());

        // f is a free node, so hanging it under c is allowed.
        link.start(PendingLinkMode::hierarchy, "c");
        const auto made = link.tapNode(map, "f");
        QVERIFY(made);
        QCOMPARE(made->mode, PendingLinkMode::hierarchy);
        // The tapped node becomes the child of the source.
        QCOMPARE(made->sourceId, QStringLiteral("c"));
        QCOMPARE(made->targetId, QStringLiteral("f"));
    }

    void canLinkNodeToParent_data() {
        QTest::addColumn<QString>("child");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("free node under a leaf") << "f"
                                                << "b" << true;
        QTest::newRow("move to another branch") << "b"
                                                << "c" << true;
        QTest::newRow("root") << "r"
                              << "f" << false;
        QTest::newRow("itself") << "c"
                                << "c" << false;
        // b is already under a, so asking for that parent again is refused as a no-op.
        QTest::newRow("already its parent") << "b"
                                            << "a" << false;
        QTest::newRow("under its own descendant") << "a"
                                                  << "b" << false;
        // Unknown ids on either side are refused rather than treated as errors.
        QTest::newRow("missing child") << "zz"
                                       << "a" << false;
        QTest::newRow("missing parent") << "f"
                                        << "zz" << false;
    }

    void canLinkNodeToParent() {
        QFETCH(QString, child);
        QFETCH(QString, parent);
        QFETCH(bool, allowed);
        // The leading :: calls the free function, not this test slot of the same name.
        QCOMPARE(::canLinkNodeToParent(tree(), child, parent), allowed);
    }

    void aNewStartReplacesTheOldOne() {
        PendingLink link;
        link.start(PendingLinkMode::hierarchy, "a");
        // A second start overwrites the first without a cancel in between.
        link.start(PendingLinkMode::reference, "c");
        QCOMPARE(link.mode(), std::optional(PendingLinkMode::reference));
        QCOMPARE(link.sourceId(), QStringLiteral("c"));
        link.cancel();
        QVERIFY(!link.isPending());
        // After cancel, a tap creates nothing.
        QVERIFY(!link.tapNode(tree(), "a"));
    }
};

QTEST_MAIN(TestPendingLink)
#include "tst_pending_link.moc"
