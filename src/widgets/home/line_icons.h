#pragma once

#include <QColor>
#include <QIcon>

// Small outlined icons drawn from vector paths in one colour, so they stay crisp at any scale and
// follow the colour scheme.
namespace line_icons {

enum class Icon {
    settings,
    trash,
    home,
    sweep,
    upload,
    plus,
    file,
    document,
    tree,
    search,
    sort,
    refresh,
    moreVertical,
    tag,
    mail,
    copyright,
    heart,
    archive,
    unarchive,
    back,
    dropDown,
    close,
};

QIcon icon(Icon which, const QColor& color);
QPixmap pixmap(Icon which, const QColor& color, int size, qreal devicePixelRatio = 1.0);

} // namespace line_icons
