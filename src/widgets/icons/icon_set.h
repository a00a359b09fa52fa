#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// Every icon of the program: line glyphs on a 24-unit grid, drawn in one colour so they follow the
// theme without an icon set on disk. Menus and the home screen use the finer stroke (1.8 units), the
// editor and the stage the regular one (2 units); where one meaning was drawn in both weights with
// slightly different shapes, the fine one carries the suffix "Fine" (the menus' picture is "photo").
enum class Glyph {
    // Regular stroke: editor, panels, inline editor, stage.
    back,
    undo,
    redo,
    folder,
    folderFilled,
    paperClip,
    sidebar,
    sidebarFilled,
    save,
    share,
    printer,
    fullScreen,
    exitFullScreen,
    centerFocus,
    moreVertical,
    pdfDocument,
    textDocument,
    genericFile,
    picture,
    polyline,
    pencil,
    addCircle,
    tree,
    smallCircle,
    close,
    error,
    bold,
    italic,
    underline,
    textSize,
    textScale,
    bulletList,
    play,
    pause,
    replay,
    openInNew,
    presenter,
    preflight,
    // Fine stroke: canvas menus and the touch action bar.
    addBox,
    addPhoto,
    addChild,
    moveDown,
    pencilFine,
    notes,
    openInNewFine,
    photo,
    hidePhoto,
    link,
    linkOff,
    arrowOutward,
    palette,
    split,
    bin,
    moreHorizontal,
    fold,
    unfold,
    timer,
    // Fine outlines: home and settings screens.
    settings,
    trash,
    home,
    sweep,
    upload,
    plus,
    fileFine,
    documentFine,
    treeFine,
    search,
    sort,
    refresh,
    moreVerticalFine,
    tag,
    mail,
    copyright,
    heart,
    archive,
    unarchive,
    backFine,
};

inline constexpr int kGlyphCount = int(Glyph::backFine) + 1;

// Drawn afresh at whatever size and device pixel ratio is asked, so it stays crisp; the disabled icon
// is the same drawing at 38 % of the colour's opacity.
QIcon glyphIcon(Glyph glyph, const QColor& color);

// One fixed rendering, `size` logical pixels square.
QPixmap glyphPixmap(Glyph glyph, const QColor& color, int size, qreal devicePixelRatio = 1.0);

// Fixed pixmaps at 24, 48 and 112 pixels, left to QIcon to pick and to grey when disabled (the stage's
// buttons, whose disabled look is the style's).
QIcon glyphPixmapIcon(Glyph glyph, const QColor& color);
