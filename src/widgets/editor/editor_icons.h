#pragma once

#include <QColor>
#include <QIcon>

// The small line icons of the editor, its panels and the inline editor, drawn in one colour on a
// 24-unit grid so they stay crisp at any scale.
enum class EditorIcon {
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
    moreVertical,
    pdfDocument,
    picture,
    polyline,
    pencil,
    addCircle,
    tree,
    smallCircle,
    close,
    errorCircle,
    textDocument,
    genericFile,
    bold,
    italic,
    underline,
    textSize,
    bulletList,
};

QIcon editorIcon(EditorIcon kind, const QColor& color);
