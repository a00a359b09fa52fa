/*
 * Tests the text helpers behind SVG export: number formatting, XML escaping, ids and colours, word
 * wrapping cut short with an ellipsis, line counts from an area height, and the edge, node and
 * document fragments. Width is measured by tenPerUnit at 10 units per UTF-16 code unit, so every
 * wrap and position below can be worked out by hand. The fragment tests compare exact strings, so
 * any change in attribute order, indentation or decimals makes them fail.
 */
#include "painting/sheet_text.h"
#include "services/exports/svg_export.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

// Ten units per UTF-16 code unit: wrapping decisions become plain arithmetic.
double tenPerUnit(const QString& text) {
    return 10.0 * static_cast<double>(text.size());
}

// At width 70, for example, a 7-unit line measures 70 and fits, while an 8-unit line does not.
SheetText::Fits fitsIn(double width) {
    return SheetText::fitsWithin(tenPerUnit, width);
}

} // namespace

class TstSvgExport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void numbersHaveTwoDecimals_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 12.0 << "12.00";
        QTest::newRow("negative half") << -3.5 << "-3.50";
        // 1.005 has no exact double and is stored just below it, so it rounds down; "-0.00" is
        // written as "0.00", and so is a value that is not finite.
        QTest::newRow("rounded") << 1.005 << "1.00";
        QTest::newRow("negative zero") << -0.001 << "0.00";
        QTest::newRow("not finite") << std::numeric_limits<double>::infinity() << "0.00";
    }
    void numbersHaveTwoDecimals() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(SvgExport::number(value), text);
    }

    void escapesTextAndAttributes() {
        // Text escaping leaves double quotes as they are; only attribute escaping turns them into
        // &quot;.
        QCOMPARE(SvgExport::escape(QStringLiteral("R&D <beta> \"q\"")),
                 QStringLiteral("R&amp;D &lt;beta&gt; \"q\""));
        QCOMPARE(SvgExport::escapeAttribute(QStringLiteral("a\"b&")), QStringLiteral("a&quot;b&amp;"));
        // Characters XML cannot hold at all are dropped; tab, newline and real pairs stay.
        QCOMPARE(
            SvgExport::escape(QStringLiteral("a\u0001b\tc") + QChar(0xD800) + QStringLiteral("d\U0001F600")),
            QStringLiteral("ab\tcd\U0001F600"));
    }

    void clipIdsAndColours() {
        // Dots and spaces become "-", so "a-b-c" and "a b.c" share one clip id; svgId likewise
        // turns "é" into "-".
        QCOMPARE(SvgExport::clipId(QStringLiteral("a.b c")), QStringLiteral("nodeClip-a-b-c"));
        QCOMPARE(SvgExport::clipId(QStringLiteral("a-b-c")), SvgExport::clipId(QStringLiteral("a b.c")));
        QCOMPARE(SvgExport::svgId(QStringLiteral("Ok_9-é")), QStringLiteral("Ok_9--"));
        // Colours are written as upper-case hex with a leading "#".
        QCOMPARE(SvgExport::hex(QColor(0xea, 0xf7, 0x0f)), QStringLiteral("#EAF70F"));
    }

    void wrapsWords_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("areaHeight");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty") << "" << 100.0 << 50.0 << QStringList{""};
        QTest::newRow("fits on one line") << "ab cd" << 100.0 << 50.0 << QStringList{"ab cd"};
        QTest::newRow("white space runs collapse") << "ab \t\n cd" << 50.0 << 50.0 << QStringList{"ab cd"};
        // "abc def" is 7 units, 70 wide, and fits; adding " ghi" would make it 110.
        QTest::newRow("two lines") << "abc def ghi" << 70.0 << 50.0 << QStringList{"abc def", "ghi"};
        // Width 40 fits 4 units, so a longer word is cut into 4-unit pieces, and its last piece
        // can take the next word, as in "ef g".
        QTest::newRow("long word in pieces")
            << "abcdefghij" << 40.0 << 80.0 << QStringList{"abcd", "efgh", "ij"};
        QTest::newRow("short word then long word")
            << "ab cdefghij" << 40.0 << 80.0 << QStringList{"ab", "cdef", "ghij"};
        QTest::newRow("last piece joined by the next word")
            << "abcdef g" << 40.0 << 80.0 << QStringList{"abcd", "ef g"};
        // m = 2 in a node 76 high: the second line is shortened until "..." fits.
        QTest::newRow("ten lines cut to two") << "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj" << 100.0
                                              << 50.0 << QStringList{"aaaa bbbb", "cccc dd..."};
        // A height of 20 leaves one line, and "abcd..." at 70 shrinks to "a..." at 40; at width 20
        // even "..." is 30, yet it is kept alone.
        QTest::newRow("cut inside a long word") << "abcdefghijkl" << 40.0 << 20.0 << QStringList{"a..."};
        QTest::newRow("ellipsis alone when nothing fits") << "abcdef" << 20.0 << 18.0 << QStringList{"..."};
    }
    void wrapsWords() {
        QFETCH(QString, text);
        QFETCH(double, width);
        QFETCH(double, areaHeight);
        QFETCH(QStringList, lines);
        QCOMPARE(SheetText::wrap(text, areaHeight, fitsIn(width)), lines);
    }

    // At width 20, "a" plus the emoji is 30, so the emoji, two code units and 20 wide, stands as
    // its own piece.
    void splitsLongWordsByCodePoint() {
        const QString face = QStringLiteral("\U0001F600");
        // A surrogate pair counts as one code point and is never cut in two.
        QCOMPARE(SheetText::splitLongWord(QStringLiteral("a") + face + QStringLiteral("b"), fitsIn(20)),
                 (QStringList{QStringLiteral("a"), face, QStringLiteral("b")}));
        // A code point wider than the line is a piece of its own.
        QCOMPARE(SheetText::splitLongWord(QStringLiteral("abc"), fitsIn(5)), (QStringList{"a", "b", "c"}));
        const SheetText::Fits pairFits = [](const QString& s) { return s.size() <= 3; };
        // With a limit of 3 units, "x", the emoji and "..." make 6, and shortening drops whole
        // code points, so only "..." is left.
        QCOMPARE(SheetText::withEllipsis({QStringLiteral("x") + face}, pairFits), QStringList{"..."});
    }

    void maxLinesFollowTheAreaHeight_data() {
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("lines");
        // The expected counts fit a line pitch of 18.88, the gap between baselines in
        // nodeTextLines: 50 / 18.88 ≈ 2.6 gives 2, 56.64 is exactly 3 × 18.88, and a 1-unit area
        // still gets one line.
        QTest::newRow("text node 76 high") << 50.0 << 2;
        QTest::newRow("image node 220 high") << 66.6 << 3;
        QTest::newRow("exactly three lines") << 56.64 << 3;
        QTest::newRow("tiny area") << 1.0 << 1;
    }
    void maxLinesFollowTheAreaHeight() {
        QFETCH(double, height);
        QFETCH(int, lines);
        QCOMPARE(SheetText::maxLines(height), lines);
    }

    void writesCurvesPolylinesAndOneMarker() {
        // Fields are start, two control points, end, isPolyline, a flag that adds marker-end,
        // label and label position; curves write a cubic "C" and polylines an "L" to each point.
        const SvgExport::Edge curve{{1, 2}, {3, 4}, {5, 6}, {7, 8}, false, false, {}, {}};
        SvgExport::Edge polyline = curve;
        polyline.isPolyline = true;
        QCOMPARE(SvgExport::edgesFragment({curve}),
                 QStringLiteral("<path d=\"M 1.00 2.00 C 3.00 4.00 5.00 6.00 7.00 8.00\" fill=\"none\" "
                                "stroke=\"#90A4AE\" stroke-width=\"3\" stroke-linecap=\"round\"/>"));
        QVERIFY(SvgExport::edgesFragment({polyline})
                    .contains("d=\"M 1.00 2.00 L 3.00 4.00 L 5.00 6.00 L 7.00 8.00\""));

        SvgExport::Edge arrow{{0, 0},  {10, 0}, {20, 0}, {30, 0}, false, true, QStringLiteral(" A&B "),
                              {15, 20}};
        SvgExport::Edge blankLabel = arrow;
        blankLabel.label = QStringLiteral("   ");
        const QString fragment = SvgExport::edgesFragment({curve, arrow, blankLabel});
        QCOMPARE(fragment.count(QStringLiteral("<marker")), 1);
        // The marker is defined once, just before the first arrowed edge, which here follows the
        // plain curve, hence an index above 0; the last check shows that with no arrowed edge
        // there are no defs.
        QVERIFY(fragment.indexOf(
                    QStringLiteral("<defs><marker id=\"arrow\" viewBox=\"0 0 10 10\" refX=\"8\" refY=\"5\" "
                                   "markerWidth=\"7\" markerHeight=\"7\" orient=\"auto-start-reverse\">"
                                   "<path d=\"M 0 0 L 10 5 L 0 10\" fill=\"none\" stroke=\"#90A4AE\" "
                                   "stroke-width=\"1.8\"/></marker></defs><path d=\"M 0.00")) > 0);
        QCOMPARE(fragment.count(QStringLiteral("marker-end=\"url(#arrow)\"")), 2);
        // One label only: the blank one is left out.
        QCOMPARE(fragment.count(QStringLiteral("<text")), 1);
        // The label is trimmed, escaped and placed 8 right of and 8 above its point: (15, 20)
        // gives x 23 and y 12.
        QVERIFY(fragment.contains(
            QStringLiteral("<text x=\"23.00\" y=\"12.00\" fill=\"#455A64\" font-family=\"Arial, "
                           "Helvetica, sans-serif\" font-size=\"12\">A&amp;B</text>")));
        QVERIFY(!SvgExport::edgesFragment({curve, polyline}).contains(QStringLiteral("<defs")));
    }

    void writesATextNode() {
        const ZarnNode node({.id = QStringLiteral("n 1"), .text = QStringLiteral("  Hi  "), .colorIndex = 9});
        // For a 188 by 76 rect at (120, 120), the text is centred at x = 120 + 94 = 214, "  Hi  "
        // loses its padding, "n 1" gives clip id nodeClip-n-1, and colour index 9 fills #EAF7F7.
        const QString svg = SvgExport::nodeFragment(node, QRectF(120, 120, 188, 76), tenPerUnit);
        const QString expected = QStringLiteral(
            "<g>\n"
            "  <defs><clipPath id=\"nodeClip-n-1\"><rect x=\"120.00\" y=\"120.00\" width=\"188.00\" "
            "height=\"76.00\" "
            "rx=\"18\"/></clipPath></defs>\n"
            "  <rect x=\"120.00\" y=\"120.00\" width=\"188.00\" height=\"76.00\" rx=\"18\" fill=\"#EAF7F7\" "
            "stroke=\"#B0BEC5\" stroke-width=\"1.2\"/>\n"
            "  <g clip-path=\"url(#nodeClip-n-1)\">\n"
            "    \n"
            "    <text x=\"214.00\" y=\"164.56\" text-anchor=\"middle\" fill=\"#1F2933\" "
            "font-family=\"Arial, "
            "Helvetica, sans-serif\" font-size=\"16\" font-weight=\"700\">Hi</text>\n"
            "  </g>\n"
            "</g>\n");
        QCOMPARE(svg, expected);
    }

    void nodeTextLines() {
        // Text area 50 high, 156 wide: at most 2 lines, centred vertically.
        const ZarnNode empty({.id = QStringLiteral("e"), .text = QStringLiteral(" \n ")});
        // Whitespace-only text still writes one empty <text> element.
        const QString emptySvg = SvgExport::nodeFragment(empty, QRectF(0, 0, 188, 76), tenPerUnit);
        QCOMPARE(emptySvg.count(QStringLiteral("<text")), 1);
        QVERIFY(emptySvg.contains(QStringLiteral("font-weight=\"700\"></text>")));

        const ZarnNode longText(
            {.id = QStringLiteral("l"), .text = QStringLiteral("aaaa bbbb cccc dddd eeee ffff gggg")});
        // The 156-wide area fits 15 units: "aaaa bbbb cccc" is 140, and the second line, which
        // needs "...", shrinks from "dddd eeee ffff..." at 170 to "dddd eeee ff..." at 150.
        const QString svg = SvgExport::nodeFragment(longText, QRectF(0, 0, 188, 76), tenPerUnit);
        QCOMPARE(svg.count(QStringLiteral("<text")), 2);
        QVERIFY(svg.contains(QStringLiteral("y=\"35.12\" text-anchor=\"middle\"")));
        QVERIFY(svg.contains(QStringLiteral("y=\"54.00\" text-anchor=\"middle\"")));
        QVERIFY(svg.contains(QStringLiteral(">aaaa bbbb cccc</text>")));
        QVERIFY(svg.contains(QStringLiteral(">dddd eeee ff...</text>")));
    }

    void imageNodeKeepsItsImageAreaEvenWhenUndecodable() {
        const ZarnNode node({.id = QStringLiteral("i"),
                             .text = QStringLiteral("Cap"),
                             .imageData = QByteArray("not an image\""),
                             .imageMimeType = std::nullopt});
        // The image sits 16 in from each side (x 26, width 300 − 32 = 268) and 14 below the top (y
        // 34); with no mime type, the data URL says image/png and carries the raw bytes, the quote
        // escaped.
        const QString svg = SvgExport::nodeFragment(node, QRectF(10, 20, 300, 220), tenPerUnit);
        const QString href = QStringLiteral("data:image/png;base64,not an image&quot;");
        QVERIFY(svg.contains(QStringLiteral("<image href=\"") + href + QStringLiteral("\" xlink:href=\"") +
                             href +
                             QStringLiteral("\" x=\"26.00\" y=\"34.00\" width=\"268.00\" height=\"114.40\" "
                                            "preserveAspectRatio=\"xMidYMid slice\"/>")));
        // Text area 66.6 high from y + 114.4 + 26: one line centred in it.
        QVERIFY(svg.contains(QStringLiteral("y=\"200.26\"")));
    }

    void writesTheDocumentLineByLine() {
        // The height of 316 grows by 44, to 360, for the title band, and the content group is
        // shifted down by the same 44; the width stays 428.
        const QString svg = SvgExport::document(QStringLiteral("R&D <beta>"), 428, 316,
                                                QStringLiteral("EDGES"), QStringLiteral("NODE\n"));
        const QStringList lines = svg.split(QLatin1Char('\n'));
        QCOMPARE(lines.value(0),
                 QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" "
                                "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"428.00\" "
                                "height=\"360.00\" viewBox=\"0 0 428.00 360.00\">"));
        QCOMPARE(lines.value(1), QStringLiteral("  <rect width=\"100%\" height=\"100%\" fill=\"#FFFFFF\"/>"));
        QCOMPARE(lines.value(2),
                 QStringLiteral("  <text x=\"24\" y=\"30\" fill=\"#263238\" font-family=\"Arial, "
                                "Helvetica, sans-serif\" font-size=\"20\" font-weight=\"700\">"
                                "R&amp;D &lt;beta&gt;</text>"));
        QCOMPARE(lines.value(3), QStringLiteral("  <g transform=\"translate(0 44.00)\">"));
        // The edge and node fragments are each indented by four spaces inside the group.
        QCOMPARE(lines.value(4), QStringLiteral("    EDGES"));
        QCOMPARE(lines.value(5), QStringLiteral("    NODE"));
        QCOMPARE(lines.mid(6), (QStringList{"", "  </g>", "</svg>", ""}));
    }
};

// These helpers need no GUI, so the test runs with a core application only.
QTEST_GUILESS_MAIN(TstSvgExport)
#include "tst_svg_export.moc"
