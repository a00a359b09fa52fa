#include "l10n/app_localizations.h"
#include "services/file_dialogs.h"
#include "support/map_builder.h"
#include "widgets/canvas_menus/canvas_menu_actions.h"
#include "widgets/canvas_menus/node_color_sheet.h"
#include "widgets/dialogs/node_link_dialog.h"
#include "widgets/dialogs/node_notes_dialog.h"
#include "widgets/dialogs/single_line_text_dialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {

// A canvas stand-in: the actions only need a widget to own their popups.
struct Fixture {
    std::unique_ptr<QWidget> canvas = std::make_unique<QWidget>();
    CanvasMenuActions actions{canvas.get()};
    ScriptedFileDialogs dialogs;
    AppLocalizationsEn en;
    QStringList calls;
    QStringList messages;

    Fixture(bool readOnly = false, bool stageMode = false) {
        canvas->resize(600, 400);
        canvas->show();
        (void)QTest::qWaitForWindowExposed(canvas.get());
        CanvasMenuState state;
        state.map = MapBuilder()
                        .root("r")
                        .child("a", "r")
                        .child("b", "a")
                        .free("f")
                        .reference("e", "a", "f", "old label")
                        .build();
        state.selectedNodeId = "a";
        state.readOnly = readOnly;
        state.stageMode = stageMode;
        state.l10n = &en;
        state.scheme = ColorScheme::fromSeed(ColorScheme::appSeed(), false);
        state.fileDialogs = &dialogs;
        state.showMessage = [this](const QString& text) { messages << text; };
        auto log = [this](const QString& call) { calls << call; };
        CanvasMenuCallbacks& c = state.callbacks;
        c.onNodeSelected = [log](const QString& id) { log("select " + id); };
        c.updateNodeText = [log](const QString& id, const QString&) { log("text " + id); };
        c.updateNodeNotes = [log](const QString& id, const QString& t) { log("notes " + id + " " + t); };
        c.updateNodeLink = [log](const QString& id, const QString& t) { log("link " + id + " " + t); };
        c.updateNodeImage = [log](const QString& id, const QByteArray&, const QString& type,
                                  const QString& name) { log("image " + id + " " + type + " " + name); };
        c.addStandaloneImageNode = [log](double x, double y, const QByteArray&, const QString& type,
                                         const QString&) {
            log(QStringLiteral("imageNode %1,%2 %3").arg(x).arg(y).arg(type));
        };
        c.onAddStandaloneNode = [log](double x, double y) {
            log(QStringLiteral("standalone %1,%2").arg(x).arg(y));
        };
        c.linkNodeToParent = [log](const QString& child, const QString& parent) {
            log("reparent " + child + " under " + parent);
        };
        c.addReferenceEdge = [log](const QString& from, const QString& to) {
            log("arrow " + from + " to " + to);
        };
        c.updateEdgeLabel = [log](const QString& id, const QString& t) { log("label " + id + " " + t); };
        c.moveReferenceEdgeControl = [log](const QString& id, double dx, double dy) {
            log(QStringLiteral("bend %1 %2,%3").arg(id).arg(dx).arg(dy));
        };
        c.deleteReferenceEdge = [log](const QString& id) { log("deleteEdge " + id); };
        c.setNodeColor = [log](const QString& id, int index) {
            log(QStringLiteral("color %1 %2").arg(id).arg(index));
        };
        actions.setState(state);
        actions.beginEditingNode = [log](const QString& id) { log("edit " + id); };
        actions.safeCurrentScale = [] { return 0.5; };
    }

    // The popup the last action opened (they open without blocking).
    template <typename T> T* open() {
        QElapsedTimer timer;
        timer.start();
        T* widget = nullptr;
        while (!(widget = canvas->findChild<T*>()) && timer.elapsed() < 5000)
            QTest::qWait(10);
        if (widget)
            (void)QTest::qWaitForWindowExposed(widget);
        return widget;
    }
};

QByteArray pngBytes() {
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QAction* entry(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

class TestCanvasMenuActions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The node menu selects the node, then starts link mode; the next tap completes it.
    void linkModeFromTheNodeMenu() {
        Fixture f;
        f.actions.showNodeMenuAt("f", QPoint(50, 50));
        QMenu* menu = f.open<QMenu>();
        QCOMPARE(f.calls, QStringList({"select f"}));
        entry(menu, "Link another node to this one")->trigger();
        QVERIFY(f.actions.pendingLink().isPending());
        f.actions.completePendingLink("f"); // the source itself: still pending
        QVERIFY(f.actions.pendingLink().isPending());
        f.actions.completePendingLink("b");
        QCOMPARE(f.calls.last(), QStringLiteral("reparent b under f"));
        QVERIFY(!f.actions.pendingLink().isPending());

        f.actions.startPendingLink(PendingLinkMode::reference, "a");
        f.actions.completePendingLink("f"); // a -> f exists already
        f.actions.startPendingLink(PendingLinkMode::reference, "f");
        f.actions.completePendingLink("a");
        QCOMPARE(f.calls.last(), QStringLiteral("arrow f to a"));
        QCOMPARE(f.calls.count(QStringLiteral("arrow a to f")), 0);
    }

    void readOnlyAndStageCanvasesOfferNothing() {
        for (const bool stage : {false, true}) {
            Fixture f(!stage, stage);
            if (!stage) {
                f.actions.showCanvasMenuAt(QPoint(10, 10), QPointF(1, 2));
                f.actions.showNodeMenuAt("a", QPoint(10, 10));
            }
            f.actions.showReferenceEdgeMenuAt("e", QPoint(10, 10));
            f.actions.startPendingLink(PendingLinkMode::hierarchy, "a");
            f.actions.editNodeNotes("a");
            f.actions.editNodeLink("a");
            f.actions.beginEditingEdge("e");
            f.actions.moveReferenceEdgeControl("e", QPointF(10, 0));
            QCoreApplication::processEvents();
            QVERIFY(!f.actions.pendingLink().isPending());
            QVERIFY(f.canvas->findChildren<QDialog*>().isEmpty());
            QVERIFY(!f.calls.contains(QStringLiteral("bend e 20,0")));
            QVERIFY(f.canvas->findChildren<QMenu*>().isEmpty());
        }
    }

    void canvasMenuAddsAtThePressedPoint() {
        Fixture f;
        f.actions.showCanvasMenuAt(QPoint(30, 30), QPointF(-188.5, 77));
        entry(f.open<QMenu>(), "Add independent node")->trigger();
        QCOMPARE(f.calls, QStringList({"standalone -188.5,77"}));
    }

    void dialogsSendWhatWasTyped() {
        Fixture f;
        f.actions.editNodeLink("a");
        auto* link = f.open<NodeLinkDialog>();
        QTest::keyClicks(link->field(), "example.com");
        QTest::keyClick(link->field(), Qt::Key_Return);
        f.actions.editNodeNotes("b");
        auto* notes = f.open<NodeNotesDialog>();
        QTest::keyClicks(notes->field(), "say it slowly");
        QTest::mouseClick(notes->saveButton(), Qt::LeftButton);
        f.actions.beginEditingEdge("e");
        auto* label = f.open<SingleLineTextDialog>();
        QCOMPARE(label->field()->text(), QStringLiteral("old label"));
        label->field()->clear();
        QTest::keyClicks(label->field(), "hence");
        QTest::keyClick(label->field(), Qt::Key_Return);
        QCOMPARE(f.calls, QStringList({"link a example.com", "notes b say it slowly", "label e hence"}));
    }

    void aDialogOutlivingItsCanvasChangesNothing() {
        Fixture f;
        f.actions.editNodeNotes("a");
        QPointer<NodeNotesDialog> notes = f.open<NodeNotesDialog>();
        notes->setParent(nullptr, notes->windowFlags()); // survive the canvas, as a window would
        f.canvas.reset();
        QTest::mouseClick(notes->saveButton(), Qt::LeftButton);
        QVERIFY(f.calls.isEmpty());
        delete notes.data();
    }

    void picturesForNodesAndNewNodes() {
        Fixture f;
        f.dialogs.replyToOpen(OpenedFile{.name = "PHOTO.JPG", .bytes = pngBytes()});
        f.actions.pickNodeImage("a");
        QTRY_COMPARE(f.calls, QStringList({"image a image/jpeg PHOTO.JPG"}));

        f.dialogs.replyToOpen(OpenedFile{.name = "x.gif", .bytes = pngBytes()});
        f.actions.addStandaloneImageNodeAt(QPointF(5, 6));
        QTRY_COMPARE(f.calls.size(), 2);
        QCOMPARE(f.calls.last(), QStringLiteral("imageNode 5,6 image/gif"));
        QVERIFY(f.messages.isEmpty());
    }

    void aPictureThatDoesNotDecodeChangesNothing() {
        Fixture f;
        f.dialogs.replyToOpen(
            OpenedFile{.name = "slides.png", .bytes = QByteArray("%PDF-1.4 not a picture")});
        f.actions.pickNodeImage("a");
        QTRY_COMPARE(f.messages, QStringList({"The picture could not be read."}));
        QVERIFY(f.calls.isEmpty());
    }

    void colourSheetMarksTheCurrentColourOnlyFromTheMenu() {
        Fixture f;
        f.actions.showNodeColorPicker("a", true);
        auto* sheet = f.open<NodeColorSheet>();
        QTest::mouseClick(sheet->swatches()[5], Qt::LeftButton);
        QCOMPARE(f.calls, QStringList({"color a 5"}));
    }

    void draggingALabelBendsTheArrowAtTheViewScale() {
        Fixture f;
        f.actions.moveReferenceEdgeControl("e", QPointF(10, 0));
        QCOMPARE(f.calls, QStringList({"bend e 20,0"}));
    }

    void arrowMenuDeletesTheArrow() {
        Fixture f;
        f.actions.showReferenceEdgeMenuAt("e", QPoint(40, 40));
        QMenu* menu = f.open<QMenu>();
        QCOMPARE(menu->actions().size(), 1);
        menu->actions().first()->trigger();
        QCOMPARE(f.calls, QStringList({"deleteEdge e"}));
    }
};

QTEST_MAIN(TestCanvasMenuActions)
#include "tst_canvas_menu_actions.moc"
