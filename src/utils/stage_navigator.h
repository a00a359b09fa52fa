#pragma once

#include "utils/monotonic_clock.h"
#include "utils/talk_route.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <Qt>
#include <functional>
#include <optional>

// What a key does on stage. Presentation remotes send exactly these keys.
enum class StageKeyAction { none, next, previous, home, blank, escape };

// Where the talk is: the current node on the route, the blanked screen, and the time spent on each
// node while the timer runs (from an injected monotonic clock), from which branch times follow.
class StageNavigator {
public:
    // Milliseconds of a monotonic clock.
    using Clock = MonotonicClock;

    StageNavigator();
    static StageKeyAction keyAction(int key, Qt::KeyboardModifiers modifiers);

    void setClock(Clock clock) { m_clock = std::move(clock); }
    // A new route (the map changed); the current node stays current while it is still on it.
    void setRoute(TalkRoute route);
    const TalkRoute& route() const { return m_route; }

    int currentIndex() const { return m_current; }
    std::optional<QString> currentNodeId() const;
    std::optional<QString> nextNodeId() const;
    // Each returns whether the current node changed. None of them wraps around.
    bool goTo(int index);
    bool goToNode(const QString& nodeId);
    bool next();
    bool previous();
    bool home();
    // Forgets the current node (a tap on the empty canvas).
    void clear() { goTo(-1); }

    bool isBlank() const { return m_blank; }
    void setBlank(bool blank) { m_blank = blank; }
    void toggleBlank() { m_blank = !m_blank; }

    // Collapsed nodes a stage shows open: the current node and the nodes above it.
    QSet<QString> openedBranchIds() const;

    // Time counts only while running (the presentation timer runs).
    void setRunning(bool running);
    bool isRunning() const { return m_running; }
    qint64 dwellMs(const QString& nodeId) const;
    // Time on the branch starting at route index `index`.
    qint64 branchMs(int index) const;
    qint64 totalMs() const;
    // Whole seconds per branch, for every route entry with any time spent.
    QHash<QString, qint64> branchSeconds() const;
    void resetTiming();

private:
    void settle();

    Clock m_clock;
    TalkRoute m_route;
    int m_current = -1;
    bool m_blank = false;
    bool m_running = false;
    qint64 m_enteredAt = 0;
    QHash<QString, qint64> m_dwell;
    qint64 m_unplacedMs = 0; // time with no current node
};
