/*
 * Tests the map-fragment conversions: cutting a branch out of a map, and encoding and decoding
 * fragments as the app's own JSON, indented plain text, OPML and clipboard data. Most checks pass
 * a fragment through an encoder and a decoder, then compare the result through outline(), which
 * flattens the nodes into depth-prefixed texts. richMap() supplies one branch, rooted at "a",
 * whose first node sets every field, so round trips can be checked field by field. Oversized and
 * damaged input is expected to throw MapFragmentError, whose kind separates tooLarge from invalid.
 */
#include "services/formats/map_fragment.h"
#include "services/formats/map_fragment_mime.h"
#include "support/map_builder.h"

#include <QMimeData>
#include <QTest>

namespace {

// Texts of the fragment's nodes, each prefixed by its depth ("0:A", "1:B").
QStringList outline(const MapFragment& fragment) {
    // Depth by node id; this relies on parents coming before their children in fragment.nodes. A
    // parent id that was never seen reads as 0 from value(), so such a node is reported at depth
    // 1.
    QHash<QString, int> depth;
    QStringList rows;
    for (const ZarnNode& node : fragment.nodes) {
        const int d = node.parentId() ? depth.value(*node.parentId()) + 1 : 0;
        depth.insert(node.id(), d);
        rows.append(QString::number(d) + QLatin1Char(':') + node.text());
    }
    return rows;
}

// A branch with everything a node can carry, an arrow inside it and one leaving it.
ZarnMap richMap() {
    // Branch "a" holds a, b (child of a), c (child of b) and d (child of a, empty text). Arrow
    // "in" (c to d) stays inside the branch; "out" (c to the root r) leaves it.
    return MapBuilder()
        .root("r", "Root")
        .node({.id = "a",
               .text = "Alpha",
               .positionX = 300,
               .positionY = 40,
               .colorIndex = 4,
               .isCollapsed = true,
               .width = 250.0,
               .notes = QStringLiteral("Say hello"),
               .link = QStringLiteral("https://example.org"),
               .imageData = QByteArray("iVBORw0KGgo="),
               .imageMimeType = QStringLiteral("image/png"),
               .imageName = QStringLiteral("pic.png"),
               .parentId = QStringLiteral("r"),
               .manualOffsetX = 12,
               .textStyles = {ZarnTextStyleRange(0, 5, std::nullopt, true, false, false)}})
        .edge(ZarnEdge("e-r-a", "r", "a"))
        .child("b", "a", "Beta\nsecond line", 600, 0)
        .child("c", "b", "Gamma", 900, 0)
        .child("d", "a", "", 600, 120)
        .reference("in", "c", "d", "inside")
        .reference("out", "c", "r", "leaves")
        .build();
}

} // namespace

class TestMapFragment : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The branch comes back depth first, with d's empty text kept as the row "1:". Its top node
    // loses its parent id, and only "in" survives because "out" points at r. An unknown id gives
    // an empty fragment rather than an error.
    void branchKeepsItsNodesAndInnerArrows() {
        const MapFragment fragment = map_fragment::branchOf(richMap(), QStringLiteral("a"));
        QCOMPARE(outline(fragment), QStringList({"0:Alpha", "1:Beta\nsecond line", "2:Gamma", "1:"}));
        QVERIFY(!fragment.nodes.first().parentId());
        QCOMPARE(fragment.references.size(), 1);
        QCOMPARE(fragment.references.first().id(), QStringLiteral("in"));
        QVERIFY(map_fragment::branchOf(richMap(), QStringLiteral("missing")).isEmpty());
    }

    // fields() compares every stored attribute, so the image bytes, text styles, offsets, width
    // and collapsed flag must all survive the JSON round trip in the same node order.
    void ownFormKeepsEveryField() {
        const MapFragment fragment = map_fragment::branchOf(richMap(), QStringLiteral("a"));
        const MapFragment back = map_fragment::decodeJson(map_fragment::encodeJson(fragment));
        QCOMPARE(back.nodes.size(), fragment.nodes.size());
        for (qsizetype i = 0; i < fragment.nodes.size(); ++i)
            QVERIFY(back.nodes[i].fields() == fragment.nodes[i].fields());
        QCOMPARE(back.references, fragment.references);
    }

    // Each row must produce the same five-row tree. Indentation may be tabs or units of two or
    // four spaces, line ends may be CRLF or a lone CR, blank or whitespace-only lines are skipped,
    // and leading bullets (•, ◦, -, *, –) are stripped.
    void plainTextIndentationBecomesTheTree_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("rows");
        const QStringList tree{"0:Plan", "1:Intro", "2:Hook", "1:Body", "0:Close"};
        QTest::newRow("tabs") << QStringLiteral("Plan\n\tIntro\n\t\tHook\n\tBody\nClose\n") << tree;
        QTest::newRow("two spaces") << QStringLiteral("Plan\n  Intro\n    Hook\n  Body\nClose") << tree;
        QTest::newRow("four spaces") << QStringLiteral("Plan\n    Intro\n        Hook\n    Body\nClose")
                                     << tree;
        QTest::newRow("crlf and blank lines")
            << QStringLiteral("Plan\r\n\tIntro\r\n\r\n\t\tHook\r\n   \r\n\tBody\r\nClose\r\n") << tree;
        QTest::newRow("old mac line ends")
            << QStringLiteral("Plan\r\tIntro\r\t\tHook\r\tBody\rClose") << tree;
        QTest::newRow("bullets") << QStringLiteral("• Plan\n\t◦ Intro\n\t\t- Hook\n\t* Body\n– Close")
                                 << tree;
        QTest::newRow("non-breaking indent")
            << QStringLiteral("Plan\n\u00A0\u00A0Intro\n\u00A0\u00A0\u00A0\u00A0Hook\n"
                              "\u00A0\u00A0Body\nClose")
            << tree;
        // Body, at two spaces, falls between Plan (0) and Intro (4) and is expected at depth 1, as
        // a sibling of Intro.
        QTest::newRow("outdent between levels")
            << QStringLiteral("Plan\n    Intro\n      Hook\n  Body\nClose")
            << QStringList({"0:Plan", "1:Intro", "2:Hook", "1:Body", "0:Close"});
        // An indent three tabs deeper than the previous line still makes only a child, never depth
        // 3.
        QTest::newRow("deeper jump is one level")
            << QStringLiteral("Plan\n\t\t\tIntro") << QStringList({"0:Plan", "1:Intro"});
        // A dash with nothing after it is kept as the text and not taken as a bullet.
        QTest::newRow("lone dash kept") << QStringLiteral("-") << QStringList({"0:-"});
    }
    void plainTextIndentationBecomesTheTree() {
        QFETCH(QString, text);
        QFETCH(QStringList, rows);
        QCOMPARE(outline(map_fragment::decodePlainText(text)), rows);
    }

    // Plain text joins a label's line break with a space and writes the empty label as "Idea", so
    // the line break does not come back. OPML keeps the line break and the notes, and the title
    // passed to encodeOpml contains & and < to check that they are escaped.
    void plainTextAndOpmlOfABranchComeBackAsTheSameOutline() {
        const MapFragment fragment = map_fragment::branchOf(richMap(), QStringLiteral("a"));
        const QString text = map_fragment::encodePlainText(fragment);
        QCOMPARE(text, QStringLiteral("Alpha\n\tBeta second line\n\t\tGamma\n\tIdea\n"));
        QCOMPARE(outline(map_fragment::decodePlainText(text)),
                 QStringList({"0:Alpha", "1:Beta second line", "2:Gamma", "1:Idea"}));

        const MapFragment opml =
            map_fragment::decodeOpml(map_fragment::encodeOpml(fragment, "Talk & <notes>"));
        QCOMPARE(outline(opml), QStringList({"0:Alpha", "1:Beta\nsecond line", "2:Gamma", "1:Idea"}));
        QCOMPARE(opml.nodes.first().notes(), std::optional<QString>(QStringLiteral("Say hello")));
    }

    // 50,000 lines go well past the node limit. The decoder must throw tooLarge rather than build
    // the nodes.
    void oversizedContentIsRefusedBeforeItIsBuilt() {
        QString lines;
        for (int i = 0; i < 50000; ++i)
            lines += QStringLiteral("Line %1\n").arg(i);
        try {
            map_fragment::decodePlainText(lines);
            QFAIL("50,000 lines were accepted");
        } catch (const MapFragmentError& error) {
            QCOMPARE(error.kind(), MapFragmentError::Kind::tooLarge);
        }
        // kMaxNodes + 1 entries, one past the limit, in both OPML and JSON.
        QByteArray opml("<opml><body>");
        for (int i = 0; i < map_fragment::kMaxNodes + 1; ++i)
            opml += "<outline text=\"x\"/>";
        opml += "</body></opml>";
        QByteArray json("{\"nodes\":[");
        for (int i = 0; i < map_fragment::kMaxNodes + 1; ++i)
            json += i ? ",{\"id\":\"n\"}" : "{\"id\":\"n\"}";
        json += "]}";
        // Both decoders run through the same expectation, wrapped as std::function so that one
        // loop can hold them.
        for (const auto& decode : {std::function<void()>([&] { map_fragment::decodeOpml(opml); }),
                                   std::function<void()>([&] { map_fragment::decodeJson(json); })}) {
            try {
                decode();
                QFAIL("an oversized fragment was accepted");
            } catch (const MapFragmentError& error) {
                QCOMPARE(error.kind(), MapFragmentError::Kind::tooLarge);
            }
        }
        // Exactly the limit still pastes, and every label is cut to what the editor accepts.
        QString atLimit = QString(map_fragment::kMaxTextLength + 50, QLatin1Char('x')) + QLatin1Char('\n');
        // The loop starts at 1 because the over-long first line is already node one, giving
        // exactly kMaxNodes lines.
        for (int i = 1; i < map_fragment::kMaxNodes; ++i)
            atLimit += QStringLiteral("n\n");
        const MapFragment fragment = map_fragment::decodePlainText(atLimit);
        QCOMPARE(fragment.nodes.size(), map_fragment::kMaxNodes);
        QCOMPARE(fragment.nodes.first().text().size(), map_fragment::kMaxTextLength);
    }

    // These count as invalid: text that is not JSON, a top-level array, "nodes" that is not an
    // array, a node without an id, and a colour index written as 2.0.
    void damagedFragmentsAreRefusedOrRepaired() {
        for (const QByteArray& bad : {QByteArray("not json"), QByteArray("[1]"), QByteArray("{\"nodes\":3}"),
                                      QByteArray("{\"nodes\":[{\"text\":\"no id\"}]}"),
                                      QByteArray("{\"nodes\":[{\"id\":\"a\",\"colorIndex\":2.0}]}")}) {
            try {
                map_fragment::decodeJson(bad);
                QFAIL(bad.constData());
            } catch (const MapFragmentError& error) {
                QCOMPARE(error.kind(), MapFragmentError::Kind::invalid);
            }
        }
        // Repeated ids, a parent cycle, a missing parent, arrows to nowhere, to itself and twice.
        const MapFragment repaired = map_fragment::decodeJson(R"({"nodes":[
            {"id":"a","text":"A"}, {"id":"a","text":"A again"},
            {"id":"x","text":"X","parentId":"y"}, {"id":"y","text":"Y","parentId":"x"},
            {"id":"m","text":"M","parentId":"gone"}],
            "edges":[{"id":"1","fromNodeId":"a","toNodeId":"x","isReference":true},
                     {"id":"2","fromNodeId":"a","toNodeId":"x","isReference":true},
                     {"id":"3","fromNodeId":"a","toNodeId":"a","isReference":true},
                     {"id":"4","fromNodeId":"a","toNodeId":"gone","isReference":true},
                     {"id":"5","fromNodeId":"a","toNodeId":"m","isReference":false}]})");
        QCOMPARE(outline(repaired), QStringList({"0:A", "0:M", "0:X", "1:Y"}));
        QCOMPARE(repaired.references.size(), 1);
        QCOMPARE(repaired.references.first().id(), QStringLiteral("1"));
    }

    // toMimeData offers the own JSON form, OPML and plain text side by side. fromMimeData is
    // expected to prefer the own form, which is the only one that carries the image.
    void clipboardDataPicksTheRichestForm() {
        const MapFragment fragment = map_fragment::branchOf(richMap(), QStringLiteral("a"));
        const std::unique_ptr<QMimeData> data = map_fragment::toMimeData(fragment, QStringLiteral("Talk"));
        QVERIFY(data->hasFormat(QString::fromLatin1(map_fragment::kMimeType)));
        QVERIFY(data->hasFormat(QString::fromLatin1(map_fragment::kOpmlMimeType)));
        QVERIFY(data->text().startsWith(QStringLiteral("Alpha\n\tBeta")));
        // Our own form wins: the picture survives.
        QCOMPARE(map_fragment::fromMimeData(*data).nodes.first().imageData(),
                 fragment.nodes.first().imageData());

        // A damaged own form falls back to the text beside it.
        QMimeData damaged;
        // "{" cannot be parsed as JSON, so the plain text set beside it is read instead, with a
        // two-space indent.
        damaged.setData(QString::fromLatin1(map_fragment::kMimeType), "{");
        damaged.setText(QStringLiteral("One\n  Two"));
        QCOMPARE(outline(map_fragment::fromMimeData(damaged)), QStringList({"0:One", "1:Two"}));

        QMimeData opmlText;
        // Text that is an OPML document is read as OPML, not as indented lines.
        opmlText.setText(QStringLiteral("<?xml version=\"1.0\"?>\n<opml><body><outline text=\"Top\">"
                                        "<outline text=\"Sub\"/></outline></body></opml>"));
        QCOMPARE(outline(map_fragment::fromMimeData(opmlText)), QStringList({"0:Top", "1:Sub"}));

        // Both a null text and whitespace-only text leave nothing to paste and must throw.
        for (const QString& blank : {QString(), QStringLiteral(" \n\t\n")}) {
            QMimeData empty;
            empty.setText(blank);
            QVERIFY_THROWS_EXCEPTION(MapFragmentError, map_fragment::fromMimeData(empty));
        }
    }
};

// Runs the tests under a QCoreApplication, since nothing here needs a display.
QTEST_GUILESS_MAIN(TestMapFragment)
#include "tst_map_fragment.moc"
