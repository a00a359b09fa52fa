#pragma once

#include "screen_fixture.h"
#include "screens/stage_screen.h"
#include "support/map_builder.h"
#include "widgets/canvas/mind_map_canvas.h"

#include <QList>
#include <QUrl>

// A talk with a linked, annotated node, a node whose link and notes are only blanks, and a mail
// link; opened in a real controller with the stage shown over a base page.
inline ZarnMap stageTalkMap() {
    return MapBuilder("m", "Talk")
        .root("r", "Opening", 0, 0)
        .node({.id = "a",
               .text = "Alpha: the argument in full",
               .positionX = 320,
               .positionY = -160,
               .notes = QString("  Remember the demo.\nThen the numbers.  "),
               .link = QString("  example.org/slides "),
               .parentId = QString("r")})
        .node({.id = "b",
               .text = "Blank details",
               .positionX = 320,
               .positionY = 160,
               .notes = QString(" \n \n"),
               .link = QString("   "),
               .parentId = QString("r")})
        .node({.id = "c",
               .text = "Questions",
               .positionX = -360,
               .positionY = 0,
               .link = QString("mailto:talks@example.org"),
               .parentId = QString("r")})
        .edge(ZarnEdge("e-r-a", "r", "a"))
        .edge(ZarnEdge("e-r-b", "r", "b"))
        .edge(ZarnEdge("e-r-c", "r", "c"))
        .build();
}

struct StageFixture : ScreenFixture {
    StageScreen* stage = nullptr;
    QList<QUrl> opened;
    bool openSucceeds = true;

    explicit StageFixture(QSize size = {1100, 800}, bool fullScreenOnOpen = false) {
        loadWith({stageTalkMap()});
        controller->openMap("m");
        pages->push(new QWidget); // the editor below
        stage = new StageScreen(*context);
        stage->setFullScreenOnOpen(fullScreenOnOpen);
        stage->setUrlOpener([this](const QUrl& url) {
            opened.append(url);
            return openSucceeds;
        });
        show(stage, size);
        QTRY_VERIFY(!stage->canvas()->nodeRectInViewport("a").isEmpty());
    }

    QPointF centreOf(const QString& id) const { return stage->canvas()->nodeRectInViewport(id).center(); }

    // A real click on the node as the canvas draws it.
    void clickNode(const QString& id) {
        QTest::mouseClick(stage->canvas(), Qt::LeftButton, {}, centreOf(id).toPoint());
        QApplication::processEvents();
    }
};
