#include "l10n/app_localizations.h"
#include "widgets/canvas_menus/canvas_menus.h"
#include "widgets/theme/color_scheme.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <memory>

Q_DECLARE_METATYPE(NodeMenuFacts)

namespace {

const ColorScheme& scheme() {
    static const ColorScheme light = ColorScheme::fromSeed(ColorScheme::appSeed(), false);
    return light;
}

// Entries as the user sees them: visible text, "-" for a divider, "(off)" after a disabled one.
QStringList describe(const QMenu* menu) {
    QStringList entries;
    for (const QAction* action : menu->actions()) {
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

NodeCommandHandlers allHandlers(QStringList& log) {
    auto record = [&log](const char* name) { return [&log, name] { log << QString::fromLatin1(name); }; };
    NodeCommandHandlers h;
    h.edit = record("edit");
    h.notes = record("notes");
    h.link = record("link");
    h.image = record("image");
    h.removeImage = record("removeImage");
    h.addChild = record("addChild");
    h.addParent = record("addParent");
    h.startHierarchyLink = record("startHierarchyLink");
    h.startReferenceArrow = record("startReferenceArrow");
    h.colors = record("colors");
    h.unlink = record("unlink");
    h.deleteOnlyNode = record("deleteOnlyNode");
    h.deleteNode = record("deleteNode");
    h.toggleFold = record("toggleFold");
    return h;
}

} // namespace

class TestCanvasMenus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void colorLabelDropsTheNumber() {
        QCOMPARE(colorMenuLabel(AppLocalizationsEn()), QStringLiteral("Color"));
        QCOMPARE(colorMenuLabel(AppLocalizationsFr()), QStringLiteral("Couleur"));
    }

    void canvasMenuNeedsASelectionForChildAndParent() {
        QStringList log;
        CanvasMenuContext context;
        context.addStandaloneNode = [&] { log << "standalone"; };
        context.addChildToSelected = [&] { log << "child"; };
        context.addParent = [&] { log << "parent"; };
        // No picture callback: the entry is there but cannot be chosen.
        std::unique_ptr<QMenu> menu(buildCanvasMenu(context, AppLocalizationsEn(), scheme(), nullptr));
        QCOMPARE(describe(menu.get()),
                 QStringList({"Add independent node", "Add image node (off)", "Add child (off)",
                              "Add parent (off)", "Unfold all (off)"}));

        context.hasSelection = true;
        menu.reset(buildCanvasMenu(context, AppLocalizationsFr(), scheme(), nullptr));
        QCOMPARE(describe(menu.get()),
                 QStringList({"Ajouter un nœud indépendant", "Ajouter un nœud image (off)",
                              "Ajouter un enfant", "Ajouter un parent", "Tout déplier (off)"}));
        entry(menu.get(), "Ajouter un enfant")->trigger();
        QCOMPARE(log, QStringList({"child"}));

        // Unfold all needs a folded branch and a handler.
        context.hasFolds = true;
        menu.reset(buildCanvasMenu(context, AppLocalizationsEn(), scheme(), nullptr));
        QCOMPARE(describe(menu.get()).last(), QStringLiteral("Unfold all (off)"));
        context.unfoldAll = [&] { log << "unfoldAll"; };
        menu.reset(buildCanvasMenu(context, AppLocalizationsEn(), scheme(), nullptr));
        entry(menu.get(), "Unfold all")->trigger();
        QCOMPARE(log, QStringList({"child", "unfoldAll"}));
    }

    void nodeMenuEntries_data() {
        QTest::addColumn<NodeMenuFacts>("facts");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("root with children")
            << NodeMenuFacts{.isRoot = true, .hasChildren = true}
            << QStringList({"Edit node", "Notes", "Node link", "Add image", "Add child", "Add parent",
                            "Link another node to this one", "Create an arrow to another node", "Color",
                            "Unlink from parent (off)", "Fold branch", "-", "Delete only this node (off)",
                            "Delete (off)"});
        QTest::newRow("leaf with picture")
            << NodeMenuFacts{.hasParent = true, .hasImage = true}
            << QStringList({"Edit node", "Notes", "Node link", "Replace image", "Remove image", "Add child",
                            "Add parent", "Link another node to this one", "Create an arrow to another node",
                            "Color", "Unlink from parent", "-", "Delete"});
        QTest::newRow("free node with children")
            << NodeMenuFacts{.hasChildren = true}
            << QStringList({"Edit node", "Notes", "Node link", "Add image", "Add child", "Add parent",
                            "Link another node to this one", "Create an arrow to another node", "Color",
                            "Unlink from parent (off)", "Fold branch", "-", "Delete only this node",
                            "Delete"});
        QTest::newRow("folded child")
            << NodeMenuFacts{.hasParent = true, .hasChildren = true, .isCollapsed = true}
            << QStringList({"Edit node", "Notes", "Node link", "Add image", "Add child", "Add parent",
                            "Link another node to this one", "Create an arrow to another node", "Color",
                            "Unlink from parent", "Unfold branch", "-", "Delete only this node", "Delete"});
    }

    void nodeMenuEntries() {
        QFETCH(NodeMenuFacts, facts);
        QFETCH(QStringList, expected);
        QStringList log;
        std::unique_ptr<QMenu> menu(
            buildNodeMenu({facts, allHandlers(log)}, AppLocalizationsEn(), scheme(), nullptr));
        QCOMPARE(describe(menu.get()), expected);
    }

    void nodeMenuWithoutCallbacksHasEveryEntryDisabled() {
        std::unique_ptr<QMenu> menu(buildNodeMenu({NodeMenuFacts{.hasParent = true, .hasChildren = true}, {}},
                                                  AppLocalizationsFr(), scheme(), nullptr));
        const QStringList entries = describe(menu.get());
        QCOMPARE(entries.size(), 14);
        for (const QString& text : entries)
            QVERIFY2(text == "-" || text.endsWith(" (off)"), qPrintable(text));
        QCOMPARE(entries.first(), QStringLiteral("Modifier le nœud (off)"));
        QCOMPARE(entries.last(), QStringLiteral("Supprimer (off)"));
    }

    // Right-click opens the menu at the pointer; a real click on an entry runs it, once.
    void choosingAnEntryWithThePointerRunsIt() {
        QStringList log;
        QMenu* menu = buildNodeMenu({NodeMenuFacts{.hasParent = true}, allHandlers(log)},
                                    AppLocalizationsEn(), scheme(), nullptr);
        QPointer<QMenu> alive(menu);
        popUpMenu(menu, QPoint(200, 150));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QCOMPARE(menu->pos(), QPoint(200, 150));
        QAction* arrow = entry(menu, "Create an arrow to another node");
        QCOMPARE(menu->actionGeometry(arrow).height(), 48);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(arrow).center());
        QCOMPARE(log, QStringList({"startReferenceArrow"}));
        QTRY_VERIFY(alive.isNull()); // closed and deleted
    }

    void aDisabledEntryCannotBeChosen() {
        QStringList log;
        QMenu* menu = buildNodeMenu({NodeMenuFacts{.isRoot = true}, allHandlers(log)}, AppLocalizationsEn(),
                                    scheme(), nullptr);
        popUpMenu(menu, QPoint(10, 10));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry(menu, "Delete")).center());
        entry(menu, "Unlink from parent")->trigger();
        QVERIFY(log.isEmpty());
        menu->close();
    }

    void entriesOfAVanishedViewDoNothing() {
        QStringList log;
        auto view = std::make_unique<QObject>();
        std::unique_ptr<QMenu> menu(
            buildNodeMenu({NodeMenuFacts{}, allHandlers(log)}, AppLocalizationsEn(), scheme(), view.get()));
        std::unique_ptr<QMenu> edgeMenu(
            buildReferenceEdgeMenu([&] { log << "deleteEdge"; }, AppLocalizationsEn(), scheme(), view.get()));
        entry(menu.get(), "Notes")->trigger();
        QCOMPARE(log, QStringList({"notes"}));
        view.reset();
        entry(menu.get(), "Edit node")->trigger();
        entry(edgeMenu.get(), "Delete")->trigger();
        QCOMPARE(log, QStringList({"notes"}));
    }

    void touchOverflowEntries() {
        QStringList log;
        std::unique_ptr<QMenu> root(
            buildTouchOverflowMenu({NodeMenuFacts{.isRoot = true, .hasChildren = true}, allHandlers(log)},
                                   AppLocalizationsEn(), scheme(), nullptr));
        QCOMPARE(describe(root.get()), QStringList({"Color", "Unlink from parent (off)", "Fold branch", "-",
                                                    "Delete only this node (off)", "Delete (off)"}));
        // The time budget, as in the desktop node menu, when notes can be edited.
        NodeCommandHandlers withBudget = allHandlers(log);
        withBudget.timeBudget = [&log] { log << QStringLiteral("timeBudget"); };
        std::unique_ptr<QMenu> leaf(
            buildTouchOverflowMenu({NodeMenuFacts{.hasParent = true, .hasImage = true}, withBudget},
                                   AppLocalizationsFr(), scheme(), nullptr));
        const QString budget = AppLocalizationsFr().stageTimeBudget();
        QCOMPARE(describe(leaf.get()),
                 QStringList({budget, "Couleur", "Supprimer l'image", "Délier du parent", "-", "Supprimer"}));
        for (const QAction* action : leaf->actions())
            QVERIFY(action->icon().isNull());
        entry(leaf.get(), budget)->trigger();
        QCOMPARE(log, QStringList({"timeBudget"}));
    }

    // Screen readers read menu entries by their visible text.
    void everyEntryHasAnAccessibleName() {
        QStringList log;
        QMenu* menu = buildNodeMenu(
            {NodeMenuFacts{.hasParent = true, .hasChildren = true, .hasImage = true}, allHandlers(log)},
            AppLocalizationsFr(), scheme(), nullptr);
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
    }
};

QTEST_MAIN(TestCanvasMenus)
#include "tst_canvas_menus.moc"
