#pragma once

#include "utils/map_search.h"
#include "utils/text_replace.h"

#include <QObject>
#include <QStringList>
#include <functional>

class FindBar;
class MindMapCanvas;
class ClockedAnimation;
class UiContext;

// Find in the open map: the find bar over the canvas, the matches of its query in reading order and
// the current one, which is selected and glides into view. The index is refreshed once per map change;
// a keystroke only compares folded texts.
class EditorFind : public QObject {
    Q_OBJECT

public:
    // `returnFocus` gives the keyboard back to the editor when the bar closes.
    EditorFind(UiContext& context, MindMapCanvas& canvas, std::function<void()> returnFocus,
               QObject* parent = nullptr);

    FindBar* bar() const { return m_bar; }
    bool isOpen() const;
    void open();
    // Opens the bar with its replace row (Ctrl+H).
    void openReplace();
    // Replaces in the current match's node and goes to the next match; the first call only goes to
    // a match when none is current.
    void replaceCurrent();
    // Replaces every match in texts and/or notes as one undo step and says how many.
    int replaceAll();
    void close();
    void next();
    void previous();

    const QStringList& matches() const { return m_matches; }
    // Index of the current match in `matches()`, or -1.
    int currentIndex() const { return m_current; }

    // The one way a match is shown: selected (its folded branch opened) and brought into view.
    void goToMatch(const QString& nodeId);
    // Applies the running glide's frame for the canvas's clock (tests call it).
    void applyAnimationFrames();

Q_SIGNALS:
    void openChanged(bool open);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyLook();
    void search(bool moveToFirst);
    void onControllerChanged();
    void step(int delta);
    void placeBar();
    void glideTo(const QString& nodeId);
    text_replace::Options replaceOptions() const;

    UiContext& m_context;
    MindMapCanvas& m_canvas;
    std::function<void()> m_returnFocus;
    FindBar* m_bar = nullptr;
    ClockedAnimation* m_glide = nullptr;
    MapSearchIndex m_index;
    QStringList m_matches;
    int m_current = -1;
    bool m_selecting = false;
};
