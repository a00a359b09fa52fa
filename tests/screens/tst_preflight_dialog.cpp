/*
 * Tests the preflight dialog: each test loads a map into a ScreenFixture, opens it, opens the
 * dialog over a local parent widget, and waits for isBusy to clear before reading the summary, the
 * list and the findings. The tests check that a click on a finding selects its node or reference
 * document, that reaching a node inside a folded branch unfolds the branch, and that the check
 * runs while the interface stays responsive. They also check that a change to the map during the
 * check makes it run again, and that a result arriving after the dialog was closed creates
 * nothing.
 */
#include "screen_fixture.h"
#include "state/zarn_map_controller.h"
#include "support/map_builder.h"
#include "widgets/editor/preflight_dialog.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QThreadPool>

namespace {

// Encodes a square of a single colour as base64 PNG, the form a node's imageData takes in these
// maps.
QByteArray pngBase64(int side) {
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer must be open for writing before save can fill the bytes.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toBase64();
}

// A root with `count` picture children; every tenth picture does not decode.
ZarnMap picturesMap(int count) {
    MapBuilder builder("m", "Pictures");
    builder.root("r", "Album", 0, 0);
    const QByteArray good = pngBase64(400);
    // This is valid base64 but not a picture, so it can only fail to decode.
    const QByteArray broken = QByteArray("not a picture").toBase64();
    // The broken pictures are numbers 3, 13, 23 and so on. That gives 20 broken pictures out of
    // 200, 10 out of 100 and 4 out of 40, stacked 100 px apart.
    for (int i = 0; i < count; ++i) {
        builder.node({.id = QString("p%1").arg(i),
                      .text = QString("Picture %1").arg(i),
                      .positionX = 400,
                      .positionY = double(i * 100),
                      .imageData = i % 10 == 3 ? broken : good,
                      .imageMimeType = QString("image/png"),
                      .parentId = QString("r")});
    }
    return builder.build();
}

} // namespace

class TestPreflightDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A blank child and a link without a scheme give two findings. A click on the centre of the
    // second row selects the node "bare" and leaves the dialog open.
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
        // QTRY_VERIFY keeps processing events until the check is done.
        QTRY_VERIFY(!dialog->isBusy());
        QCOMPARE(dialog->summary()->text(), QString("2 things to check before presenting"));
        QCOMPARE(dialog->list()->count(), 2);
        QCOMPARE(dialog->list()->item(1)->text(), QString("Slides\nLink without a scheme: example.org"));
        const QRect row = dialog->list()->visualItemRect(dialog->list()->item(1));
        // visualItemRect is in viewport coordinates, so the click is sent to the viewport.
        QTest::mouseClick(dialog->list()->viewport(), Qt::LeftButton, {}, row.center());
        QCOMPARE(f.controller->selectedNodeId().value_or(QString()), QString("bare"));
        QVERIFY(dialog->isVisible()); // stays open while the map is fixed
        dialog->close();
    }

    // A document that cannot be previewed is named with its own mark; a click shows it.
    void aDocumentFindingShowsTheDocument() {
        ScreenFixture f;
        f.loadWith({MapBuilder("m", "Talk")
                        .root("r", "Opening", 0, 0)
                        .node({.id = "words",
                               .text = "Read more",
                               .positionX = 400,
                               .link = QString("not a url"),
                               .parentId = QString("r")})
                        .document(ReferenceDocument(
                            {.id = "doc", .name = "handout.pdf", .data = QByteArray("broken").toBase64()}))
                        .build()});
        f.controller->openMap("m");
        QWidget parent;
        openPreflightDialog(*f.context, nullptr, &parent);
        // The dialog is found as a child of the parent widget passed to openPreflightDialog.
        auto* dialog = parent.findChild<PreflightDialog*>();
        QTRY_VERIFY(!dialog->isBusy());
        QCOMPARE(dialog->list()->count(), 2);
        QCOMPARE(dialog->list()->item(0)->text(),
                 QString("Read more\nLink that is not an address: not a url"));
        QCOMPARE(dialog->list()->item(1)->text(),
                 QString("handout.pdf\nDocument that cannot be previewed: damaged or unreadable"));
        // Both the node row and the document row carry an icon.
        QVERIFY(!dialog->list()->item(0)->icon().isNull());
        QVERIFY(!dialog->list()->item(1)->icon().isNull());
        const QRect row = dialog->list()->visualItemRect(dialog->list()->item(1));
        QTest::mouseClick(dialog->list()->viewport(), Qt::LeftButton, {}, row.center());
        // A click on the document finding turns on the reference document view and selects "doc".
        QVERIFY(f.controller->showReferenceDocuments());
        QCOMPARE(f.controller->selectedReferenceDocumentId().value_or(QString()), QString("doc"));
        dialog->close();
    }

    // The only finding is the blank child "empty" inside the collapsed node "folded". Emitting
    // nodeRequested for it selects that child and unfolds its parent.
    void aFindingInAFoldedBranchOpensIt() {
        ScreenFixture f;
        f.loadWith({MapBuilder("m", "Talk")
                        .root("r", "Opening", 0, 0)
                        .node({.id = "folded",
                               .text = "Part",
                               .positionX = 400,
                               .isCollapsed = true,
                               .parentId = QString("r")})
                        .edge(ZarnEdge("e-r-folded", "r", "folded"))
                        .child("empty", "folded", " ", 800, 0)
                        .build()});
        f.controller->openMap("m");
        QWidget parent;
        openPreflightDialog(*f.context, nullptr, &parent);
        auto* dialog = parent.findChild<PreflightDialog*>();
        QTRY_VERIFY(!dialog->isBusy());
        QCOMPARE(dialog->findings().size(), 1);
        // The signal is emitted directly instead of clicking, with the node id of the first
        // finding.
        Q_EMIT dialog->nodeRequested(dialog->findings().first().nodeId);
        QCOMPARE(f.controller->selectedNodeId().value_or(QString()), QString("empty"));
        QVERIFY(!f.controller->selectedMap()->findNode("folded")->isCollapsed());
        dialog->close();
    }

    // Pictures are decoded on a worker: the dialog opens busy and the findings follow.
    void theCheckRunsOffTheInterfaceThread() {
        // With 200 pictures there are 20 broken ones. Before any events are processed, the dialog
        // is busy, shows the checking text and hides its list.
        ScreenFixture f;
        f.loadWith({picturesMap(200)});
        f.controller->openMap("m");
        QWidget parent;
        openPreflightDialog(*f.context, nullptr, &parent);
        auto* dialog = parent.findChild<PreflightDialog*>(); // no events yet
        QVERIFY(dialog);
        QVERIFY(dialog->isBusy());
        QCOMPARE(dialog->summary()->text(), f.l10nEn.editorPreflightChecking());
        QVERIFY(!dialog->list()->isVisible());

        // Decoding 200 pictures gets up to 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isBusy(), 20000);
        QCOMPARE(dialog->findings().size(), 20);
        QVERIFY(
            std::all_of(dialog->findings().cbegin(), dialog->findings().cend(),
                        [](const PreflightFinding& x) { return x.kind == PreflightKind::brokenPicture; }));
        QVERIFY(dialog->list()->isVisible());
        dialog->close();
    }

    // A result for a map that changed while it was checked is not shown: the check runs again.
    void aChangeDuringTheCheckRunsItAgain() {
        ScreenFixture f;
        f.loadWith({picturesMap(40)});
        f.controller->openMap("m");
        QWidget parent;
        openPreflightDialog(*f.context, nullptr, &parent);
        auto* dialog = parent.findChild<PreflightDialog*>(); // no events yet
        QVERIFY(dialog);
        f.controller->deleteNode("p3", false); // one broken picture fewer
        QVERIFY(dialog->isBusy());
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isBusy(), 20000);
        // The four broken pictures p3, p13, p23 and p33 drop to three after p3 is deleted; four
        // findings would mean the outdated result was shown.
        QCOMPARE(dialog->findings().size(), 3);
        dialog->close();
    }

    // Closed before the result: the late result reaches nobody.
    void closingDuringTheCheckDropsTheResult() {
        ScreenFixture f;
        f.loadWith({picturesMap(100)});
        f.controller->openMap("m");
        QWidget parent;
        openPreflightDialog(*f.context, nullptr, &parent);
        // QPointer becomes null when the dialog is destroyed, which QTRY_VERIFY waits for.
        QPointer<PreflightDialog> dialog = parent.findChild<PreflightDialog*>();
        QVERIFY(dialog);
        dialog->close();
        QTRY_VERIFY(!dialog);
        // Lets every task in the global pool finish, and processEvents then delivers anything it
        // queued, before the test checks that no dialog reappeared.
        QThreadPool::globalInstance()->waitForDone();
        QApplication::processEvents();
        QVERIFY(!parent.findChild<PreflightDialog*>());
    }
};

QTEST_MAIN(TestPreflightDialog)
#include "tst_preflight_dialog.moc"
