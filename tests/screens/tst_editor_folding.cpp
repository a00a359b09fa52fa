/*
 * Checks folding, arrow-key walking, edit keys, zoom keys and the view following the selection in
 * a full editor window. The local Editor subclasses EditorWindow with auto arrange, folds and
 * unfolds "a" once at setup, and switches to a manual clock, so animations advance only when a
 * test calls settle or moves the clock. Tests click viewport points worked out through the canvas
 * view matrix, pick context-menu entries from the active popup, and use accessibility interfaces
 * and the outline panel. Each then checks the fixture's map, the scene items and the undo count.
 */
#include "editor_window.h"
#include "l10n/app_localizations.h"
#include "screens/editor_body.h"
#include "screens/editor_screen.h"
#include "services/exports/mind_map_print_export_service.h"
#include "state/editing_controller_fixture.h"
#include "support/map_builder.h"
#include "widgets/canvas/canvas_view_transform.h"
#include "widgets/canvas/mind_map_canvas.h"
#include "widgets/editor/side_panel_frame.h"
#include "widgets/inline_editor/inline_node_editor.h"
#include "widgets/inline_editor/node_text_field.h"
#include "widgets/outline/outline_model.h"
#include "widgets/outline/outline_panel.h"
#include "widgets/ui_context.h"

#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QTest>

namespace {

// r with right children a (children a1, a2) and c; a1 has a11.
ZarnMap foldMap() {
    // a has three descendants (a1, a2, a11), which gives the "3 hidden nodes" wording; c is a
    // leaf.
    return MapBuilder("m", "Talk")
        .root("r", "Root")
        .child("a", "r", "Alpha")
        .child("c", "r", "Gamma")
        .child("a1", "a", "One")
        .child("a2", "a", "Two")
        .child("a11", "a1", "Deep")
        .build();
}

struct Editor : EditorWindow {
    explicit Editor(ZarnMap map = foldMap())
        : EditorWindow(map, {1200, 800}, /*autoArrange=*/true, [](ZarnMapController& controller) {
              controller.unfoldAll(); // nothing folded: no step, but the map is arranged below
              // Toggled twice, so a ends unfolded.
              controller.toggleCollapsed(QStringLiteral("a"));
              controller.toggleCollapsed(QStringLiteral("a"));
          }) {
        // From here on, glides and slides move only when the test advances the clock.
        useManualClock();
        QCoreApplication::processEvents(); // the first view fit
    }
    MindMapCanvas* canvas() { return screen.canvas(); }
    QString selected() { return controller().selectedNodeId().value_or(QString()); }
    bool folded(const QString& id) { return fixture.node(id).isCollapsed(); }
    // A node hidden under a fold has no scene item.
    bool shown(const QString& id) { return canvas()->scene().item(id) != nullptr; }
    QPoint centreOf(const QString& id) { return canvas()->nodeRectInViewport(id).center().toPoint(); }
    QPoint foldMarkOf(const QString& id) {
        const CanvasNodeItem* item = canvas()->scene().item(id);
        // The fold mark's rectangle is in scene terms, so it is mapped through the view matrix to
        // a viewport point; a missing item gives a null point.
        return item ? canvas()->viewMatrix().toTransform().mapRect(item->foldMarkRect()).center().toPoint()
                    : QPoint();
    }
    // Clicks the entry with this text in the menu that opens.
    static bool choose(const QString& text) {
        QMenu* menu = nullptr;
        // Waits for a popup menu to become active.
        if (!QTest::qWaitFor([&] {
                menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                return menu != nullptr;
            }))
            return false;
        for (QAction* action : menu->actions()) {
            // Only an enabled entry counts, so a disabled or missing entry returns false after the
            // menu is closed.
            if (action->text() == text && action->isEnabled()) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                return true;
            }
        }
        menu->close();
        return false;
    }
};

} // namespace

class TestEditorFolding : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void spaceFoldsAndUndoUnfolds() {
        Editor e;
        e.controller().selectNode(QStringLiteral("a"));
        const qsizetype steps = e.fixture.undoSteps();
        // Space toggles the fold of the selected node, as one undo step.
        e.press(Qt::Key_Space);
        QVERIFY(e.folded(QStringLiteral("a")));
        QVERIFY(!e.shown(QStringLiteral("a1")) && !e.shown(QStringLiteral("a11")));
        QVERIFY(e.canvas()->scene().item(QStringLiteral("a"))->showsFoldMark());
        QCOMPARE(e.canvas()->foldMarkName(QStringLiteral("a")), QStringLiteral("3 hidden nodes, unfold"));
        QCOMPARE(e.fixture.undoSteps(), steps + 1);
        e.press(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!e.folded(QStringLiteral("a")));
        // Polled, as the scene items come back after the undo.
        QTRY_VERIFY(e.shown(QStringLiteral("a11")));
    }

    void clickingTheFoldMarkUnfolds() {
        Editor e;
        e.controller().toggleCollapsed(QStringLiteral("a"));
        const qsizetype steps = e.fixture.undoSteps();
        e.settle(); // the placement glide
        // Clicks at the fold mark's viewport centre, found once the glide has settled.
        QTest::mouseClick(e.canvas(), Qt::LeftButton, {}, e.foldMarkOf(QStringLiteral("a")));
        QVERIFY(!e.folded(QStringLiteral("a")));
        QCOMPARE(e.fixture.undoSteps(), steps + 1);
        QVERIFY(e.shown(QStringLiteral("a2")));
        // The click leaves keyboard focus on the screen.
        QVERIFY(e.screen.hasFocus());
        e.press(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(e.folded(QStringLiteral("a")));
    }

    void foldMarksAreNamedButtonsForAssistiveTechnology() {
        Editor e;
        e.controller().toggleCollapsed(QStringLiteral("a"));
        e.settle();
        QAccessibleInterface* canvas = QAccessible::queryAccessibleInterface(e.canvas());
        QVERIFY(canvas);
        QAccessibleInterface* mark = nullptr;
        // Each fold mark shows up as an accessible child of the canvas, found here by its name.
        for (int i = 0; i < canvas->childCount(); ++i) {
            QAccessibleInterface* child = canvas->child(i);
            if (child && child->text(QAccessible::Name) == QStringLiteral("3 hidden nodes, unfold"))
                mark = child;
        }
        QVERIFY(mark);
        QCOMPARE(mark->role(), QAccessible::Button);
        QCOMPARE(canvas->indexOfChild(mark) >= 0, true);
        // Its rectangle is in global coordinates, so the mark's viewport point is mapped to global
        // before the check.
        QVERIFY(mark->rect().contains(e.canvas()->mapToGlobal(e.foldMarkOf(QStringLiteral("a")))));
        QCOMPARE(canvas->childAt(mark->rect().center().x(), mark->rect().center().y()), mark);
        // Pressing the mark through accessibility unfolds a, after which the mark's interface is
        // no longer valid.
        mark->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(!e.folded(QStringLiteral("a")));
        QVERIFY(!mark->isValid());
    }

    void menusFoldUnfoldAndUnfoldAll() {
        Editor e;
        QTest::mouseClick(e.canvas(), Qt::RightButton, {}, e.centreOf(QStringLiteral("a")));
        QVERIFY(Editor::choose(QStringLiteral("Fold branch")));
        QVERIFY(e.folded(QStringLiteral("a")));
        e.settle();
        QTest::mouseClick(e.canvas(), Qt::RightButton, {}, e.centreOf(QStringLiteral("a")));
        QVERIFY(Editor::choose(QStringLiteral("Unfold branch")));
        QVERIFY(!e.folded(QStringLiteral("a")));
        e.settle();

        // A leaf has nothing to fold.
        QTest::mouseClick(e.canvas(), Qt::RightButton, {}, e.centreOf(QStringLiteral("c")));
        // c is a leaf, so choose finds no enabled "Fold branch" and returns false.
        QVERIFY(!Editor::choose(QStringLiteral("Fold branch")));

        e.controller().toggleCollapsed(QStringLiteral("a1"));
        e.controller().toggleCollapsed(QStringLiteral("a"));
        e.settle();
        // (20, 20) is taken to be empty canvas, whose menu offers "Unfold all".
        QTest::mouseClick(e.canvas(), Qt::RightButton, {}, QPoint(20, 20));
        QVERIFY(Editor::choose(QStringLiteral("Unfold all")));
        QVERIFY(!e.folded(QStringLiteral("a")) && !e.folded(QStringLiteral("a1")));
        QVERIFY(e.shown(QStringLiteral("a11")));
    }

    void outlineRevealsAHiddenNode() {
        Editor e;
        // Folding a1 and then a hides a11 behind two folds.
        e.controller().toggleCollapsed(QStringLiteral("a1"));
        e.controller().toggleCollapsed(QStringLiteral("a"));
        e.controller().toggleOutline();
        OutlinePanel* outline = e.screen.outlinePanel();
        QVERIFY(outline->isVisible());
        e.settle(); // the panel's slide
        // After the slide the outline frame is 320 wide.
        QCOMPARE(e.screen.body()->outlineFrame()->animatedWidth(), 320.0);
        const int row = outline->model()->rowOf(QStringLiteral("a11"));
        QVERIFY(row >= 0);
        const QRect rect = outline->view()->visualRect(outline->model()->index(row));
        QTest::mouseClick(outline->view()->viewport(), Qt::LeftButton, {}, rect.center() - QPoint(60, 0));
        // Picking a11 in the outline selects it and unfolds both of its folded ancestors.
        QCOMPARE(e.selected(), QStringLiteral("a11"));
        QVERIFY(!e.folded(QStringLiteral("a")) && !e.folded(QStringLiteral("a1")));
        QVERIFY(e.shown(QStringLiteral("a11")));
    }

    void arrowsWalkTheTree() {
        Editor e;
        e.controller().selectNode(QStringLiteral("r"));
        // Right enters the first child and Left goes to the parent. Down or Up moves among
        // siblings and stays put at the last one. Left on the root stays put since nothing lies to
        // its left.
        const QList<std::pair<Qt::Key, QString>> walk = {
            {Qt::Key_Right, "a"}, {Qt::Key_Right, "a1"}, {Qt::Key_Down, "a2"},
            {Qt::Key_Down, "a2"}, {Qt::Key_Left, "a"},   {Qt::Key_Down, "c"},
            {Qt::Key_Up, "a"},    {Qt::Key_Left, "r"},   {Qt::Key_Left, "r"}, // no left column
        };
        for (const auto& [key, expected] : walk) {
            e.press(key);
            QCOMPARE(e.selected(), expected);
        }
        // A folded branch is not entered.
        e.controller().toggleCollapsed(QStringLiteral("a"));
        e.controller().selectNode(QStringLiteral("a"));
        e.press(Qt::Key_Right);
        QCOMPARE(e.selected(), QStringLiteral("a"));
    }

    void tabAndF2Edit() {
        Editor e;
        e.controller().selectNode(QStringLiteral("c"));
        e.press(Qt::Key_F2);
        // F2 opens the inline editor on the selected node, with focus in its field.
        QTRY_VERIFY(e.inlineEditor() && e.inlineEditor()->textField()->hasFocus());
        QCOMPARE(e.canvas()->editingNodeId(), std::optional<QString>(QStringLiteral("c")));
        // Cancelling hands focus back to the screen.
        e.inlineEditor()->cancel();
        QTRY_VERIFY(e.screen.hasFocus());

        const qsizetype nodes = e.fixture.map().nodes().size();
        // Tab adds a child of c, selects it and opens the editor on it.
        e.press(Qt::Key_Tab);
        QCOMPARE(e.fixture.map().nodes().size(), nodes + 1);
        QCOMPARE(e.fixture.node(e.selected()).parentId(), std::optional<QString>(QStringLiteral("c")));
        QTRY_VERIFY(e.inlineEditor() && e.inlineEditor()->textField()->hasFocus());
        // Tab inside the field is the field's: no second child.
        e.press(Qt::Key_Tab);
        QCOMPARE(e.fixture.map().nodes().size(), nodes + 1);
    }

    void zoomKeysKeepTheSelectionInPlace() {
        Editor e;
        e.controller().selectNode(QStringLiteral("c"));
        e.settle();
        const double scale = e.canvas()->viewMatrix().scale;
        const QPointF before = e.canvas()->nodeRectInViewport(QStringLiteral("c")).center();
        // Ctrl+= zooms in around the selected node, keeping its centre within 1 px.
        e.press(Qt::Key_Equal, Qt::ControlModifier);
        QVERIFY(e.canvas()->viewMatrix().scale > scale);
        const QPointF after = e.canvas()->nodeRectInViewport(QStringLiteral("c")).center();
        QVERIFY2((after - before).manhattanLength() < 1, "zoom moved the selected node");
        // Two zoom-out steps end below the starting scale.
        e.press(Qt::Key_Minus, Qt::ControlModifier);
        e.press(Qt::Key_Minus, Qt::ControlModifier);
        QVERIFY(e.canvas()->viewMatrix().scale < scale);
        e.press(Qt::Key_0, Qt::ControlModifier);
        // Ctrl+0 returns exactly to the scale the view started at.
        QCOMPARE(e.canvas()->viewMatrix().scale, scale);
    }

    void theViewFollowsTheSelection() {
        Editor e;
        MindMapCanvas* canvas = e.canvas();
        e.controller().selectNode(QStringLiteral("r"));
        e.settle();
        // Well inside: no move.
        const CanvasViewMatrix still = canvas->viewMatrix();
        // a is already in view, so the matrix does not change at all.
        e.press(Qt::Key_Right);
        e.settle();
        QCOMPARE(canvas->viewMatrix(), still);

        // Pan the root's children off screen, then walk to one: it glides back in.
        CanvasViewMatrix away = still;
        // Moving the view 2000 px left puts the root's right-hand children out of sight.
        away.translation += QPointF(-2000, 0);
        canvas->viewTransform()->setMatrix(away);
        e.press(Qt::Key_Down);
        QCOMPARE(e.selected(), QStringLiteral("c"));
        // It glides: part of the way at first, all of it once the glide's time has passed.
        e.clock.advance(40);
        canvas->applyAnimationFrames();
        const double partWay = canvas->viewMatrix().translation.x();
        // After 40 ms the x translation lies strictly between the panned and original values.
        QVERIFY(partWay > away.translation.x() && partWay < still.translation.x());
        e.settle();
        QVERIFY(QRectF(canvas->rect()).contains(canvas->nodeRectInViewport(QStringLiteral("c"))));
    }

    void screenshots() {
        const QString dir = qEnvironmentVariable("ZARNMAP_SCREENSHOT_DIR");
        // Screenshots are taken only when a folder is given.
        if (dir.isEmpty())
            QSKIP("ZARNMAP_SCREENSHOT_DIR not set");
        for (bool dark : {false, true}) {
            for (bool french : {false, true}) {
                Editor e;
                AppLocalizationsFr fr;
                if (french)
                    e.context.setL10n(fr);
                e.context.setScheme(ColorScheme::fromSeed(ColorScheme::appSeed(), dark));
                e.controller().toggleCollapsed(QStringLiteral("a"));
                // Ctrl+0 resets the zoom before the shot.
                e.press(Qt::Key_0, Qt::ControlModifier);
                e.settle();
                QTest::mouseClick(e.canvas(), Qt::RightButton, {}, e.centreOf(QStringLiteral("r")));
                QTRY_VERIFY(QApplication::activePopupWidget());
                const QString name = QStringLiteral("%1/fold-%2-%3.png")
                                         .arg(dir, dark ? "dark" : "light", french ? "fr" : "en");
                // The popup is a window of its own that the screen's grab leaves out, so it is
                // grabbed and painted at its position mapped into the screen.
                QPixmap shot = e.screen.grab();
                if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                    QPainter painter(&shot);
                    painter.drawPixmap(e.screen.mapFromGlobal(menu->pos()), menu->grab());
                    menu->close();
                }
                QVERIFY(shot.save(name));
                e.context.setL10n(e.l10n);
            }
        }
    }
};

// Creates the application and runs the slots in declaration order.
QTEST_MAIN(TestEditorFolding)
#include "tst_editor_folding.moc"
