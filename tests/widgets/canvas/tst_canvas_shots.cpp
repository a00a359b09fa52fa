// Renders a sample map in light and dark, narrow and wide, to PNG files in the build folder's
// shots/ directory, for looking at the canvas without running the program.
#include "support/map_builder.h"
#include "support/shot_checks.h"
#include "widgets/canvas/canvas_view_transform.h"
#include "widgets/canvas/mind_map_canvas.h"

#include <QDir>
#include <QTest>

namespace {

ZarnMap showcaseMap() {
    // A text style range over the start of the label, so the shot shows styled text.
    ZarnNodeFields styled{.id = "styled",
                          .text = "Opening story",
                          .positionX = 380,
                          .positionY = -160,
                          .colorIndex = 1,
                          .parentId = QString("r"),
                          .textStyles = {ZarnTextStyleRange(0, 7, std::nullopt, false, true, true)}};
    // Long enough to wrap, and it carries notes, so both show in the shot.
    ZarnNodeFields noted{.id = "noted",
                         .text = "Key figures with a label long enough to wrap onto a second line",
                         .positionX = 380,
                         .positionY = 40,
                         .colorIndex = 2,
                         .notes = QString("Check the 2024 numbers"),
                         .parentId = QString("r")};
    // The stored 220 x 100 size is too small for the text, so the shot shows how overflowing text
    // ends.
    ZarnNodeFields limited{.id = "limited",
                           .text =
                               "A hand-sized node whose text is far too long to fit in the few lines it has "
                               "so it ends with an ellipsis",
                           .positionX = -560,
                           .positionY = 120,
                           .colorIndex = 4,
                           .width = 220,
                           .height = 100,
                           .parentId = QString("r")};
    // Its own text calls the image data broken; the shot shows what the canvas draws for it.
    ZarnNodeFields picture{.id = "picture",
                           .text = "Broken picture",
                           .positionX = -560,
                           .positionY = -300,
                           .colorIndex = 5,
                           .imageData = QByteArray("bm90IGFuIGltYWdl"),
                           .parentId = QString("r")};
    // These fielded nodes only name r as their parent, so the edges from r to them are added
    // explicitly.
    return MapBuilder("shots")
        .root("r", "How we give talks", 0, 0)
        .node(styled)
        .node(noted)
        .node(limited)
        .node(picture)
        .child("left", "r", "Audience", -420, -40)
        .free("free", "Loose idea", 120, 300)
        .edge(ZarnEdge("e-r-styled", "r", "styled"))
        .edge(ZarnEdge("e-r-noted", "r", "noted"))
        .edge(ZarnEdge("e-r-limited", "r", "limited"))
        .edge(ZarnEdge("e-r-picture", "r", "picture"))
        .reference("ref", "free", "noted", "see")
        .build();
}

} // namespace

class TestCanvasShots : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Light and dark each get a 1400-wide and a 420-wide shot. The stage row is light, yet the
    // check below expects a dark background for it.
    void render_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("stage");
        QTest::newRow("light-wide") << false << QSize(1400, 800) << false;
        QTest::newRow("dark-wide") << true << QSize(1400, 800) << false;
        QTest::newRow("light-narrow") << false << QSize(420, 800) << false;
        QTest::newRow("dark-narrow") << true << QSize(420, 800) << false;
        QTest::newRow("stage-wide") << false << QSize(1400, 800) << true;
    }
    void render() {
        QFETCH(bool, dark);
        QFETCH(QSize, size);
        QFETCH(bool, stage);
        const ZarnMap map = showcaseMap();
        MindMapCanvas canvas;
        canvas.resize(size);
        canvas.setColorScheme(ColorScheme::fromSeed(ColorScheme::appSeed(), dark));
        // Listeners that make the add-child button and editing show.
        QObject::connect(&canvas, &MindMapCanvas::onAddChild, &canvas, [](const QString&) {});
        QObject::connect(&canvas, &MindMapCanvas::updateNodeText, &canvas,
                         [](const QString&, const QString&) {});
        CanvasInputs inputs;
        inputs.map = map;
        // Every node and edge is passed as visible, with no filtering.
        inputs.visibleNodes = map.nodes();
        inputs.visibleEdges = map.edges();
        inputs.selectedNodeId = QString("noted");
        // Stage mode also hides the grid, makes the canvas read-only and scales text by 1.6.
        inputs.showCanvasGrid = !stage;
        inputs.stageMode = stage;
        inputs.readOnly = stage;
        inputs.stageFontScale = stage ? 1.6 : 1;
        canvas.setInputs(inputs);
        canvas.show();
        // Waits until the window is shown, so resetView fits the content to the final size.
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        canvas.resetView();
        if (!stage) {
            // Hover a node so its add-child button shows.
            const QPointF over = canvas.nodeRectInViewport("styled").center();
            // A move with no button held is a hover.
            QMouseEvent move(QEvent::MouseMove, over, canvas.mapToGlobal(over), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QApplication::sendEvent(&canvas, &move);
        }
        // The build's binary folder macro is pasted before /shots. The file takes the row's tag,
        // for example canvas-dark-narrow.png.
        const QString dir = QStringLiteral(ZARNMAP_BINARY_DIR "/shots");
        QVERIFY(QDir().mkpath(dir));
        const QString file = dir + QStringLiteral("/canvas-%1.png").arg(QTest::currentDataTag());
        // Grabs what the canvas shows after the hover.
        const QImage shot = canvas.grab().toImage();
        QVERIFY(shot.save(file));

        // The nodes are drawn where the canvas places them: each box stands out from the background,
        // and the background is the theme's (the stage is dark whatever the theme).
        const QColor background = commonColour(shot, QRect(0, 0, 24, 24));
        // Lightness under 128 counts as dark. That is expected for the dark rows and the stage,
        // and light otherwise.
        QCOMPARE(background.lightness() < 128, dark || stage);
        int seen = 0;
        for (const char* id : {"r", "styled", "noted"}) {
            // The body is shrunk by 3 pixels on each side, so the border and its anti-aliased edge
            // are not counted.
            const QRect body = canvas.nodeRectInViewport(id).toAlignedRect().adjusted(3, 3, -3, -3);
            if (!shot.rect().contains(body))
                continue; // off the narrow view
            // More than half of the inner body must differ from the background colour.
            QVERIFY2(shareUnlike(shot, body, background) > 0.5, id);
            ++seen;
        }
        // At least one of the three nodes must fit, so the narrow rows still check something.
        QVERIFY(seen > 0);
    }
};

QTEST_MAIN(TestCanvasShots)
#include "tst_canvas_shots.moc"
