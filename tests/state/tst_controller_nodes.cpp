/*
 * Tests node editing on the controller through EditingControllerFixture, which opens a given map,
 * with automatic arrangement when the second argument is true. Helpers flatten a map into node
 * ids, "from>to" hierarchy strings and parent ids, so whole structures compare as string lists.
 * The tests cover adding children, parents and standalone nodes, deleting, resizing, text and
 * style normalisation, optional fields, linking and unlinking, refusals on unknown ids or a closed
 * map, and the visible subset of a collapsed map. Most tests also count undo steps and change
 * notifications: each accepted edit records one step, and each refused edit records none and
 * leaves the serialised content unchanged.
 */
#include "editing_controller_fixture.h"
#include "support/map_builder.h"
#include "utils/layout_utils.h"

#include <QTest>

namespace {

// r at the centre; a (with children c, d) and b below it; f free with children g, h.
ZarnMap sampleMap() {
    // The single reference edge "ref" runs from c to b; the deletion rows count it to see whether
    // references survive.
    return MapBuilder("m")
        .root("r", "Root", 0, 0)
        .child("a", "r", "A", 300, 0)
        .child("b", "r", "B", 300, 200)
        .child("c", "a", "C", 600, 0)
        .child("d", "a", "D", 600, 100)
        .free("f", "F", 0, 900)
        .child("g", "f", "G", 300, 900)
        .child("h", "f", "H", 300, 1000)
        .reference("ref", "c", "b")
        .build();
}

// Ids in the map's own node order, unsorted, so deletion checks also pin down the order of
// surviving nodes.
QStringList nodeIds(const ZarnMap& map) {
    QStringList ids;
    for (const ZarnNode& node : map.nodes())
        ids << node.id();
    return ids;
}

// "from>to" for each hierarchy edge, in edge order.
QStringList hierarchy(const ZarnMap& map) {
    QStringList result;
    for (const ZarnEdge& edge : map.edges()) {
        if (!edge.isReference())
            result << edge.fromNodeId() + u'>' + edge.toNodeId();
    }
    return result;
}

// Returns an empty string both for a missing node and for a node without a parent, so the root and
// free nodes compare equal to "".
QString parentOf(const ZarnMap& map, const QString& id) {
    const std::optional<ZarnNode> node = map.nodeById(id);
    return node && node->parentId() ? *node->parentId() : QString();
}

} // namespace

class TstControllerNodes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void addChildColoursAndLinks_data();
    void addChildColoursAndLinks();
    void addChildPlacement();
    void addParentToSelected_data();
    void addParentToSelected();
    void standaloneNodes();
    void deleteNode_data();
    void deleteNode();
    void resizeClamps_data();
    void resizeClamps();
    void normalizedTextStyles_data();
    void normalizedTextStyles();
    void richTextTrimsAndNormalises();
    void optionalFieldsTrimOrClear();
    void linkNodeToParent_data();
    void linkNodeToParent();
    void unlinkNodeKeepsBranch();
    void unknownIdsAndClosedMapChangeNothing();
    void visibility();
};

// Expected colours follow the parent's child count including the new node, modulo six. For
// example, leaf c goes from no children to one and gets colour 1, and a goes from one child to two
// and gets colour 2.
void TstControllerNodes::addChildColoursAndLinks_data() {
    QTest::addColumn<QString>("parent");
    QTest::addColumn<int>("colorIndex");
    QTest::newRow("leaf: first child") << "c" << 1;
    QTest::newRow("one child") << "a" << 2;
    // Five children before: six modulo six.
    QTest::newRow("five children") << "p" << 0;
}

void TstControllerNodes::addChildColoursAndLinks() {
    QFETCH(QString, parent);
    QFETCH(int, colorIndex);
    MapBuilder builder("m");
    builder.root("r").child("a", "r").child("c", "a").child("p", "r");
    // Gives p the five children p0 to p4 that the last row needs.
    for (int i = 0; i < 5; ++i)
        builder.child(QStringLiteral("p%1").arg(i), "p");
    EditingControllerFixture f(builder.build());

    const std::optional<QString> id = f.controller->addChild(parent);
    QVERIFY(id);
    const ZarnMap map = f.map();
    // The new node is appended last in the node list, and its hierarchy edge is appended last
    // among the edges.
    QCOMPARE(map.nodes().last().id(), *id);
    QCOMPARE(map.nodes().last().colorIndex(), colorIndex);
    QCOMPARE(parentOf(map, *id), parent);
    QCOMPARE(hierarchy(map).last(), parent + u'>' + *id);
    QCOMPARE(f.controller->selectedNodeId(), id);
    // One add is one undo step and one change notification.
    QCOMPARE(f.undoSteps(), 1);
    QCOMPARE(f.changes->count(), 1);
}

void TstControllerNodes::addChildPlacement() {
    {
        // Free placement: the given spot, else the next free spot beside the parent.
        EditingControllerFixture f(sampleMap());
        // Without arrangement, an explicit point is used as given.
        const QString at = *f.controller->addChild("b", QPointF(1234, -56));
        QCOMPARE(f.node(at).positionX(), 1234.0);
        QCOMPARE(f.node(at).positionY(), -56.0);
        // The expected spot is taken before the second add, from a map that already holds the
        // first added child, because the next position depends on the parent's existing children.
        const QPointF expected = LayoutUtils::nextChildPosition(f.map(), "b");
        const QString next = *f.controller->addChild("b");
        QCOMPARE(QPointF(f.node(next).positionX(), f.node(next).positionY()), expected);
    }
    {
        // Automatic arrangement: placed beside the parent, then the whole map is arranged.
        EditingControllerFixture f(sampleMap(), true);
        const QString id = *f.controller->addChild("b", QPointF(1234, -56));
        QList<ZarnNode> nodes = f.map().nodes();
        // The test rebuilds the expected result: the new node is placed at b's x (300) plus 188
        // and at b's y (200), and then the whole map is arranged. Every node must match, so the
        // given point is ignored.
        nodes.last() = nodes.last().copyWith({.positionX = 300 + 188.0, .positionY = 200});
        const ZarnMap expected = LayoutUtils::arrangeHierarchically(f.map().copyWith({.nodes = nodes}));
        for (const ZarnNode& node : expected.nodes()) {
            QCOMPARE(f.node(node.id()).positionX(), node.positionX());
            QCOMPARE(f.node(node.id()).positionY(), node.positionY());
        }
        QVERIFY(f.node(id).positionX() != 1234.0);
    }
}

void TstControllerNodes::addParentToSelected_data() {
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("grandparent");
    // An empty grandparent means the inserted parent itself has no parent.
    QTest::newRow("root: the new node becomes the root") << "r"
                                                         << "";
    QTest::newRow("child: inserted between it and its parent") << "a"
                                                               << "r";
    QTest::newRow("free node") << "f"
                               << "";
}

void TstControllerNodes::addParentToSelected() {
    QFETCH(QString, selected);
    QFETCH(QString, grandparent);
    EditingControllerFixture f(sampleMap());
    f.controller->selectNode(selected);
    const ZarnNode before = f.node(selected);
    const QString p = *f.controller->addParentToSelected();
    const ZarnMap map = f.map();
    QCOMPARE(parentOf(map, selected), p);
    QCOMPARE(parentOf(map, p), grandparent);
    // The new parent sits 310 to the left of the selected node and takes its colour. For example,
    // selecting a at x 300 puts the parent at x -10.
    QCOMPARE(f.node(p).positionX(), before.positionX() - 310);
    QCOMPARE(f.node(p).colorIndex(), before.colorIndex());
    QCOMPARE(f.controller->selectedNodeId(), p);
    // The map's root changes only when the root itself is given a parent.
    QCOMPARE(map.rootNodeId(), selected == "r" ? p : QStringLiteral("r"));
    const QStringList edges = hierarchy(map);
    QVERIFY(edges.contains(p + u'>' + selected));
    QCOMPARE(edges.contains(grandparent + u'>' + p), !grandparent.isEmpty());
    // The direct edge from the old parent to the selected node is replaced by the two edges
    // through the new node.
    QVERIFY(!edges.contains(grandparent + u'>' + selected));
}

void TstControllerNodes::standaloneNodes() {
    EditingControllerFixture f(sampleMap(), true);
    const ZarnMap before = f.map();
    const QString id = *f.controller->addStandaloneNode(-40, 70);
    // Not arranged, even with automatic arrangement on.
    QCOMPARE(f.node(id).positionX(), -40.0);
    QCOMPARE(f.node(id).positionY(), 70.0);
    // A standalone node's colour is the map's node count modulo six: the sample has 8 nodes, so 8
    // % 6 = 2.
    QCOMPARE(f.node(id).colorIndex(), int(before.nodes().size() % 6));
    QVERIFY(!f.node(id).parentId());
    QCOMPARE(f.map().edges().size(), before.edges().size());
    QCOMPARE(f.controller->selectedNodeId(), id);

    // Image data that is only whitespace is refused and adds nothing.
    QVERIFY(!f.controller->addStandaloneImageNode(0, 0, " \n ", "image/png", "x.png"));
    // Data, MIME type and name are all stored trimmed.
    const QString image = *f.controller->addStandaloneImageNode(5, 6, " aGk= ", " image/png ", " x.png ");
    QCOMPARE(f.node(image).imageData(), QByteArray("aGk="));
    QCOMPARE(f.node(image).imageMimeType(), QStringLiteral("image/png"));
    QCOMPARE(f.node(image).imageName(), QStringLiteral("x.png"));
    // With one more node in the map, the colour is 9 % 6 = 3.
    QCOMPARE(f.node(image).colorIndex(), int((before.nodes().size() + 1) % 6));
    // Two undo steps: the refused image node recorded none.
    QCOMPARE(f.undoSteps(), 2);
}

void TstControllerNodes::deleteNode_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("keepChildren");
    QTest::addColumn<QString>("selectedBefore");
    QTest::addColumn<QStringList>("nodesAfter");
    QTest::addColumn<QStringList>("hierarchyAfter");
    QTest::addColumn<QString>("selectedAfter");
    QTest::addColumn<int>("referencesAfter");

    // Deleting the root changes nothing in either mode, so the root rows expect every node and
    // edge, and no undo step.
    const QStringList all = {"r", "a", "b", "c", "d", "f", "g", "h"};
    const QStringList allEdges = {"r>a", "r>b", "a>c", "a>d", "f>g", "f>h"};
    QTest::newRow("root, keeping children") << "r" << true << "a" << all << allEdges << "a" << 1;
    QTest::newRow("root with its branch") << "r" << false << "a" << all << allEdges << "a" << 1;
    // With keepChildren, a's children move to r and their new edges are appended after the
    // existing ones. Deleting the selected node moves the selection to its parent.
    QTest::newRow("keep children: they move to the parent")
        << "a" << true << "a" << QStringList{"r", "b", "c", "d", "f", "g", "h"}
        << QStringList{"r>b", "f>g", "f>h", "r>c", "r>d"} << "r" << 1;
    QTest::newRow("keep children, other node selected")
        << "a" << true << "b" << QStringList{"r", "b", "c", "d", "f", "g", "h"}
        << QStringList{"r>b", "f>g", "f>h", "r>c", "r>d"} << "b" << 1;
    // Children of a deleted free node become free themselves, and the first of them takes the
    // selection.
    QTest::newRow("keep children of a free node: they become free")
        << "f" << true << "f" << QStringList{"r", "a", "b", "c", "d", "g", "h"}
        << QStringList{"r>a", "r>b", "a>c", "a>d"} << "g" << 1;
    // Deleting a's branch removes c, so the reference from c to b goes as well, leaving no
    // reference edge.
    QTest::newRow("branch: references into it go too")
        << "a" << false << "b" << QStringList{"r", "b", "f", "g", "h"} << QStringList{"r>b", "f>g", "f>h"}
        << "r" << 0;
    // Branch deletion selects the deleted node's parent, or the root for a free node, even when
    // another node was selected.
    QTest::newRow("branch of a free node selects the root")
        << "f" << false << "b" << QStringList{"r", "a", "b", "c", "d"}
        << QStringList{"r>a", "r>b", "a>c", "a>d"} << "r" << 1;
    QTest::newRow("leaf: its parent gets the selection")
        << "h" << true << "h" << QStringList{"r", "a", "b", "c", "d", "f", "g"}
        << QStringList{"r>a", "r>b", "a>c", "a>d", "f>g"} << "f" << 1;
}

void TstControllerNodes::deleteNode() {
    QFETCH(QString, target);
    QFETCH(bool, keepChildren);
    QFETCH(QString, selectedBefore);
    QFETCH(QStringList, nodesAfter);
    QFETCH(QStringList, hierarchyAfter);
    QFETCH(QString, selectedAfter);
    QFETCH(int, referencesAfter);
    EditingControllerFixture f(sampleMap());
    f.controller->selectNode(selectedBefore);
    const ZarnMap before = f.map();
    f.controller->deleteNode(target, keepChildren);
    const ZarnMap after = f.map();
    QCOMPARE(nodeIds(after), nodesAfter);
    QCOMPARE(hierarchy(after), hierarchyAfter);
    QCOMPARE(f.controller->selectedNodeId(), std::optional<QString>(selectedAfter));
    // References are counted as all edges minus the hierarchy edges.
    QCOMPARE(after.edges().size() - hierarchyAfter.size(), referencesAfter);
    for (const QString& id : nodesAfter) {
        // Kept children keep their place; every parent link has its edge.
        QCOMPARE(after.nodeById(id)->positionY(), before.nodeById(id)->positionY());
        const QString parent = parentOf(after, id);
        QCOMPARE(hierarchyAfter.contains(parent + u'>' + id), !parent.isEmpty());
    }
    // Deleting the root is refused, so no undo step is recorded.
    QCOMPARE(f.undoSteps(), target == "r" ? 0 : 1);
}

void TstControllerNodes::resizeClamps_data() {
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("storedWidth");
    QTest::addColumn<double>("storedHeight");
    // Width is expected within 132 to 560 and height within 64 to 900. Values outside are stored
    // at the nearer bound, and that includes infinities.
    QTest::newRow("below and above") << 50.0 << 1000.0 << 132.0 << 900.0;
    QTest::newRow("above and below") << 9999.0 << -5.0 << 560.0 << 64.0;
    QTest::newRow("inside") << 200.5 << 300.0 << 200.5 << 300.0;
    QTest::newRow("infinite") << qInf() << -qInf() << 560.0 << 64.0;
}

void TstControllerNodes::resizeClamps() {
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(double, storedWidth);
    QFETCH(double, storedHeight);
    EditingControllerFixture f(sampleMap());
    f.controller->resizeNode("b", width, height);
    QCOMPARE(f.node("b").width(), std::optional<double>(storedWidth));
    QCOMPARE(f.node("b").height(), std::optional<double>(storedHeight));

    // Not a number: nothing to clamp, nothing changes.
    f.controller->resizeNode("b", qQNaN(), 100);
    QCOMPARE(f.node("b").width(), std::optional<double>(storedWidth));
    QCOMPARE(f.undoSteps(), 1);
}

void TstControllerNodes::normalizedTextStyles_data() {
    using R = ZarnTextStyleRange;
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<R>>("ranges");
    QTest::addColumn<QList<R>>("expected");
    const R bold(0, 3, std::nullopt, true);
    // Rows cover empty text (no ranges survive), a range without styling (dropped), a range
    // clamped to 0..5 for five characters, zero-length or reversed ranges or ranges past the end
    // (dropped), and overlapping ranges (kept in their given order).
    QTest::newRow("empty text drops all") << "" << QList<R>{bold} << QList<R>{};
    QTest::newRow("unstyled dropped") << "Hello" << QList<R>{R(0, 5), bold} << QList<R>{bold};
    QTest::newRow("clamped into the text") << "Hello" << QList<R>{R(-4, 99, 20.0)} << QList<R>{R(0, 5, 20.0)};
    QTest::newRow("empty and reversed dropped")
        << "Hello"
        << QList<R>{R(2, 2, std::nullopt, false, true), R(4, 1, std::nullopt, false, false, true),
                    R(7, 9, std::nullopt, true)}
        << QList<R>{};
    QTest::newRow("overlaps kept in order") << "Hello" << QList<R>{R(1, 4, std::nullopt, false, true), bold}
                                            << QList<R>{R(1, 4, std::nullopt, false, true), bold};
    // Offsets count UTF-16 code units: the emoji is two.
    QTest::newRow("surrogate pair") << QString::fromUtf8("a\xF0\x9F\x98\x80")
                                    << QList<R>{R(0, 10, std::nullopt, true)}
                                    << QList<R>{R(0, 3, std::nullopt, true)};
}

void TstControllerNodes::normalizedTextStyles() {
    using R = ZarnTextStyleRange;
    QFETCH(QString, text);
    QFETCH(QList<R>, ranges);
    QFETCH(QList<R>, expected);
    // normalizedTextStyles is static, so no fixture or map is needed.
    QCOMPARE(ZarnMapController::normalizedTextStyles(text, ranges), expected);
}

void TstControllerNodes::richTextTrimsAndNormalises() {
    EditingControllerFixture f(sampleMap(), true);
    // The text is trimmed to "Hello", and the style range 0..7 ends up as 0..5 to fit the five
    // remaining characters.
    f.controller->updateNodeRichText("b", "  Hello  ", {ZarnTextStyleRange(0, 7, std::nullopt, true)});
    QCOMPARE(f.node("b").text(), QStringLiteral("Hello"));
    QCOMPARE(f.node("b").textStyles(),
             QList<ZarnTextStyleRange>{ZarnTextStyleRange(0, 5, std::nullopt, true)});
    // Plain-text updates trim the ends but keep inner newlines, and they clear any existing
    // styles.
    f.controller->updateNodeText("b", "Plain\nlines ");
    QCOMPARE(f.node("b").text(), QStringLiteral("Plain\nlines"));
    QVERIFY(f.node("b").textStyles().isEmpty());
    QCOMPARE(f.undoSteps(), 2);
}

void TstControllerNodes::optionalFieldsTrimOrClear() {
    EditingControllerFixture f(sampleMap(), true);
    const ZarnMap before = f.map();
    f.controller->updateNodeNotes("b", "  say hi ");
    f.controller->updateNodeLink("b", " https://example.org ");
    f.controller->updateNodeImage("b", " aGk= ", " image/png ", " p.png ");
    // Colour 11 is stored as given, with no modulo applied.
    f.controller->setNodeColor("b", 11);
    QCOMPARE(f.node("b").notes(), std::optional<QString>("say hi"));
    QCOMPARE(f.node("b").link(), std::optional<QString>("https://example.org"));
    QCOMPARE(f.node("b").imageData(), std::optional<QByteArray>("aGk="));
    QCOMPARE(f.node("b").imageName(), std::optional<QString>("p.png"));
    QCOMPARE(f.node("b").colorIndex(), 11);
    // These edits never arrange: every other node stays where it was.
    QCOMPARE(f.node("a").positionX(), before.nodeById("a")->positionX());

    // Whitespace-only or empty values clear each field. Blank image data clears the MIME type and
    // name along with the data.
    f.controller->updateNodeNotes("b", " \t\n");
    f.controller->updateNodeLink("b", "");
    f.controller->updateNodeImage("b", "   ", "image/png", "p.png");
    QVERIFY(!f.node("b").notes());
    QVERIFY(!f.node("b").link());
    QVERIFY(!f.node("b").imageData() && !f.node("b").imageMimeType() && !f.node("b").imageName());
    // Seven steps: four edits that set fields and three that clear them.
    QCOMPARE(f.undoSteps(), 7);
}

void TstControllerNodes::linkNodeToParent_data() {
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("newParent");
    QTest::addColumn<bool>("linked");
    // The refused rows cover a cycle through a descendant, self-linking, relinking to the current
    // parent, moving the root, and an unknown id on either side.
    QTest::newRow("onto another branch") << "a"
                                         << "b" << true;
    QTest::newRow("free tree under the main one") << "f"
                                                  << "c" << true;
    QTest::newRow("onto its own descendant") << "a"
                                             << "c" << false;
    QTest::newRow("onto itself") << "a"
                                 << "a" << false;
    QTest::newRow("onto its current parent") << "c"
                                             << "a" << false;
    QTest::newRow("the root") << "r"
                              << "f" << false;
    QTest::newRow("missing parent") << "a"
                                    << "zz" << false;
    QTest::newRow("missing node") << "zz"
                                  << "a" << false;
}

void TstControllerNodes::linkNodeToParent() {
    QFETCH(QString, node);
    QFETCH(QString, newParent);
    QFETCH(bool, linked);
    const ZarnMap base = sampleMap();
    QList<ZarnNode> nodes = base.nodes();
    // Every node gets a nonzero manual offset, so the test can see linking reset the moved node's
    // offset to zero.
    for (ZarnNode& n : nodes)
        n = n.copyWith({.manualOffsetX = 12, .manualOffsetY = -3});
    EditingControllerFixture f(base.copyWith({.nodes = nodes}));
    const QByteArray before = f.content();
    f.controller->linkNodeToParent(node, newParent);
    if (!linked) {
        // A refused link leaves the serialised content byte for byte the same and records nothing.
        QCOMPARE(f.content(), before);
        QCOMPARE(f.undoSteps(), 0);
        QCOMPARE(f.changes->count(), 0);
        return;
    }
    const ZarnMap map = f.map();
    QCOMPARE(parentOf(map, node), newParent);
    QCOMPARE(f.node(node).manualOffsetX(), 0.0);
    QCOMPARE(f.node(node).manualOffsetY(), 0.0);
    // Exactly one hierarchy string ends at the node, so the edge from its old parent is gone.
    QCOMPARE(hierarchy(map).filter(u'>' + node).size(), 1);
    QVERIFY(hierarchy(map).contains(newParent + u'>' + node));
    QCOMPARE(f.controller->selectedNodeId(), std::optional<QString>(node));
    QCOMPARE(f.undoSteps(), 1);
}

void TstControllerNodes::unlinkNodeKeepsBranch() {
    const ZarnMap base = sampleMap();
    QList<ZarnNode> nodes = base.nodes();
    // nodes[1] is a, the first child built; its offset must survive unlinking, unlike with
    // linking.
    nodes[1] = nodes[1].copyWith({.manualOffsetX = 7});
    EditingControllerFixture f(base.copyWith({.nodes = nodes}));
    f.controller->unlinkNode("a");
    QVERIFY(!f.node("a").parentId());
    QCOMPARE(f.node("a").manualOffsetX(), 7.0);
    // c stays under a, so the whole branch becomes free together.
    QCOMPARE(parentOf(f.map(), "c"), QStringLiteral("a"));
    QVERIFY(!hierarchy(f.map()).contains("r>a"));
    QCOMPARE(f.controller->selectedNodeId(), std::optional<QString>("a"));
    QCOMPARE(f.undoSteps(), 1);

    // Each of these is refused: r is the root, f and the now-unlinked a are already free, and zz
    // does not exist.
    for (const char* refused : {"r", "f", "a", "zz"})
        f.controller->unlinkNode(refused);
    QCOMPARE(f.undoSteps(), 1);
}

void TstControllerNodes::unknownIdsAndClosedMapChangeNothing() {
    EditingControllerFixture f(sampleMap(), true);
    const QByteArray before = f.content();
    // Every editing call is given an id the map does not contain.
    f.controller->resizeNode("zz", 200, 200);
    f.controller->updateNodeText("zz", "x");
    f.controller->updateNodeRichText("zz", "x", {});
    f.controller->setNodeColor("zz", 2);
    f.controller->updateNodeNotes("zz", "x");
    f.controller->updateNodeLink("zz", "x");
    f.controller->updateNodeImage("zz", "aGk=", "image/png", "p.png");
    f.controller->clearNodeImage("zz");
    f.controller->deleteNode("zz", true);
    f.controller->moveNode("zz", 5, 5);
    QVERIFY(!f.controller->addChild("zz"));
    QCOMPARE(f.content(), before);
    QCOMPARE(f.undoSteps(), 0);
    QCOMPARE(f.changes->count(), 0);

    // Opening an unknown id leaves no map open; the change count is cleared so that only the later
    // calls are checked.
    f.controller->openMap("nothing");
    f.changes->clear();
    QVERIFY(!f.controller->addStandaloneNode(0, 0));
    QVERIFY(!f.controller->addChildToSelected());
    f.controller->selectNode("a");
    f.controller->setNodeColor("a", 3);
    QVERIFY(!f.controller->undo());
    QCOMPARE(f.changes->count(), 0);
    // The library's copy of the map keeps a's original colour 0, so setNodeColor on a closed map
    // was dropped.
    QCOMPARE(f.controller->library().first().nodeById("a")->colorIndex(), 0);
}

void TstControllerNodes::visibility() {
    ZarnMap map = MapBuilder("m")
                      .root("r")
                      .child("a", "r")
                      .child("c", "a")
                      .child("d", "c")
                      .child("b", "r")
                      .reference("r1", "d", "b")
                      .reference("r2", "a", "b")
                      .build();
    QList<ZarnNode> nodes = map.nodes();
    // Rebuilds a from its fields with isCollapsed set, so its descendants c and d should be
    // hidden.
    nodes[1] = ZarnNode([&] {
        ZarnNodeFields fields = nodes[1].fields();
        fields.isCollapsed = true;
        return fields;
    }());
    map = map.copyWith({.nodes = nodes});
    // Visible nodes keep the map's order and exclude everything under the collapsed a.
    QCOMPARE(nodeIds(map.copyWith({.nodes = ZarnMapController::visibleNodes(map)})),
             (QStringList{"r", "a", "b"}));
    QStringList edges;
    for (const ZarnEdge& edge : ZarnMapController::visibleEdges(map))
        edges << edge.id();
    // Hierarchy edges into c and d are hidden, as is the reference r1 from the hidden d. The
    // reference r2 between two visible nodes stays.
    QCOMPARE(edges, (QStringList{"e-r-a", "e-r-b", "r2"}));
}

QTEST_GUILESS_MAIN(TstControllerNodes)
#include "tst_controller_nodes.moc"
