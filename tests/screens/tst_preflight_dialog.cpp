#include "screen_fixture.h"
#include "state/zarn_map_controller.h"
#include "support/map_builder.h"
#include "widgets/editor/preflight_dialog.h"

#include <QLabel>
#include <QListWidget>

class TestPreflightDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aClickedFindingSelectsItsNode() {
        ScreenFixture f;
        f.loadWith({MapBuilder("m", "Talk")
                        .root("r", "Opening", 0, 0)
                        .child("empty", "r", " ", 400, 0)
                        .node({.id = "bare",
                               .text = "Slides",
                               .positionX = 400,
                               .positionY = 200,
                               .link = QString("example.org"),
                               .parentId = QString("r")})
                        .build()});
        f.controller->openMap("m");
        QWidget parent;
        openPreflightDialog(*f.context, nullptr, &parent);
        auto* dialog = ScreenFixture::openDialog<PreflightDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->summary()->text(), QString("2 things to check before presenting"));
        QCOMPARE(dialog->list()->count(), 2);
        QCOMPARE(dialog->list()->item(1)->text(), QString("Link without a scheme: example.org"));
        const QRect row = dialog->list()->visualItemRect(dialog->list()->item(1));
        QTest::mouseClick(dialog->list()->viewport(), Qt::LeftButton, {}, row.center());
        QCOMPARE(f.controller->selectedNodeId().value_or(QString()), QString("bare"));
        QVERIFY(dialog->isVisible()); // stays open while the map is fixed
        dialog->close();
    }
};

QTEST_MAIN(TestPreflightDialog)
#include "tst_preflight_dialog.moc"
