#pragma once

#include <QObject>
#include <QString>

class UiContext;
class QMimeData;
struct MapFragment;
namespace clipboard_forms {
struct ClipboardPicture;
}

// Copy, cut and paste of branches through the system clipboard. Copy puts the selected node's
// branch there in this program's form, as OPML and as indented text; paste adds what the clipboard
// holds under the selected node, or under the root when nothing is selected, as one undo step: a
// branch, an outline, the lists of an HTML page, or a bare picture as a new child.
class EditorClipboard {
public:
    explicit EditorClipboard(UiContext& context) : m_context(context) {}

    // False when no node is selected.
    bool copySelected();
    // Copies, then deletes the branch (one undo step). The root cannot be deleted, so cutting it
    // only copies.
    bool cutSelected();
    // False when nothing was pasted; the reason is shown as a message. A picture is checked off the
    // interface thread and arrives later (true then), unless another map was opened meanwhile.
    bool paste();

private:
    // Throws MapFragmentError.
    static MapFragment fragmentOf(const QMimeData& data);
    void pastePicture(clipboard_forms::ClipboardPicture picture, const QString& mapId);
    // Where pasted content goes: the selected node, else the main theme.
    QString pasteParent() const;

    UiContext& m_context;
    // Late picture checks report through it, so none arrives after the clipboard is gone.
    QObject m_guard;
};
