/*
 * Checks the outline view end to end: outlineRows flattens a map into (node, depth) rows,
 * OutlineModel turns those rows into list items and decides between a one-row repaint and a full
 * reset from a ControllerChange, outlineLabelLines wraps and cuts a row label, and OutlinePanel
 * exposes the rows to tooltips, screen readers and mouse clicks. The helpers turn rows into
 * "id:depth" strings and build one small map shared by several tests, so an expected row order
 * reads as a plain string list.
 */
#include "l10n/app_localizations.h"
#include "state/controller_change.h"
#include "support/map_builder.h"
#include "widgets/outline/outline_delegate.h"
#include "widgets/outline/outline_model.h"
#include "widgets/outline/outline_panel.h"
#include "widgets/theme/color_scheme.h"

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

namespace {
// Renders each row as "id:depth", e.g. the child "a" one level below the root becomes "a:1", so a
// whole outline compares as one string list.
QStringList rowsText(const QList<OutlineRow>& rows) {
    QStringList out;
    for (const OutlineRow& row : rows)
        out.append(QStringLiteral("%1:%2").arg(row.nodeId).arg(row.depth));
    return out;
}

// Nodes are added in the order r, a, f, g, b: the root r with children a and b, and a free node f
// with child g. Tests below index map.nodes() by this order, so b is nodes[4].
ZarnMap sample() {
    return MapBuilder()
        .root("r", "Root")
        .child("a", "r", "A")
        .free("f", "F")
        .child("g", "f", "G")
        .child("b", "r", "B")
        .build();
}
} // namespace

class TestOutlinePanel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // b comes straight after a although f and g were added between them: the root's subtree is
    // listed first, children in node order, then each free node with its own subtree.
    void rowOrder() {
        QCOMPARE(rowsText(outlineRows(sample())), (QStringList{"r:0", "a:1", "b:1", "f:0", "g:1"}));
    }

    // Node o names a parent that does not exist; it is expected at depth 0 in the place its
    // addition gives it, between f and h, not moved to the end.
    void orphansAreTopLevelInNodeOrder() {
        ZarnMap map = MapBuilder()
                          .root("r")
                          .free("f")
                          .node({.id = "o", .parentId = QStringLiteral("gone")})
                          .free("h")
                          .build();
        QCOMPARE(rowsText(outlineRows(map)), (QStringList{"r:0", "f:0", "o:0", "h:0"}));
    }

    // r and c are each other's parent; the walk from the root must stop at the loop, so r appears
    // once at depth 0 and c once at depth 1.
    void parentLoopsEndAndListEachNodeOnce() {
        // The root given a parent inside its own subtree.
        ZarnMap map = MapBuilder()
                          .node({.id = "r", .parentId = QStringLiteral("c")})
                          .node({.id = "c", .parentId = QStringLiteral("r")})
                          .build()
                          .copyWith({.rootNodeId = QStringLiteral("r")});
        QCOMPARE(rowsText(outlineRows(map)), (QStringList{"r:0", "c:1"}));
    }

    // Rows for sample() are r, a, b, f, g, so b is row 2 and the selected a is row 1; the spies
    // are created after the first update so the initial fill is not counted.
    void oneChangedNodeUpdatesOneRow() {
        OutlineModel model;
        ZarnMap map = sample();
        model.update(map, QStringLiteral("a"));
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        QList<ZarnNode> nodes = map.nodes();
        nodes[4] = nodes[4].copyWith({.text = QStringLiteral("B2")});
        const ZarnMap edited = map.copyWith({.nodes = nodes});
        ControllerChange change;
        change.everything = false;
        change.mapId = map.id();
        change.nodesChanged = {QStringLiteral("b")};
        // The change names only b and is not marked as everything, so a text edit is expected to
        // emit one dataChanged for b's row and no reset.
        model.update(edited, QStringLiteral("a"), &change);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(changed.size(), 1);
        // The first argument of dataChanged is the top-left index; its row 2 is b's place in r, a,
        // b, f, g.
        QCOMPARE(changed[0][0].toModelIndex().row(), 2);
        QCOMPARE(model.index(2).data().toString(), QStringLiteral("B2"));

        // A selection change repaints the two rows involved.
        changed.clear();
        ControllerChange selection;
        selection.everything = false;
        selection.selectionOnly = true;
        selection.mapId = map.id();
        // Moving the selection from a (row 1) to g (row 4) changes no text, only the SelectedRole
        // of both rows, hence two dataChanged signals.
        model.update(edited, QStringLiteral("g"), &selection);
        QCOMPARE(changed.size(), 2);
        QVERIFY(!model.index(1).data(OutlineModel::SelectedRole).toBool());
        QVERIFY(model.index(4).data(OutlineModel::SelectedRole).toBool());

        // A new parent changes the shape: the list is rebuilt.
        nodes[4] = nodes[4].copyWith({.parentId = QStringLiteral("f")});
        // The change again names only b, exactly as for the text edit; the expected reset shows
        // that a new parentId is told apart from a text edit by the model itself, not by the
        // ControllerChange.
        change.nodesChanged = {QStringLiteral("b")};
        model.update(edited.copyWith({.nodes = nodes}), QStringLiteral("g"), &change);
        QCOMPARE(resets.size(), 1);
    }

    // A selected id that matches no node leaves every row's SelectedRole false rather than
    // failing.
    void unknownSelectionHighlightsNothing() {
        OutlineModel model;
        model.update(sample(), QStringLiteral("nope"));
        for (int row = 0; row < model.rowCount(); ++row)
            QVERIFY(!model.index(row).data(OutlineModel::SelectedRole).toBool());
    }

    // Whitespace-only text counts as empty for IsEmptyTextRole, but text with letters keeps its
    // surrounding spaces on display; the root r has child c, so HasChildrenRole is true for row 0.
    void blankTextIsAnEmptyNode() {
        OutlineModel model;
        model.update(MapBuilder().root("r", "   ").child("c", "r", " x ").build(), std::nullopt);
        QVERIFY(model.index(0).data(OutlineModel::IsEmptyTextRole).toBool());
        QVERIFY(!model.index(1).data(OutlineModel::IsEmptyTextRole).toBool());
        QCOMPARE(model.index(1).data().toString(), QStringLiteral(" x ")); // shown untrimmed
        QVERIFY(model.index(0).data(OutlineModel::HasChildrenRole).toBool());
    }

    // A wrapped row keeps every character: the space at the wrap stays on the first line.
    void rowsWrapAtSpacesWithoutLosingThem_data() {
        // Each row gives a label and the exact text expected on its first line, including the
        // trailing space or spaces at the wrap point.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("wrapAfter"); // the first line, as wide as the row
        QTest::newRow("at a space") << "if a function returns"
                                    << "if a function ";
        QTest::newRow("several spaces") << "if a   function returns"
                                        << "if a   function ";
        QTest::newRow("line break") << "first line\nsecond"
                                    << "first line\n";
    }

    // The width is the trimmed first line plus " re": e.g. "if a function re" fits, so the first
    // line can hold its words and the space after them but not the whole next word "returns",
    // which forces one wrap at that space.
    void rowsWrapAtSpacesWithoutLosingThem() {
        QFETCH(QString, text);
        QFETCH(QString, wrapAfter);
        QFont font;
        font.setPixelSize(14);
        const int width = QFontMetrics(font).horizontalAdvance(wrapAfter.trimmed() + QStringLiteral(" re"));
        const OutlineLabelLines lines = outlineLabelLines(text, font, width);
        QCOMPARE(lines.lines.size(), 2);
        QVERIFY(!lines.cut);
        // Joining the lines must give back the text minus its newline: spaces at the wrap stay,
        // while a hard line break ends a line without being kept in it.
        QCOMPARE(lines.lines.join(QString()), QString(text).remove(u'\n'));
    }

    // A row cut short ends with an ellipsis and shows its whole text as a tooltip.
    void aCutRowShowsItsWholeText() {
        const QString longText = QStringLiteral(
            "A node whose text goes on and on, far longer than two lines of the outline can hold");
        QFont font;
        font.setPixelSize(14);
        // At 160 px a text this long needs more than two lines, so it is cut and its last line
        // ends with the ellipsis character U+2026.
        const OutlineLabelLines lines = outlineLabelLines(longText, font, 160);
        QVERIFY(lines.cut);
        QVERIFY(lines.lines.last().endsWith(QChar(0x2026)));

        OutlinePanel panel;
        panel.setLook(AppLocalizationsEn(), ColorScheme::fromSeed(ColorScheme::appSeed(), false));
        panel.resize(280, 400);
        panel.setMap(MapBuilder().root("r", "Root").child("a", "r", longText).build(), std::nullopt);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QWidget* viewport = panel.view()->viewport();
        // Sends a tooltip help event 40 px left of a row's centre and returns the text shown, or
        // an empty string when no tooltip appears; hiding first keeps a tooltip from the previous
        // call from being read as this row's answer.
        const auto tipAt = [&](int row) {
            QToolTip::hideText();
            const QPoint at = panel.view()->visualRect(panel.model()->index(row)).center() - QPoint(40, 0);
            QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
            QApplication::sendEvent(viewport, &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        QCOMPARE(tipAt(0), QString()); // "Root" fits
        QCOMPARE(tipAt(1), longText);
    }

    // Each row reaches a screen reader as a named item holding its two named buttons.
    void rowsAndTheirButtonsAreNamed() {
        OutlinePanel panel;
        const AppLocalizationsFr fr;
        panel.setLook(fr, ColorScheme::fromSeed(ColorScheme::appSeed(), false));
        panel.resize(320, 400);
        panel.setMap(MapBuilder().root("r", "Root").child("a", "r", "  ").build(), QString("a"));
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(panel.view());
        QCOMPARE(list->childCount(), 2);
        QAccessibleInterface* root = list->child(0);
        QAccessibleInterface* blank = list->child(1);
        QCOMPARE(root->text(QAccessible::Name), QStringLiteral("Root"));
        QCOMPARE(blank->text(QAccessible::Name), fr.editorEmptyNode());
        QVERIFY(blank->state().selected && !root->state().selected);
        QCOMPARE(list->indexOfChild(blank), 1);
        QCOMPARE(blank->parent(), list);
        QCOMPARE(blank->childCount(), 2);
        QCOMPARE(blank->child(0)->text(QAccessible::Name), fr.editNode());
        QCOMPARE(blank->child(1)->text(QAccessible::Name), fr.addChild());
        QCOMPARE(blank->child(1)->role(), QAccessible::Button);
        QCOMPARE(blank->child(1)->parent(), blank);
        QVERIFY(blank->rect().contains(blank->child(1)->rect()));

        QSignalSpy added(&panel, &OutlinePanel::addChildRequested);
        // Pressing the add button through the accessibility action must emit the same
        // addChildRequested a click does, carrying the row's node id.
        blank->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(added.size(), 1);
        QCOMPARE(added.last().at(0).toString(), QStringLiteral("a"));
    }

    // Row 1 is node a. A click 60 px left of the centre lands on the label and selects the row;
    // the button rectangles come from OutlineDelegate so the clicks hit them exactly; a double
    // click on the label is a second way to request an edit.
    void clicksReachThePanelActions() {
        OutlinePanel panel;
        panel.setLook(AppLocalizationsEn(), ColorScheme::fromSeed(ColorScheme::appSeed(), false));
        panel.resize(320, 400);
        panel.setMap(sample(), std::nullopt);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QSignalSpy selected(&panel, &OutlinePanel::nodeSelected);
        QSignalSpy added(&panel, &OutlinePanel::addChildRequested);
        QSignalSpy edited(&panel, &OutlinePanel::editRequested);
        QWidget* viewport = panel.view()->viewport();
        const QRect row = panel.view()->visualRect(panel.model()->index(1));

        QTest::mouseClick(viewport, Qt::LeftButton, {}, row.center() - QPoint(60, 0));
        QCOMPARE(selected.last().at(0).toString(), QStringLiteral("a"));
        QTest::mouseClick(viewport, Qt::LeftButton, {}, OutlineDelegate::addRect(row).center());
        QCOMPARE(added.last().at(0).toString(), QStringLiteral("a"));
        QTest::mouseClick(viewport, Qt::LeftButton, {}, OutlineDelegate::editRect(row).center());
        QCOMPARE(edited.size(), 1);
        // The add-button click before it left the count unchanged, so only the label click and the
        // edit button account for the two selections.
        QCOMPARE(selected.size(), 2); // the edit button selects first
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, row.center() - QPoint(60, 0));
        QCOMPARE(edited.size(), 2);
    }
};

// QTEST_MAIN builds the QApplication the widgets need and runs each private slot as a test.
QTEST_MAIN(TestOutlinePanel)
#include "tst_outline_panel.moc"
