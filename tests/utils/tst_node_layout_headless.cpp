#include "utils/layout_utils.h"
#include "utils/node_layout.h"

#include "support/map_builder.h"

#include <QTest>

// Without a QGuiApplication there is no font engine: sizes fall back to a length-based estimate
// instead of crashing, so GUI-less tools and tests can still lay maps out.
class TstNodeLayoutHeadless : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sizesWithoutFontEngine() {
        QCOMPARE(NodeLayout::sizeFor(ZarnNode({.id = "a", .text = "Hi"})), QSizeF(188, 76));
        QCOMPARE(NodeLayout::sizeFor(ZarnNode({.id = "a", .text = "a\nb\nc"})).height(), 3 * 18.88 + 26);
        const QSizeF longText = NodeLayout::sizeFor(ZarnNode({.id = "a", .text = QString(400, u'x')}));
        QCOMPARE(longText.width(), 560.0);
        QVERIFY(longText.height() > 76);
        const ZarnMap arranged = LayoutUtils::arrangeHierarchically(
            MapBuilder().root("r").child("a", "r", "A", 300).child("b", "r", "B", 300, 5).build());
        QCOMPARE(arranged.findNode("b")->positionY(), 41.0);
    }
};

QTEST_GUILESS_MAIN(TstNodeLayoutHeadless)
#include "tst_node_layout_headless.moc"
