#pragma once

#include "support/map_builder.h"

// A talk: root "r" with two right-side branches (b below a on screen, listed first), a collapsed
// left branch with a hidden child, and two free trees.
//   right: a (y -200) > a1, a2 ; b (y 200)       left: c (collapsed) > c1
//   free: f > f1 ; g
inline ZarnMap talkRouteMap() {
    return MapBuilder("talk", "Talk")
        .root("r", "Opening", 0, 0)
        .child("b", "r", "Second (2 mn)", 400, 200)
        .child("a", "r", "First", 400, -200)
        .child("a2", "a", "A two", 700, -100)
        .child("a1", "a", "A one", 700, -300)
        .node({.id = "c",
               .text = "Left",
               .positionX = -500,
               .isCollapsed = true,
               .notes = QString("(90 s)"),
               .parentId = QString("r")})
        .child("c1", "c", "Hidden", -800, 0)
        .free("f", "Free", 0, 900)
        .child("f1", "f", "Free child", 300, 900)
        .free("g", "Aside", 0, 1200)
        .build();
}
