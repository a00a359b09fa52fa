/*
 * Tests NodeLayout's node size computation and the TextMeasurer it relies on. Text nodes get a
 * minimum box that grows with wrapped lines. Image nodes get an image area plus a caption of at
 * most three lines. Explicit width and height, scale, live text, an enlarged stage font and
 * damaged sizes all feed in. Later cases check that the remembered sizes follow every edit. They
 * also check that batch and concurrent measuring agree with single calls, with caches cleared
 * between runs.
 */
#include "utils/node_layout.h"
#include "utils/text_measurer.h"

#include <QFontDatabase>
#include <QTest>
#include <QtConcurrent>

namespace {

// Line height of the layout style. Heights below are whole lines times kLine plus 26 of vertical
// padding.
constexpr double kLine = 18.88; // 16 × 1.18

// Used only as image bytes that are not blank.
const QByteArray kImage("iVBORw0KGgo=");

QString longText(int words) {
    QStringList list;
    for (int i = 0; i < words; ++i)
        list << QStringLiteral("word%1").arg(i);
    return list.join(u' ');
}

// Fills in the id "n" when none is given, so rows can pass only the fields they test.
ZarnNode node(ZarnNodeFields fields) {
    if (fields.id.isEmpty())
        fields.id = QStringLiteral("n");
    return ZarnNode(std::move(fields));
}

} // namespace

class TstNodeLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // ensureFontsLoaded must run first so the layout family shows up in the font database.
    void bundledFontIsRegistered() {
        NodeLayout::ensureFontsLoaded();
        QVERIFY(QFontDatabase::families().contains(NodeLayout::layoutTextStyle().family));
        // Arial-compatible bold advances: H .722, e .556, l .278, l .278, o .611 em at 16 px.
        const double width =
            TextMeasurer::naturalWidth("Hello", NodeLayout::layoutTextStyle(), 1, Qt::LeftToRight);
        // 16 × (0.722 + 0.556 + 0.278 + 0.278 + 0.611) = 39.12, with 0.05 allowed for rounding.
        QVERIFY2(std::abs(width - 39.12) < 0.05, qPrintable(QString::number(width)));
    }

    void sizes_data() {
        QTest::addColumn<ZarnNode>("node");
        QTest::addColumn<QSizeF>("expected");

        // 188 × 76 is the minimum text box, which empty, blank and short text all get.
        QTest::newRow("empty text") << node({}) << QSizeF(188, 76);
        QTest::newRow("white space only") << node({.text = " \n\t "}) << QSizeF(188, 76);
        QTest::newRow("short text") << node({.text = "Hi"}) << QSizeF(188, 76);
        // Given width and height are used as they are, even when the text would need more room.
        QTest::newRow("explicit size unclamped")
            << node({.text = longText(40), .width = 140, .height = 50}) << QSizeF(140, 50);
        // \r\n counts as one break, like \n.
        QTest::newRow("three hard lines") << node({.text = "a\nb\r\nc"}) << QSizeF(188, 3 * kLine + 26);
        // Each empty line between breaks counts, so a\n\n\nb is four lines.
        QTest::newRow("blank line counts") << node({.text = "a\n\n\nb"}) << QSizeF(188, 4 * kLine + 26);
        // Available width 1: one glyph per line, never a negative width.
        QTest::newRow("tiny explicit width")
            << node({.text = "abc", .width = 20}) << QSizeF(20, 3 * kLine + 26);
        // A bare image node is 300 × 220.
        QTest::newRow("image without text") << node({.imageData = kImage}) << QSizeF(300, 220);
        // The image area is 174 high and the caption adds lines × kLine + 10 + 26.
        QTest::newRow("image with one-line caption")
            << node({.text = "Hi", .imageData = kImage}) << QSizeF(300, 174 + kLine + 10 + 26);
        QTest::newRow("caption capped at three lines")
            << node({.text = longText(200), .imageData = kImage}) << QSizeF(300, 174 + 3 * kLine + 10 + 26);
        // At width 1000 the image area becomes 580 high.
        QTest::newRow("wide image") << node({.text = "Hi", .width = 1000, .imageData = kImage})
                                    << QSizeF(1000, 580 + kLine + 10 + 26);
        // The height stops at 900.
        QTest::newRow("wider image capped at 900")
            << node({.text = "Hi", .width = 1500, .imageData = kImage}) << QSizeF(1500, 900);
        QTest::newRow("narrow image keeps 120 image area")
            << node({.width = 100, .imageData = kImage}) << QSizeF(100, 220);
        // Image data made of white space alone does not make an image node.
        QTest::newRow("white-space image is a text node")
            << node({.text = "Hi", .imageData = QByteArray(" \n ")}) << QSizeF(188, 76);
        // An explicit height of 40 is kept even though it is below the 76 minimum.
        QTest::newRow("explicit height only") << node({.text = "Hi", .height = 40}) << QSizeF(188, 40);
    }

    void sizes() {
        QFETCH(ZarnNode, node);
        QFETCH(QSizeF, expected);
        const QSizeF size = NodeLayout::sizeFor(node);
        QCOMPARE(size.width(), expected.width());
        QCOMPARE(size.height(), expected.height());
    }

    void longTextIsCappedInWidthAndGrowsInHeight() {
        double previous = 0;
        for (int words : {30, 60, 120}) {
            // Without an explicit width, long text stops widening at 560. Height must be whole
            // lines over 26 of padding, at least two, and must grow with more words.
            const QSizeF size = NodeLayout::sizeFor(node({.text = longText(words)}));
            QCOMPARE(size.width(), 560.0);
            const double lines = (size.height() - 26) / kLine;
            QVERIFY2(lines >= 2 && qFuzzyCompare(lines, std::round(lines)),
                     qPrintable(QString::number(lines)));
            QVERIFY(size.height() > previous);
            previous = size.height();
        }
    }

    void widthFollowsTextAndScale() {
        const ZarnNode n = node({.text = "A label of medium length"});
        const QSizeF base = NodeLayout::sizeFor(n);
        QVERIFY2(base.width() > 188 && base.width() < 280, qPrintable(QString::number(base.width())));
        // At scale 2, the text part of the width (total minus 32 of padding) doubles.
        const QSizeF doubled =
            NodeLayout::sizeFor(n, n.text(), Qt::LeftToRight, 2.0, NodeLayout::layoutTextStyle());
        QCOMPARE(doubled.width() - 32, 2 * (base.width() - 32));
        QCOMPARE(doubled.height(), 76.0); // one line of 37.76 plus padding, raised to the minimum
        // Surrounding white space is not measured.
        QCOMPARE(NodeLayout::sizeFor(n, "  " + n.text() + "\n", Qt::LeftToRight, 1.0,
                                     NodeLayout::layoutTextStyle()),
                 base);
    }

    void explicitWidthWrapsItsText() {
        // Wider than 108 on one line, so an explicit width of 140 wraps it.
        const QString text = "A label of medium length";
        // 140 - 32 leaves 108 for text, which is the width passed to lineCount below.
        const QSizeF size = NodeLayout::sizeFor(node({.text = text, .width = 140}));
        QCOMPARE(size.width(), 140.0);
        QVERIFY(size.height() >= 2 * kLine + 26);
        QCOMPARE(size.height(), TextMeasurer::lineCount(text, {}, 1, Qt::LeftToRight, 108) * kLine + 26);
    }

    void liveTextDrivesTextNodesButNotImageNodes() {
        const NodeTextStyle style = NodeLayout::layoutTextStyle();
        const ZarnNode text = node({.text = "Hi"});
        // The text passed in overrides the node's own text for a text node, so forty words hit the
        // 560 cap.
        QCOMPARE(NodeLayout::sizeFor(text, longText(40), Qt::LeftToRight, 1, style).width(), 560.0);
        const ZarnNode image = node({.text = "Hi", .imageData = kImage});
        // Image nodes ignore the text passed in and size as if from their own fields.
        QCOMPARE(NodeLayout::sizeFor(image, longText(200), Qt::LeftToRight, 1, style),
                 NodeLayout::sizeFor(image));
    }

    void enlargedSize_data() {
        QTest::addColumn<ZarnNode>("node");
        QTest::newRow("automatic") << node({.text = "A label of medium length"});
        QTest::newRow("hand-sized small")
            << node({.text = "A label of medium length", .width = 150, .height = 60});
        QTest::newRow("hand-sized large") << node({.text = "Hi", .width = 700, .height = 400});
        QTest::newRow("image") << node({.text = longText(10), .imageData = kImage});
    }

    void enlargedSize() {
        QFETCH(ZarnNode, node);
        NodeTextStyle stage = NodeLayout::layoutTextStyle();
        // The stage font is 1.6 times the 16 px layout size.
        stage.fontSize = 16 * 1.6;
        const QSizeF base = NodeLayout::sizeFor(node, node.text(), Qt::LeftToRight, 1, stage);
        ZarnNodeFields automaticFields = node.fields();
        // Dropping width and height gives the size the node would have if it were sized
        // automatically.
        automaticFields.width.reset();
        automaticFields.height.reset();
        const QSizeF automatic =
            NodeLayout::sizeFor(ZarnNode(automaticFields), node.text(), Qt::LeftToRight, 1, stage);
        const QSizeF enlarged = NodeLayout::enlargedSizeFor(node, node.text(), Qt::LeftToRight, 1, stage);
        // The enlarged width is the larger of the hand-set and automatic widths.
        QCOMPARE(enlarged.width(), std::max(base.width(), automatic.width()));
        QVERIFY(enlarged.height() >= base.height());
        // Text nodes must be tall enough for all lines at the enlarged width minus 32.
        if (!node.hasImage()) // the text fits: enough lines for the enlarged width
            QVERIFY(enlarged.height() >=
                    TextMeasurer::lineCount(node.text(), stage, 1, Qt::LeftToRight, enlarged.width() - 32) *
                            TextMeasurer::lineHeight(stage, 1) +
                        26);
    }

    void damagedSizesDoNotBreakMeasuring_data() {
        QTest::addColumn<double>("width");
        QTest::newRow("NaN") << qQNaN();
        QTest::newRow("infinite") << qInf();
        QTest::newRow("negative") << -500.0;
        QTest::newRow("huge") << 1e300;
    }

    void damagedSizesDoNotBreakMeasuring() {
        QFETCH(double, width);
        // A width that is not finite, negative or huge must still give a text height of at least
        // the 76 minimum.
        const QSizeF textSize = NodeLayout::sizeFor(node({.text = longText(20), .width = width}));
        QVERIFY(textSize.height() >= 76);
        const QSizeF imageSize =
            NodeLayout::sizeFor(node({.text = "x", .width = width, .imageData = kImage}));
        // Image nodes must keep their height between 220 and the 900 cap.
        QVERIFY(imageSize.height() >= 220 && imageSize.height() <= 900);
    }

    // Sizes are remembered per text buffer; every edit that changes the size must still show.
    void rememberedSizesFollowEdits() {
        const ZarnNode base = node({.text = "A label of medium length"});
        const QSizeF size = NodeLayout::sizeFor(base);
        // Changing only the position must not change the remembered size.
        QCOMPARE(NodeLayout::sizeFor(base.copyWith({.positionX = 99})), size);
        QCOMPARE(NodeLayout::sizeFor(base.copyWith({.width = 140})).width(), 140.0);
        QVERIFY(NodeLayout::sizeFor(base.copyWith({.width = 140})).height() > size.height());
        QCOMPARE(NodeLayout::sizeFor(base.copyWith({.height = 300})).height(), 300.0);
        QCOMPARE(NodeLayout::sizeFor(base.copyWith({.text = longText(40)})).width(), 560.0);
        QCOMPARE(NodeLayout::sizeFor(base.copyWith({.imageData = kImage})).width(), 300.0);
        // Writing to the copy detaches it from the shared QString buffer. This gives a new buffer
        // with the same length and line breaks, so the height must match.
        QString edited = base.text(); // same characters, own buffer once changed
        edited[0] = u'B';
        QCOMPARE(NodeLayout::sizeFor(base.copyWith({.text = edited})).height(), size.height());
        // The original node must still get its first size after all the edited copies.
        QCOMPARE(NodeLayout::sizeFor(base), size);
    }

    // One text buffer under several sizes, literal text, pictures and repeats, measured in one call
    // with nothing remembered and then with everything remembered.
    void listSizesMatchSingleOnes() {
        const QString shared = longText(9);
        QList<ZarnNode> nodes;
        for (int i = 0; i < 40; ++i) {
            // Three of every four nodes share one text buffer, and every third node gets its own
            // explicit width.
            nodes << node({.text = i % 4 ? shared : longText(i % 11 + 1),
                           .width = i % 3 ? std::nullopt : std::optional(150.0 + i)});
        }
        // Adds literal text, a bare image, an image with the shared caption and a repeat of the
        // first node.
        nodes << node({.text = QStringLiteral("literal text")}) << node({.imageData = kImage})
              << node({.text = shared, .imageData = kImage}) << nodes.first();
        QList<QSizeF> expected;
        for (const ZarnNode& n : nodes)
            expected << NodeLayout::sizeFor(n);
        for (int pass = 0; pass < 2; ++pass) {
            // Pass 0 measures the list with nothing remembered. Pass 1 reuses whatever pass 0 left
            // behind.
            if (pass == 0)
                NodeLayout::clearCaches();
            std::vector<QSizeF> sizes(size_t(nodes.size()));
            // sizesFor writes one size per node into the preallocated vector at the same index.
            NodeLayout::sizesFor(std::span(nodes.constData(), size_t(nodes.size())), sizes);
            for (qsizetype i = 0; i < nodes.size(); ++i)
                QCOMPARE(sizes[size_t(i)], expected[i]);
        }
    }

    void concurrentMeasuringAgreesWithSequential() {
        QList<ZarnNode> nodes;
        for (int i = 0; i < 64; ++i)
            nodes << node({.text = longText(i % 17 + 1) + QString::number(i),
                           .width = i % 3 ? std::nullopt : std::optional(150.0 + i)});
        NodeLayout::clearCaches();
        const QList<QSizeF> parallel =
            QtConcurrent::blockingMapped(nodes, [](const ZarnNode& n) { return NodeLayout::sizeFor(n); });
        NodeLayout::clearCaches();
        for (int i = 0; i < nodes.size(); ++i)
            QCOMPARE(parallel[i], NodeLayout::sizeFor(nodes[i]));
        // Measuring must have filled the text measurer's cache.
        QVERIFY(TextMeasurer::cacheSize() > 0);
    }
};

QTEST_MAIN(TstNodeLayout)
#include "tst_node_layout.moc"
