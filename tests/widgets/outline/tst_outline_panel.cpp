#include "l10n/app_localizations.h"
#include "state/controller_change.h"
#include "support/map_builder.h"
#include "widgets/outline/outline_delegate.h"
#include "widgets/outline/outline_model.h"
#include "widgets/outline/outline_panel.h"
#include "widgets/theme/color_scheme.h"

#include <QSignalSpy>
#include <QTest>

namespace {
QStringList rowsText(const QList<OutlineRow>& rows) {
    QStringList out;
    for (const OutlineRow& row : rows)
        out.append(QStringLiteral("%1:%2").arg(row.nodeId).arg(row.depth));
    return out;
}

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
    void rowOrder() {
        QCOMPARE(rowsText(outlineRows(sample())), (QStringList{"r:0", "a:1", "b:1", "f:0", "g:1"}));
    }

    void orphansAreTopLevelInNodeOrder() {
        ZarnMap map = MapBuilder()
                          .root("r")
                          .free("f")
                          .node({.id = "o", .parentId = QStringLiteral("gone")})
                          .free("h")
                          .build();
        QCOMPARE(rowsText(outlineRows(map)), (QStringList{"r:0", "f:0", "o:0", "h:0"}));
    }

    void parentLoopsEndAndListEachNodeOnce() {
        // The root given a parent inside its own subtree.
        ZarnMap map = MapBuilder()
                          .node({.id = "r", .parentId = QStringLiteral("c")})
                          .node({.id = "c", .parentId = QStringLiteral("r")})
                          .build()
                          .copyWith({.rootNodeId = QStringLiteral("r")});
        QCOMPARE(rowsText(outlineRows(map)), (QStringList{"r:0", "c:1"}));
    }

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
        model.update(edited, QStringLiteral("a"), &change);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed[0][0].toModelIndex().row(), 2);
        QCOMPARE(model.index(2).data().toString(), QStringLiteral("B2"));

        // A selection change repaints the two rows involved.
        changed.clear();
        ControllerChange selection;
        selection.everything = false;
        selection.selectionOnly = true;
        selection.mapId = map.id();
        model.update(edited, QStringLiteral("g"), &selection);
        QCOMPARE(changed.size(), 2);
        QVERIFY(!model.index(1).data(OutlineModel::SelectedRole).toBool());
        QVERIFY(model.index(4).data(OutlineModel::SelectedRole).toBool());

        // A new parent changes the shape: the list is rebuilt.
        nodes[4] = nodes[4].copyWith({.parentId = QStringLiteral("f")});
        change.nodesChanged = {QStringLiteral("b")};
        model.update(edited.copyWith({.nodes = nodes}), QStringLiteral("g"), &change);
        QCOMPARE(resets.size(), 1);
    }

    void unknownSelectionHighlightsNothing() {
        OutlineModel model;
        model.update(sample(), QStringLiteral("nope"));
        for (int row = 0; row < model.rowCount(); ++row)
            QVERIFY(!model.index(row).data(OutlineModel::SelectedRole).toBool());
    }

    void blankTextIsAnEmptyNode() {
        OutlineModel model;
        model.update(MapBuilder().root("r", "   ").child("c", "r", " x ").build(), std::nullopt);
        QVERIFY(model.index(0).data(OutlineModel::IsEmptyTextRole).toBool());
        QVERIFY(!model.index(1).data(OutlineModel::IsEmptyTextRole).toBool());
        QCOMPARE(model.index(1).data().toString(), QStringLiteral(" x ")); // shown untrimmed
        QVERIFY(model.index(0).data(OutlineModel::HasChildrenRole).toBool());
    }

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
        QCOMPARE(selected.size(), 2); // the edit button selects first
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, row.center() - QPoint(60, 0));
        QCOMPARE(edited.size(), 2);
    }
};

QTEST_MAIN(TestOutlinePanel)
#include "tst_outline_panel.moc"
