/*
 * Tracks the current position on a talk route and the time spent on each node. Every change of
 * current node, route or running state first calls settle(). settle() books the time since the
 * last mark to the node then current, or to the unplaced total when there is none, so time is
 * charged to the node that was actually shown. Timing reads add the still-open interval while
 * running, without booking it. Branch times sum dwell over the route's parent links and subtreeEnd
 * ranges.
 */
#include "utils/stage_navigator.h"

#include <algorithm>
#include <vector>

StageNavigator::StageNavigator() {
    m_clock = steadyClock();
}

// The keypad flag is cleared so keypad keys act like the main ones; any other modifier makes the
// key do nothing.
StageKeyAction StageNavigator::keyAction(int key, Qt::KeyboardModifiers modifiers) {
    modifiers &= ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier)
        return StageKeyAction::none;
    switch (key) {
    case Qt::Key_PageDown:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Space:
        return StageKeyAction::next;
    case Qt::Key_PageUp:
    case Qt::Key_Left:
    case Qt::Key_Up:
        return StageKeyAction::previous;
    case Qt::Key_Home:
        return StageKeyAction::home;
    case Qt::Key_B:
    case Qt::Key_Period:
        return StageKeyAction::blank;
    case Qt::Key_Escape:
        return StageKeyAction::escape;
    default:
        return StageKeyAction::none;
    }
}

// The current id is read before settle(), so time up to now goes to the old node. The node is then
// looked up on the new route, and the index becomes -1 when the node is gone.
void StageNavigator::setRoute(TalkRoute route) {
    const std::optional<QString> current = currentNodeId();
    settle();
    m_route = std::move(route);
    m_current = current ? m_route.indexOf(*current) : -1;
}

std::optional<QString> StageNavigator::currentNodeId() const {
    if (m_current < 0 || m_current >= m_route.size())
        return std::nullopt;
    return m_route.at(m_current).nodeId;
}

std::optional<QString> StageNavigator::nextNodeId() const {
    const int next = m_current + 1;
    if (next >= m_route.size())
        return std::nullopt;
    return m_route.at(next).nodeId;
}

// -1 is accepted and means no current node. Asking for the current index reports no change and
// books no time.
bool StageNavigator::goTo(int index) {
    if (index < -1 || index >= m_route.size() || index == m_current)
        return false;
    settle();
    m_current = index;
    return true;
}

bool StageNavigator::goToNode(const QString& nodeId) {
    const int index = m_route.indexOf(nodeId);
    return index >= 0 && goTo(index);
}

bool StageNavigator::next() {
    return m_current + 1 < m_route.size() && goTo(m_current + 1);
}

// At index 0 this asks for 0 again and so returns false; on an empty route it asks for -1.
bool StageNavigator::previous() {
    // From nowhere, "back" starts at the beginning too.
    return goTo(m_current <= 0 ? (m_route.isEmpty() ? -1 : 0) : m_current - 1);
}

bool StageNavigator::home() {
    return !m_route.isEmpty() && goTo(0);
}

// Follows parent links from the current entry up to its top node; the set is empty when nothing is
// current, since the loop starts at -1.
QSet<QString> StageNavigator::openedBranchIds() const {
    QSet<QString> ids;
    for (int i = m_current; i >= 0 && i < m_route.size(); i = m_route.at(i).parent)
        ids.insert(m_route.at(i).nodeId);
    return ids;
}

// A negative clock difference counts as zero, so a clock that steps back never removes time.
void StageNavigator::settle() {
    if (!m_running)
        return;
    const qint64 now = m_clock();
    const qint64 spent = std::max<qint64>(0, now - m_enteredAt);
    if (const std::optional<QString> id = currentNodeId())
        m_dwell[*id] += spent;
    else
        m_unplacedMs += spent;
    m_enteredAt = now;
}

// Stopping books the time so far through settle(); starting only sets the mark, because time while
// stopped is not counted.
void StageNavigator::setRunning(bool running) {
    if (running == m_running)
        return;
    settle();
    m_running = running;
    m_enteredAt = m_clock();
}

qint64 StageNavigator::dwellMs(const QString& nodeId) const {
    qint64 ms = m_dwell.value(nodeId);
    if (m_running && currentNodeId() == nodeId)
        ms += std::max<qint64>(0, m_clock() - m_enteredAt);
    return ms;
}

// Entries from index up to subtreeEnd form the branch, so the sum covers the node and every
// descendant on the route.
qint64 StageNavigator::branchMs(int index) const {
    if (index < 0 || index >= m_route.size())
        return 0;
    qint64 total = 0;
    for (int i = index; i < m_route.at(index).subtreeEnd; ++i)
        total += dwellMs(m_route.at(i).nodeId);
    return total;
}

qint64 StageNavigator::totalMs() const {
    qint64 total = m_unplacedMs;
    for (auto it = m_dwell.cbegin(); it != m_dwell.cend(); ++it)
        total += it.value();
    if (m_running)
        total += std::max<qint64>(0, m_clock() - m_enteredAt);
    return total;
}

QHash<QString, qint64> StageNavigator::branchSeconds() const {
    // Backward over the route: each branch is its own time plus its children's branches.
    const qsizetype n = m_route.size();
    std::vector<qint64> branch(size_t(n), 0);
    QHash<QString, qint64> seconds;
    // Children follow their parent on the route, so walking from the end completes each child's
    // total before it is added to its parent. Totals under a second are left out, and 1999 ms
    // gives 1.
    for (qsizetype i = n - 1; i >= 0; --i) {
        const TalkRoute::Entry& entry = m_route.at(i);
        branch[size_t(i)] += dwellMs(entry.nodeId);
        if (entry.parent >= 0)
            branch[size_t(entry.parent)] += branch[size_t(i)];
        if (branch[size_t(i)] >= 1000)
            seconds.insert(entry.nodeId, branch[size_t(i)] / 1000);
    }
    return seconds;
}

// The current node and the running state stay; only the accumulated times are dropped, and the
// mark restarts now.
void StageNavigator::resetTiming() {
    m_dwell.clear();
    m_unplacedMs = 0;
    m_enteredAt = m_clock();
}
