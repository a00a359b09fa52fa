/*
 * Tests MapIndex, the tree a ZarnMap's node list forms, built once and shared by the map and its
 * copies. mapOf builds a map from a short outline, and describe flattens an index into child
 * lists, top-level nodes and parent positions, so one string checks each row's whole tree. Other
 * slots check that lookups agree with ZarnMap::findNode and that copies share one index while a
 * changed map gets its own. They also check that an index can outlive its map, but goes with it
 * when nothing else holds it. Finally they check that findNode builds the index only after
 * repeated calls, and that threads using a map for the first time all get one index.
 */
#include "models/map_index.h"
#include "models/zarn_map.h"

#include <QTest>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

// "a b:a c:a" -> nodes a, b and c, b and c with parent a.
ZarnMap mapOf(const QString& outline) {
    ZarnMapFields fields;
    for (const QString& token : outline.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = token.split(QLatin1Char(':'));
        // A token "b:a" gives id b with parent a; a token without a colon has no parent.
        ZarnNodeFields node{.id = parts[0]};
        if (parts.size() > 1)
            node.parentId = parts[1];
        fields.nodes.append(ZarnNode(node));
    }
    // The first node is the root; an empty outline gives an empty root id.
    fields.rootNodeId = fields.nodes.isEmpty() ? QString() : fields.nodes.first().id();
    return ZarnMap(std::move(fields));
}

// Positions as "node>child,child" for every node with children, then "top:..." and "up:" parents.
QString describe(const MapIndex& index) {
    QStringList parts;
    for (int i = 0; i < index.count(); ++i) {
        // Nodes without children are left out, so the empty map describes as "top: up:".
        if (index.childrenOf(i).empty())
            continue;
        QStringList children;
        for (const int c : index.childrenOf(i))
            children.append(QString::number(c));
        parts.append(QString::number(i) + QLatin1Char('>') + children.join(QLatin1Char(',')));
    }
    QStringList tops;
    for (const int t : index.topLevel())
        tops.append(QString::number(t));
    QStringList parents;
    // parentOf is -1 for a node with no parent in the list.
    for (int i = 0; i < index.count(); ++i)
        parents.append(QString::number(index.parentOf(i)));
    parts.append(QStringLiteral("top:") + tops.join(QLatin1Char(',')));
    parts.append(QStringLiteral("up:") + parents.join(QLatin1Char(',')));
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TstMapIndex : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void treeOfTheList_data() {
        QTest::addColumn<QString>("outline");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("subtreeOfFirst");
        QTest::newRow("empty") << ""
                               << "top: up:"
                               << "";
        // Positions follow the list: r is 0, c is 1, a is 2 and b is 3. So r holds 1,2 in list
        // order and c holds 3.
        QTest::newRow("children keep the list's order") << "r c:r a:r b:c"
                                                        << "0>1,2 1>3 top:0 up:-1,0,0,1"
                                                        << "0,1,2,3";
        // Positions stay in list order, not tree order: b is 0 under a at 1, and a is under r at
        // 2.
        QTest::newRow("children listed before their parent") << "b:a a:r r"
                                                             << "1>0 2>1 top:2 up:1,2,-1"
                                                             << "0";
        // o names a parent not in the list, so it is a top at -1, like f.
        QTest::newRow("a missing parent makes a top") << "r o:gone f"
                                                      << "top:0,1,2 up:-1,-1,-1"
                                                      << "0";
        // The second a (2) is still r's child, but x attaches only to the first a (1).
        QTest::newRow("repeated ids: the first owns them and their children") << "r a:r a:r x:a"
                                                                              << "0>1,2 1>3 top:0 up:-1,0,0,1"
                                                                              << "0,1,2,3";
        // x and y are each other's parent, so neither is a top. subtreeOf(0) gives 0,1 and stops
        // instead of looping.
        QTest::newRow("a loop no top reaches, walked once round") << "x:y y:x r"
                                                                  << "0>1 1>0 top:2 up:1,0,-1"
                                                                  << "0,1";
        // s is its own child and parent, leaving no top; its subtree is just itself.
        QTest::newRow("a node its own parent") << "s:s"
                                               << "0>0 top: up:0"
                                               << "0";
    }
    void treeOfTheList() {
        QFETCH(QString, outline);
        QFETCH(QString, expected);
        QFETCH(QString, subtreeOfFirst);
        const std::shared_ptr<const MapIndex> shared = MapIndex::of(mapOf(outline));
        const MapIndex& index = *shared;
        QCOMPARE(describe(index), expected);
        if (index.count() == 0)
            return;
        QStringList subtree;
        for (const int i : index.subtreeOf(0))
            subtree.append(QString::number(i));
        QCOMPARE(subtree.join(QLatin1Char(',')), subtreeOfFirst);
        std::vector<bool> seen(size_t(index.count()), false);
        std::vector<int> order;
        // preorder marks seen nodes and must visit each subtree node once, even on the loop rows.
        index.preorder(0, seen, order);
        QCOMPARE(int(order.size()), int(index.subtreeOf(0).size()));
    }

    void lookupsAgreeWithTheList() {
        const ZarnMap map = mapOf(QStringLiteral("r a:r b:a a:b"));
        const std::shared_ptr<const MapIndex> index = MapIndex::of(map);
        QCOMPARE(index->indexOf(QStringLiteral("a")), 1);
        // Comparing pointers requires find to return the node inside the map's own list.
        QCOMPARE(index->find(QStringLiteral("a")), map.findNode(QStringLiteral("a")));
        QCOMPARE(index->indexOf(QStringLiteral("missing")), -1);
        QCOMPARE(index->find(QStringLiteral("missing")), nullptr);
        QVERIFY(!index->contains(QStringLiteral("missing")));
    }

    void sharedByCopiesAndNewForAChangedMap() {
        const ZarnMap map = mapOf(QStringLiteral("r a:r"));
        const ZarnMap copy = map;
        // ifShared only reports an existing index; it builds none.
        QCOMPARE(MapIndex::ifShared(map), nullptr);
        const std::shared_ptr<const MapIndex> index = MapIndex::of(map);
        // The copy gets the index built for the original, not a new one.
        QCOMPARE(MapIndex::of(copy).get(), index.get());
        QCOMPARE(MapIndex::ifShared(copy).get(), index.get());
        // A map with new nodes gets its own index, and the original's index keeps its two nodes.
        const ZarnMap changed = map.copyWith({.nodes = mapOf(QStringLiteral("r a:r b:a")).nodes()});
        QVERIFY(MapIndex::of(changed).get() != index.get());
        QCOMPARE(MapIndex::of(changed)->count(), 3);
        QCOMPARE(MapIndex::of(map)->count(), 2);
    }

    void anIndexOutlivesItsMap() {
        std::shared_ptr<const MapIndex> index = MapIndex::of(mapOf(QStringLiteral("r a:r")));
        // The map is a temporary gone after the line above, yet the index still gives the node and
        // its parent.
        QCOMPARE(index->find(QStringLiteral("a"))->parentId(), std::optional<QString>(QStringLiteral("r")));
    }

    void theIndexGoesWithItsMap() {
        QList<ZarnNode> nodes = mapOf(QStringLiteral("r a:r b:a")).nodes();
        std::weak_ptr<const MapIndex> index;
        {
            const ZarnMap map = mapOf(QString()).copyWith({.nodes = nodes});
            index = MapIndex::of(map);
            QVERIFY(map.findNode(QStringLiteral("b")));
            // While the map lives, it shares this node list, so the list is not detached.
            QVERIFY(!nodes.isDetached());
        }
        // Nothing else holds the index or the node list once the map is gone.
        QVERIFY(index.expired());
        QVERIFY(nodes.isDetached());
    }

    void findNodeGivesTheFirstNodeWithTheId_data() {
        QTest::addColumn<QString>("outline");
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("expected");
        QTest::newRow("root") << "r a:r b:a"
                              << "r" << 0;
        QTest::newRow("last") << "r a:r b:a"
                              << "b" << 2;
        // Of two nodes with id a, the first, at 1, is found.
        QTest::newRow("repeated id") << "r a:r a:r x:a"
                                     << "a" << 1;
        QTest::newRow("missing") << "r a:r"
                                 << "gone" << -1;
        QTest::newRow("empty id of an empty map") << ""
                                                  << "" << -1;
        QTest::newRow("on a loop") << "x:y y:x r"
                                   << "y" << 1;
    }
    void findNodeGivesTheFirstNodeWithTheId() {
        QFETCH(QString, outline);
        QFETCH(QString, id);
        QFETCH(int, expected);
        const ZarnMap map = mapOf(outline);
        // The expected answer is an address inside the map's list, not an equal node.
        const ZarnNode* want = expected < 0 ? nullptr : &map.nodes()[expected];
        // A map asked once is only scanned; asked again and again it builds its index, same answers.
        QCOMPARE(map.findNode(id), want);
        QCOMPARE(MapIndex::ifShared(map), nullptr);
        // The number of calls before the index appears is not fixed here, so up to 1000 are tried.
        for (int i = 0; i < 1000 && !MapIndex::ifShared(map); ++i)
            QCOMPARE(map.findNode(id), want);
        // An empty map is never asked to hold an index.
        if (!map.nodes().isEmpty())
            QVERIFY(MapIndex::ifShared(map));
        QCOMPARE(map.findNode(id), want);
    }

    void concurrentFirstUsePublishesOneIndex() {
        QString outline = QStringLiteral("n0");
        // Node n_i's parent is n_(i/3), so n0 has children n1 and n2, the size checked below.
        for (int i = 1; i < 2000; ++i)
            outline += QStringLiteral(" n%1:n%2").arg(i).arg(i / 3);
        for (int round = 0; round < 20; ++round) {
            const ZarnMap map = mapOf(outline);
            std::vector<std::shared_ptr<const MapIndex>> seen(4);
            // char instead of bool, because std::vector<bool> packs bits and threads writing
            // neighbouring elements would race.
            std::vector<char> found(seen.size(), 0);
            std::vector<std::thread> threads;
            for (size_t t = 0; t < seen.size(); ++t) {
                threads.emplace_back([&, t] {
                    // Lookups cross the point where the map builds its index while others ask for it.
                    bool all = true;
                    for (int i = 0; i < 10; ++i) {
                        // The last ten ids, n1999 down to n1990, lie at the end of the list, so a
                        // plain scan walks almost all of it.
                        const QString id = QStringLiteral("n%1").arg(1999 - i);
                        const ZarnNode* node = map.findNode(id);
                        all = all && node && node->id() == id;
                    }
                    found[t] = all;
                    seen[t] = MapIndex::of(map);
                });
            }
            for (std::thread& thread : threads)
                thread.join();
            QVERIFY(std::all_of(found.begin(), found.end(), [](char f) { return f; }));
            // Every thread must have been handed the same index, not one built by each.
            QVERIFY(std::all_of(seen.begin(), seen.end(), [&](const auto& i) { return i == seen[0]; }));
            QCOMPARE(seen[0]->childrenOf(0).size(), size_t(2));
            QCOMPARE(MapIndex::of(map), seen[0]);
        }
    }
};

QTEST_GUILESS_MAIN(TstMapIndex)
#include "tst_map_index.moc"
