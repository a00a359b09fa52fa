#pragma once

#include "models/zarn_node.h"
#include "utils/talk_route.h"

#include <QList>
#include <QString>
#include <optional>

class AppLocalizations;

// Time budgets written in a node's text or notes as "(5 mn)". Also read: "(5 min)", "(1.5 mn)",
// "(1,5 min)" and seconds as "(90 s)" or "(90 sec)"; the unit's case does not matter. The first
// budget found wins; notes before text, because a budget set from the node menu goes to the notes.
namespace TimeBudget {

// Seconds of the first budget in `text`; none when there is none or it is zero.
std::optional<qint64> parseSeconds(const QString& text);
std::optional<qint64> nodeBudgetSeconds(const ZarnNode& node);
// The longest budget the entry takes and the reading pattern keeps whole.
constexpr qint64 kMaxSeconds = 9999 * 60;
// "(N min)" in English, "(N mn)" in French; a budget that is not whole minutes as "(N s)".
QString format(qint64 seconds, const AppLocalizations& l10n);
// `notes` with their first budget replaced by `seconds`' one, or that budget added on a line of its
// own; seconds <= 0 removes the budget.
QString notesWithBudget(const QString& notes, qint64 seconds, const AppLocalizations& l10n);

// What the budget entry takes: minutes ("5", "1.5", "1,5"), or any form a budget is read in, with or
// without its brackets ("5 min", "(5 mn)", "90 s"). Empty or zero means no budget.
struct Entry {
    enum class Error { none, notADuration, tooLong };
    qint64 seconds = 0;
    Error error = Error::none;
};
Entry parseEntry(const QString& text);
// The entry's text for a budget: whole minutes, or minutes with up to two decimals.
QString entryText(qint64 seconds, const AppLocalizations& l10n);

// Branch budgets along a route: a node's own budget, else the sum of its children's branch
// budgets when any has one. Index by route index.
QList<std::optional<qint64>> branchBudgets(const TalkRoute& route, const QList<std::optional<qint64>>& own);
// The talk: the sum of the top entries' branch budgets, none when none has one.
std::optional<qint64> talkBudget(const TalkRoute& route, const QList<std::optional<qint64>>& branch);
// Own budgets of the route's nodes, read from the map.
QList<std::optional<qint64>> ownBudgets(const TalkRoute& route, const ZarnMap& map);

// The branch the talk at route index `index` is in, for its time left: the nearest entry at or
// above it with a budget of its own, or the entry itself when its parts have budgets; -1 when that
// branch has none. The map's root (route index `rootIndex`) is the talk, not a branch: it never counts.
int budgetedBranch(const TalkRoute& route, const QList<std::optional<qint64>>& own,
                   const QList<std::optional<qint64>>& branch, int index, int rootIndex);

// Seconds left (negative when over) for the current budgeted branch and for the talk.
struct Status {
    std::optional<qint64> branchLeft;
    std::optional<qint64> talkLeft;
};

// "+1:05" over, "-0:30" under (minutes may pass 59).
QString formatSigned(qint64 seconds);
QString formatDuration(qint64 seconds);

} // namespace TimeBudget
