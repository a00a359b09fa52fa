// The canvas as a user finds it in the editor: link marks, link mode's hint, the arrow label's
// editor, a sibling from the keyboard and the nodes as a screen reader walks them.
#include "painting/picture_decode.h"
#include "screens/editor_window.h"
#include "support/map_builder.h"
#include "support/shot_checks.h"
#include "widgets/canvas/mind_map_canvas.h"
#include "widgets/canvas_menus/canvas_menu_actions.h"
#include "widgets/canvas_menus/edge_label_handle.h"
#include "widgets/canvas_menus/link_mode_hint.h"
#include "widgets/dialogs/single_line_text_dialog.h"
#include "widgets/editor/preflight_dialog.h"
#include "widgets/outline/outline_panel.h"

#include <QAccessible>
#include <QDir>
#include <QHelpEvent>
#include <QLineEdit>
#include <QToolTip>

namespace {

// r with a (children a1, a2, a1 folded over a11) and b; an arrow from a to b; b has a link.
ZarnMap talkMap() {
    return MapBuilder("m", "Talk")
        .root("r", "Root")
        .child("a", "r", "Alpha")
        .node({.id = "b", .text = "Beta", .link = QString("example.org/slides"), .parentId = QString("r")})
        .child("a1", "a", "One")
        .child("a2", "a", "Two")
        .child("a11", "a1", "Deep")
        .reference("arrow", "a", "b", "because")
        .build();
}

struct Editor : EditorWindow {
    Editor()
        : EditorWindow(talkMap(), {1200, 800}, /*autoArrange=*/true, [](ZarnMapController& controller) {
              controller.toggleCollapsed(QStringLiteral("a1"));
              controller.selectNode(QStringLiteral("a"));
          }) {
        useManualClock();
        QCoreApplication::processEvents(); // the first view fit
    }
    MindMapCanvas* canvas() { return screen.canvas(); }
    QPoint centreOf(const QString& id) { return canvas()->nodeRectInViewport(id).center().toPoint(); }
};

QList<SingleLineTextDialog*> openLabelEditors() {
    QList<SingleLineTextDialog*> open;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<SingleLineTextDialog*>(widget); dialog && dialog->isVisible())
            open.append(dialog);
    return open;
}

} // namespace

class TestEditorCanvasFinish : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A linked node shows a mark whose tooltip is the address; other nodes have none.
    void aLinkedNodeShowsItsLink() {
        Editor e;
        const CanvasNodeItem* linked = e.canvas()->scene().item(QStringLiteral("b"));
        QVERIFY(linked && linked->showsLinkMark());
        QVERIFY(!e.canvas()->scene().item(QStringLiteral("a"))->showsLinkMark());
        const QRectF mark = linked->linkMarkRect();
        const QPoint at =
            e.canvas()->viewportPositionOfScene(mark.center() + e.canvas()->sceneOrigin()).toPoint();
        QCOMPARE(e.canvas()->linkMarkTip(QStringLiteral("b"), at),
                 QStringLiteral("Link: example.org/slides"));
        QHelpEvent help(QEvent::ToolTip, at, e.canvas()->mapToGlobal(at));
        QApplication::sendEvent(e.canvas(), &help);
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("Link: example.org/slides"));
        QToolTip::hideText();
        // Away from the mark the node has no tip.
        QVERIFY(e.canvas()->linkMarkTip(QStringLiteral("b"), e.centreOf(QStringLiteral("b"))).isEmpty());
    }

    // Arrow mode says what to do next; Escape leaves it.
    void arrowModeShowsItsHintUntilEscape() {
        Editor e;
        LinkModeHint* hint = e.canvas()->menus()->linkModeHint();
        QVERIFY(!hint->isVisible());
        e.canvas()->startPendingLink(PendingLinkMode::reference, QStringLiteral("a"));
        QVERIFY(hint->isVisible());
        QCOMPARE(hint->text(), QStringLiteral("Click the node the arrow goes to. Escape cancels."));
        QVERIFY(e.canvas()->rect().contains(hint->geometry()));
        e.press(Qt::Key_Escape);
        QVERIFY(!e.canvas()->pendingLinkMode());
        QVERIFY(!hint->isVisible());

        // Completing the arrow hides it too.
        e.canvas()->startPendingLink(PendingLinkMode::reference, QStringLiteral("b"));
        QTest::mouseClick(e.canvas(), Qt::LeftButton, {}, e.centreOf(QStringLiteral("r")));
        QTRY_VERIFY(!hint->isVisible());
        QCOMPARE(e.controller().selectedNodeId(), std::optional<QString>(QStringLiteral("r")));
    }

    // Double clicks on an arrow's label open one editor, with its own title and the keyboard in it.
    void theArrowLabelEditorOpensOnceAndFocused() {
        Editor e;
        EdgeLabelHandle* handle = e.canvas()->menus()->labelHandle(QStringLiteral("arrow"));
        QVERIFY(handle);
        const QPoint at = handle->rect().center();
        QTest::mouseDClick(handle, Qt::LeftButton, {}, at);
        QTest::mouseDClick(handle, Qt::LeftButton, {}, at);
        QTRY_COMPARE(openLabelEditors().size(), 1);
        SingleLineTextDialog* dialog = openLabelEditors().first();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Arrow label"));
        QTRY_VERIFY(dialog->field()->hasFocus());
        QTest::keyClicks(dialog->field(), QStringLiteral(" now"));
        QTest::keyClick(dialog->field(), Qt::Key_Return);
        QTRY_COMPARE(openLabelEditors().size(), 0);
        bool found = false;
        for (const ZarnEdge& edge : e.controller().selectedMap()->edges())
            if (edge.id() == QStringLiteral("arrow"))
                found = edge.label() == QStringLiteral("because now");
        QVERIFY(found);
    }

    // Insert adds a sibling right after the selected node and edits it; on the root it adds a child.
    void insertAddsASibling() {
        Editor e;
        e.press(Qt::Key_Insert);
        const std::optional<QString> added = e.controller().selectedNodeId();
        QVERIFY(added && *added != QStringLiteral("a"));
        const ZarnMap map = *e.controller().selectedMap();
        QCOMPARE(map.findNode(*added)->parentId(), std::optional<QString>(QStringLiteral("r")));
        QStringList rootChildren;
        for (const ZarnNode& child : map.childrenOf(QStringLiteral("r")))
            rootChildren << child.id();
        QCOMPARE(rootChildren.indexOf(*added), rootChildren.indexOf(QStringLiteral("a")) + 1);
        QTRY_VERIFY(e.inlineEditor());
        e.inlineEditor()->cancel();

        e.controller().selectNode(QStringLiteral("r"));
        e.screen.takeKeyboardFocus();
        e.press(Qt::Key_Insert);
        QCOMPARE(e.controller().selectedMap()->findNode(*e.controller().selectedNodeId())->parentId(),
                 std::optional<QString>(QStringLiteral("r")));
    }

    // The canvas lists its nodes as a tree: named, selected or folded, under their parents.
    void screenReadersWalkTheNodes() {
        Editor e;
        QAccessibleInterface* canvas = QAccessible::queryAccessibleInterface(e.canvas());
        QHash<QString, QAccessibleInterface*> byName;
        QList<QAccessibleInterface*> pending;
        for (int i = 0; i < canvas->childCount(); ++i)
            pending.append(canvas->child(i));
        while (!pending.isEmpty()) {
            QAccessibleInterface* item = pending.takeFirst();
            if (!item || item->role() != QAccessible::TreeItem)
                continue;
            byName.insert(item->text(QAccessible::Name), item);
            for (int i = 0; i < item->childCount(); ++i) {
                QCOMPARE(item->child(i)->parent(), item);
                QCOMPARE(item->indexOfChild(item->child(i)), i);
                pending.append(item->child(i));
            }
        }
        // One item per shown node: "Deep" is folded away.
        QCOMPARE(QSet<QString>(byName.keyBegin(), byName.keyEnd()),
                 (QSet<QString>{"Root", "Alpha", "Beta", "One", "Two"}));
        QAccessibleInterface* root = byName.value("Root");
        QCOMPARE(root->parent(), canvas);
        QVERIFY(canvas->indexOfChild(root) >= 0);
        QCOMPARE(byName.value("Alpha")->parent(), root);
        QCOMPARE(byName.value("One")->parent(), byName.value("Alpha"));
        QVERIFY(byName.value("Alpha")->state().selected);
        QVERIFY(!byName.value("Beta")->state().selected);
        QVERIFY(byName.value("One")->state().collapsed);
        QVERIFY(byName.value("Alpha")->state().expanded);
        QVERIFY(!byName.value("Two")->state().expandable);
        QCOMPARE(canvas->focusChild(), byName.value("Alpha"));
        QVERIFY(byName.value("Beta")->text(QAccessible::Description).contains("example.org/slides"));
        // Where a node is drawn, a reader finds it.
        const QRect beta = byName.value("Beta")->rect();
        QCOMPARE(canvas->childAt(beta.center().x(), beta.center().y()), byName.value("Beta"));

        // Pressing selects; the new selection is reported.
        byName.value("Beta")->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(e.controller().selectedNodeId(), std::optional<QString>(QStringLiteral("b")));
        QVERIFY(byName.value("Beta")->state().selected);
        // Unfolding shows the hidden node under its parent.
        byName.value("One")->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QTRY_COMPARE(byName.value("One")->childCount(), 1);
        QCOMPARE(byName.value("One")->child(0)->text(QAccessible::Name), QStringLiteral("Deep"));
    }

    // Pictures to look at: the link mark and arrow mode's hint with the outline beside the canvas,
    // and the pre-flight list with its marks.
    void screenshots() {
        Editor e;
        e.controller().updateNodeText(QStringLiteral("a2"),
                                      QStringLiteral("if a function returns early the caller never sees the "
                                                     "cleanup that follows it"));
        e.controller().updateNodeLink(QStringLiteral("a2"), QStringLiteral("not a url"));
        if (!e.controller().showOutline())
            e.controller().toggleOutline();
        e.screen.resize(1100, 700);
        e.canvas()->startPendingLink(PendingLinkMode::reference, QStringLiteral("a"));
        e.settle();
        const QString dir = QStringLiteral(ZARNMAP_BINARY_DIR "/shots");
        QDir().mkpath(dir);
        const QImage shot = e.screen.grab().toImage();
        QVERIFY(shot.save(dir + QStringLiteral("/ui-canvas-editor.png")));
        // The link's source is drawn where the canvas places it, over the canvas's background.
        const QPoint canvasAt = e.canvas()->mapTo(&e.screen, QPoint(0, 0));
        const QRect source = e.canvas()->nodeRectInViewport("a").toAlignedRect().translated(canvasAt);
        QVERIFY(shot.rect().contains(source));
        const QColor background = commonColour(shot, QRect(canvasAt, QSize(24, 24)));
        QVERIFY(shareUnlike(shot, source.adjusted(3, 3, -3, -3), background) > 0.5);
        e.canvas()->cancelPendingLink();

        PreflightDialog dialog(e.l10n, e.context.scheme());
        ZarnMap map = *e.controller().selectedMap();
        map = map.copyWith(
            {.referenceDocuments = QList<ReferenceDocument>{ReferenceDocument(
                 {.id = "doc", .name = "handout.pdf", .data = QByteArray("broken").toBase64()})}});
        dialog.setFindings(PreflightCheck::run(map, e.l10n, &PictureDecode::decodesBase64), &map);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.grab().save(dir + QStringLiteral("/ui-canvas-preflight.png")));
    }
};

QTEST_MAIN(TestEditorCanvasFinish)
#include "tst_editor_canvas_finish.moc"
