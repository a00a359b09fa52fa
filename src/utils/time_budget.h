#pragma once

#include "models/zarn_node.h"
#include "utils/talk_route.h"

#include <QList>
#include <QString>
#include <optional>

// Time budgets written in a node's text or notes as "(5 mn)". Also read: "(5 min)", "(1.5 mn)",
// "(1,5 min)" and seconds as "(90 s)" or "(90 sec)"; the unit's case does not matter. The first
// budget found wins; notes before text, because a budget set from the node menu goes to the notes.
namespace TimeBudget {

// Seconds of the first budget in `text`; none when there is none or it is zero.
std::optional<qint64> parseSeconds(const QString& text);
std::optional<qint64> nodeBudgetSeconds(const ZarnNode& node);
// "(N mn)".
QString format(qint64 minutes);
// `notes` with their first budget replaced by "(N mn)", or the budget added on a line of its own;
// minutes <= 0 removes the budget.
QString notesWithBudget(const QString& notes, qint64 minutes);

// Branch budgets along a route: a node's own budget, else the sum of its children's branch
// budgets when any has one. Index by route index.
QList<std::optional<qint64>> branchBudgets(const TalkRoute& route, const QList<std::optional<qint64>>& own);
// The talk: the sum of the top entries' branch budgets, none when none has one.
std::optional<qint64> talkBudget(const TalkRoute& route, const QList<std::optional<qint64>>& branch);
// Own budgets of the route's nodes, read from the map.
QList<std::optional<qint64>> ownBudgets(const TalkRoute& route, const ZarnMap& map);

// The nearest entry at or above route index `index` whose branch has a budget, or -1.
int budgetedBranch(const TalkRoute& route, const QList<std::optional<qint64>>& branch, int index);

// Seconds left (negative when over) for the current budgeted branch and for the talk.
struct Status {
    std::optional<qint64> branchLeft;
    std::optional<qint64> talkLeft;
};

// "+1:05" over, "-0:30" under (minutes may pass 59).
QString formatSigned(qint64 seconds);
QString formatDuration(qint64 seconds);

} // namespace TimeBudget
