#pragma once

class UiContext;

// Copy, cut and paste of branches through the system clipboard. Copy puts the selected node's
// branch there in this program's form, as OPML and as indented text; paste adds what the clipboard
// holds under the selected node, or under the root when nothing is selected, as one undo step.
class EditorClipboard {
public:
    explicit EditorClipboard(UiContext& context) : m_context(context) {}

    // False when no node is selected.
    bool copySelected();
    // Copies, then deletes the branch (one undo step). The root cannot be deleted, so cutting it
    // only copies.
    bool cutSelected();
    // False when nothing was pasted; the reason is shown as a message.
    bool paste();

private:
    UiContext& m_context;
};
