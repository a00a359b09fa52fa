#pragma once

#include <QColor>
#include <QIcon>

// Line icons of the canvas menus and the touch action bar, drawn in one colour so they follow the
// theme without an icon set on disk.
enum class MenuIcon {
    addBox,
    addPhoto,
    tree,
    moveDown,
    pencil,
    notes,
    openInNew,
    image,
    hideImage,
    link,
    arrowOutward,
    palette,
    linkOff,
    split,
    bin,
    moreHorizontal,
    fold,
    unfold,
    timer,
};

QIcon menuIcon(MenuIcon icon, const QColor& color);
