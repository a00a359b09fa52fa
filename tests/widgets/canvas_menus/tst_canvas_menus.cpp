/*
 * Checks the menus built from the canvas's shared CanvasCommands: which entries appear, their
 * order, which are enabled, their localized text, and what choosing them emits. Fixture feeds the
 * canvas factsMap and, unless told otherwise, connects each command signal to a logger that
 * records a short name, since entries with no listener come out disabled. Each case aims the
 * commands at a node, a point or an arrow, builds a menu from them, and flattens it with describe
 * into strings compared with the expected list. Other cases pop menus up for real to check pointer
 * choice, lifetimes and accessible names.
 */
#include "l10n/app_localizations.h"
#include "state/zarn_map_controller.h"
#include "support/map_builder.h"
#include "widgets/canvas/mind_map_canvas.h"
#include "widgets/canvas_menus/canvas_commands.h"
#include "widgets/canvas_menus/canvas_menu_actions.h"
#include "widgets/canvas_menus/canvas_menus.h"
#include "widgets/theme/color_scheme.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

const ColorScheme& scheme() {
    // Built once and shared by every menu these cases build.
    static const ColorScheme light = ColorScheme::fromSeed(ColorScheme::appSeed(), false);
    return light;
}

// Entries as the user sees them: visible text, "-" for a divider, "(off)" after a disabled one.
QStringList describe(const QMenu* menu) {
    QStringList entries;
    for (const QAction* action : menu->actions()) {
        // Hidden actions are skipped: the time budget, for one, is absent rather than disabled
        // when nothing listens for notes.
        if (!action->isVisible())
            continue;
        if (action->isSeparator())
            entries << QStringLiteral("-");
        else
            entries << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
    }
    return entries;
}

QAction* entry(const QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// The root "r" with children; "p" a leaf with a picture; "c" a folded child of "r" with a child; "f" a
// free node with a child; an arrow "e" from "p" to "f".
ZarnMap factsMap() {
    // p only needs image bytes present, which switches its menu to "Replace image" and "Remove
    // image".
    return MapBuilder("m")
        .root("r", "Root", 0, 0)
        .node({.id = "p",
               .text = "Picture",
               .positionX = 400,
               .imageData = QByteArray("AAAA"),
               .imageMimeType = QStringLiteral("image/png"),
               .parentId = QStringLiteral("r")})
        .edge(ZarnEdge("e-r-p", "r", "p"))
        .node({.id = "c",
               .text = "Folded",
               .positionX = 400,
               .positionY = 200,
               .isCollapsed = true,
               .parentId = QStringLiteral("r")})
        .edge(ZarnEdge("e-r-c", "r", "c"))
        .child("d", "c", "Hidden", 800, 200)
        .free("f", "Free", 0, 400)
        .child("g", "f", "Under free", 400, 400)
        .reference("e", "p", "f")
        .build();
}

// A canvas showing `factsMap()`, its host operations logged by name (the commands need listeners).
struct Fixture {
    explicit Fixture(bool wired = true) {
        CanvasInputs inputs;
        inputs.map = factsMap();
        // Visible nodes and edges are computed the controller's way, so the inputs match what the
        // editor would pass.
        inputs.visibleNodes = ZarnMapController::visibleNodes(inputs.map);
        inputs.visibleEdges = ZarnMapController::visibleEdges(inputs.map);
        canvas.setInputs(inputs);
        if (!wired)
            return;
        using V = MindMapCanvas;
        // Returns a slot that appends the given name; the canvas is the context object, so the
        // connections go away with it.
        auto log = [this](const char* name) { return [this, name] { logged << QString::fromLatin1(name); }; };
        QObject::connect(&canvas, &V::updateNodeText, &canvas, log("updateText"));
        QObject::connect(&canvas, &V::updateNodeNotes, &canvas, log("notes"));
        QObject::connect(&canvas, &V::updateNodeLink, &canvas, log("link"));
        QObject::connect(&canvas, &V::updateNodeImage, &canvas, log("image"));
        QObject::connect(&canvas, &V::clearNodeImage, &canvas, log("removeImage"));
        QObject::connect(&canvas, &V::onAddChild, &canvas, log("addChild"));
        QObject::connect(&canvas, &V::onAddParent, &canvas, log("addParent"));
        QObject::connect(&canvas, &V::linkNodeToParent, &canvas, log("linkNodeToParent"));
        QObject::connect(&canvas, &V::addReferenceEdge, &canvas, log("addReferenceEdge"));
        QObject::connect(&canvas, &V::setNodeColor, &canvas, log("colors"));
        QObject::connect(&canvas, &V::unlinkNode, &canvas, log("unlink"));
        QObject::connect(&canvas, &V::onDeleteOnlyNode, &canvas, log("deleteOnlyNode"));
        QObject::connect(&canvas, &V::onDeleteNode, &canvas, log("deleteNode"));
        QObject::connect(&canvas, &V::toggleCollapsed, &canvas, log("toggleFold"));
        QObject::connect(&canvas, &V::deleteReferenceEdge, &canvas, log("deleteEdge"));
    }

    CanvasCommands& commands() { return *canvas.menus()->commands(); }
    // The aim must be set before building, as the entries are aimed at it; the caller takes the
    // menu, either in a unique_ptr or handed to popUpMenu.
    QMenu* nodeMenu(const QString& id) {
        commands().aimAtNode(id);
        return buildNodeMenu(commands(), scheme());
    }
    // Replaces hiddenCounts as well, so omitting the argument clears any folded counts.
    void select(const std::optional<QString>& id, QHash<QString, int> hiddenCounts = {}) {
        CanvasInputs inputs = canvas.inputs();
        inputs.selectedNodeId = id;
        inputs.hiddenCounts = std::move(hiddenCounts);
        canvas.setInputs(inputs);
    }

    MindMapCanvas canvas;
    QStringList logged;
};

} // namespace

class TestCanvasMenus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void colorLabelDropsTheNumber() {
        QCOMPARE(colorMenuLabel(AppLocalizationsEn()), QStringLiteral("Color"));
        QCOMPARE(colorMenuLabel(AppLocalizationsFr()), QStringLiteral("Couleur"));
    }

    // Unwired: only the listeners connected here exist, so "Add independent node" is on while the
    // picture entry stays off for want of one.
    void canvasMenuNeedsASelectionForChildAndParent() {
        Fixture f(false);
        QStringList log;
        using V = MindMapCanvas;
        QObject::connect(&f.canvas, &V::onAddStandaloneNode, &f.canvas, [&] { log << "standalone"; });
        QObject::connect(&f.canvas, &V::onAddChildToSelectedAt, &f.canvas,
                         [&](double x, double y) { log << QStringLiteral("child %1,%2").arg(x).arg(y); });
        QObject::connect(&f.canvas, &V::onAddParent, &f.canvas, [&] { log << "parent"; });
        // No picture callback: the entry is there but cannot be chosen.
        f.commands().aimAtPoint(QPointF(10, 20));
        std::unique_ptr<QMenu> menu(buildCanvasMenu(f.commands(), scheme()));
        QCOMPARE(describe(menu.get()),
                 QStringList({"Add independent node", "Add image node (off)", "Add child (off)",
                              "Add parent (off)", "Unfold all (off)"}));

        static const AppLocalizationsFr fr;
        f.canvas.setLocalizations(&fr);
        f.select(QStringLiteral("p"));
        f.commands().aimAtPoint(QPointF(-5, 7));
        menu.reset(buildCanvasMenu(f.commands(), scheme()));
        QCOMPARE(describe(menu.get()),
                 QStringList({"Ajouter un nœud indépendant", "Ajouter un nœud image (off)",
                              "Ajouter un enfant", "Ajouter un parent", "Tout déplier (off)"}));
        // The aimed point (-5, 7) travels with the signal, logged as "child -5,7".
        entry(menu.get(), "Ajouter un enfant")->trigger();
        QCOMPARE(log, QStringList({"child -5,7"}));
        f.canvas.setLocalizations(nullptr);

        // Unfold all needs a folded branch and a listener.
        f.select(QStringLiteral("p"), {{QStringLiteral("c"), 1}});
        f.commands().aimAtPoint(QPointF());
        menu.reset(buildCanvasMenu(f.commands(), scheme()));
        QCOMPARE(describe(menu.get()).last(), QStringLiteral("Unfold all (off)"));
        QObject::connect(&f.canvas, &V::unfoldAll, &f.canvas, [&] { log << "unfoldAll"; });
        f.commands().aimAtPoint(QPointF());
        menu.reset(buildCanvasMenu(f.commands(), scheme()));
        entry(menu.get(), "Unfold all")->trigger();
        QCOMPARE(log, QStringList({"child -5,7", "unfoldAll"}));
    }

    // Rows differ by what each node has: the root cannot be unlinked or deleted, p's picture gives
    // replace and remove and as a leaf it has no fold or "Delete only this node", and c's
    // collapsed state gives "Unfold branch".
    void nodeMenuEntries_data() {
        QTest::addColumn<QString>("nodeId");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("root with children")
            << "r"
            << QStringList({"Edit node", "Notes", "Time budget", "Node link", "Add image", "Add child",
                            "Add parent", "Link another node to this one", "Create an arrow to another node",
                            "Color", "Unlink from parent (off)", "Fold branch", "-",
                            "Delete only this node (off)", "Delete (off)"});
        QTest::newRow("leaf with picture")
            << "p"
            << QStringList({"Edit node", "Notes", "Time budget", "Node link", "Replace image", "Remove image",
                            "Add child", "Add parent", "Link another node to this one",
                            "Create an arrow to another node", "Color", "Unlink from parent", "-", "Delete"});
        QTest::newRow("free node with children")
            << "f"
            << QStringList({"Edit node", "Notes", "Time budget", "Node link", "Add image", "Add child",
                            "Add parent", "Link another node to this one", "Create an arrow to another node",
                            "Color", "Unlink from parent (off)", "Fold branch", "-", "Delete only this node",
                            "Delete"});
        QTest::newRow("folded child")
            << "c"
            << QStringList({"Edit node", "Notes", "Time budget", "Node link", "Add image", "Add child",
                            "Add parent", "Link another node to this one", "Create an arrow to another node",
                            "Color", "Unlink from parent", "Unfold branch", "-", "Delete only this node",
                            "Delete"});
    }

    void nodeMenuEntries() {
        QFETCH(QString, nodeId);
        QFETCH(QStringList, expected);
        Fixture f;
        std::unique_ptr<QMenu> menu(f.nodeMenu(nodeId));
        QCOMPARE(describe(menu.get()), expected);
        // Each entry is the canvas's own command, aimed at the node.
        for (const QAction* action : menu->actions())
            QVERIFY(action->isSeparator() || action->parent() == &f.commands());
        // deleteNode carries the aimed node id as its data.
        QCOMPARE(f.commands().deleteNode->data().toString(), nodeId);
    }

    void nodeMenuWithoutCallbacksHasEveryEntryDisabled() {
        Fixture f(false);
        static const AppLocalizationsFr fr;
        f.canvas.setLocalizations(&fr);
        std::unique_ptr<QMenu> menu(f.nodeMenu("c"));
        const QStringList entries = describe(menu.get());
        // 14, against 15 for the wired "folded child" row: the time budget is hidden, not just
        // disabled.
        QCOMPARE(entries.size(), 14); // no time budget without notes
        for (const QString& text : entries)
            QVERIFY2(text == "-" || text.endsWith(" (off)"), qPrintable(text));
        QCOMPARE(entries.first(), QStringLiteral("Modifier le nœud (off)"));
        QCOMPARE(entries.last(), QStringLiteral("Supprimer (off)"));
        f.canvas.setLocalizations(nullptr);
    }

    // Right-click opens the menu at the pointer; a real click on an entry runs it, once.
    void choosingAnEntryWithThePointerRunsIt() {
        Fixture f;
        QMenu* menu = f.nodeMenu("p");
        QPointer<QMenu> alive(menu);
        popUpMenu(menu, QPoint(200, 100));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QCOMPARE(menu->pos(), QPoint(200, 100));
        QAction* child = entry(menu, "Add child");
        QCOMPARE(menu->actionGeometry(child).height(), 48);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(child).center());
        QCOMPARE(f.logged, QStringList({"addChild"}));
        QTRY_VERIFY(alive.isNull()); // closed and deleted
        // The command outlives its menu.
        QVERIFY(f.commands().addChild->isEnabled());
    }

    // Neither a pointer click on disabled "Delete" nor a direct trigger of disabled "Unlink from
    // parent" reaches a listener.
    void aDisabledEntryCannotBeChosen() {
        Fixture f;
        QMenu* menu = f.nodeMenu("r");
        popUpMenu(menu, QPoint(10, 10));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry(menu, "Delete")).center());
        entry(menu, "Unlink from parent")->trigger();
        QVERIFY(f.logged.isEmpty());
        menu->close();
    }

    // A node that left the canvas, or a canvas that is gone, takes its entries' work with it.
    void entriesOfAVanishedNodeOrViewDoNothing() {
        auto f = std::make_unique<Fixture>();
        std::unique_ptr<QMenu> menu(f->nodeMenu("p"));
        f->commands().aimAtArrow("e");
        std::unique_ptr<QMenu> edgeMenu(buildReferenceEdgeMenu(f->commands(), scheme()));
        entry(menu.get(), "Add child")->trigger();
        QCOMPARE(f->logged, QStringList({"addChild"}));

        // The map now holds only r: p and arrow e are gone, so their entries log nothing when
        // triggered.
        CanvasInputs inputs = f->canvas.inputs();
        inputs.map = MapBuilder("m").root("r").build();
        inputs.visibleNodes = inputs.map.nodes();
        inputs.visibleEdges = {};
        f->canvas.setInputs(inputs);
        entry(menu.get(), "Remove image")->trigger();
        entry(edgeMenu.get(), "Delete")->trigger();
        QCOMPARE(f->logged, QStringList({"addChild"}));

        // Destroying the canvas destroys the commands that parent the actions, and Qt removes a
        // deleted action from every widget that lists it, so lookups find nothing.
        f.reset();
        QVERIFY(!entry(menu.get(), "Edit node"));
        QVERIFY(!entry(edgeMenu.get(), "Delete"));
    }

    void touchOverflowEntries() {
        Fixture f;
        // Without notes, no time budget.
        QObject::disconnect(&f.canvas, &MindMapCanvas::updateNodeNotes, nullptr, nullptr);
        f.commands().aimAtNode("r", true);
        std::unique_ptr<QMenu> root(buildTouchOverflowMenu(f.commands(), scheme()));
        QCOMPARE(describe(root.get()), QStringList({"Color", "Unlink from parent (off)", "Fold branch", "-",
                                                    "Delete only this node (off)", "Delete (off)"}));
        // The time budget, as in the desktop node menu, when notes can be edited.
        QObject::connect(&f.canvas, &MindMapCanvas::updateNodeNotes, &f.canvas, [] {});
        static const AppLocalizationsFr fr;
        f.canvas.setLocalizations(&fr);
        // The second argument aims for the touch overflow; its entries carry no icons, as the loop
        // below checks.
        f.commands().aimAtNode("p", true);
        std::unique_ptr<QMenu> leaf(buildTouchOverflowMenu(f.commands(), scheme()));
        const QString budget = fr.stageTimeBudget();
        QCOMPARE(describe(leaf.get()),
                 QStringList({budget, "Couleur", "Supprimer l'image", "Délier du parent", "-", "Supprimer"}));
        for (const QAction* action : leaf->actions())
            QVERIFY(action->icon().isNull());
        entry(leaf.get(), "Supprimer l'image")->trigger();
        QCOMPARE(f.logged, QStringList({"removeImage"}));
        f.canvas.setLocalizations(nullptr);
    }

    // Screen readers read menu entries by their visible text.
    void everyEntryHasAnAccessibleName() {
        Fixture f;
        static const AppLocalizationsFr fr;
        f.canvas.setLocalizations(&fr);
        QObject::disconnect(&f.canvas, &MindMapCanvas::updateNodeNotes, nullptr, nullptr);
        // A child with a picture and children: every entry but the time budget.
        CanvasInputs inputs = f.canvas.inputs();
        inputs.map = MapBuilder("m")
                         .root("r")
                         .node({.id = "p", .imageData = QByteArray("AAAA"), .parentId = QStringLiteral("r")})
                         .edge(ZarnEdge("e-r-p", "r", "p"))
                         .child("q", "p")
                         .build();
        inputs.visibleNodes = inputs.map.nodes();
        inputs.visibleEdges = inputs.map.edges();
        f.canvas.setInputs(inputs);
        QMenu* menu = f.nodeMenu("p");
        popUpMenu(menu, QPoint(0, 0));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(menu);
        QVERIFY(accessible);
        int named = 0;
        for (int i = 0; i < accessible->childCount(); ++i) {
            QAccessibleInterface* child = accessible->child(i);
            if (child->role() == QAccessible::Separator)
                continue;
            QVERIFY(!child->text(QAccessible::Name).isEmpty());
            ++named;
        }
        QCOMPARE(named, 14); // with "Fold branch"
        menu->close();
        f.canvas.setLocalizations(nullptr);
    }
};

QTEST_MAIN(TestCanvasMenus)
#include "tst_canvas_menus.moc"
