/*
 * Reads, writes and totals node time budgets. parseSeconds finds the first bracketed amount and
 * unit in a string and converts it to whole seconds; format and notesWithBudget write a budget
 * back in a form that parses again; parseEntry and entryText convert between the entry field and
 * seconds. Along a TalkRoute, ownBudgets reads each entry's node and branchBudgets rolls those up
 * through parent links in one backward pass. talkBudget and budgetedBranch then read both lists by
 * route index, so all of them have to come from the same route.
 */
#include "utils/time_budget.h"

#include "l10n/app_localizations.h"
#include "models/zarn_map.h"

#include <QRegularExpression>
#include <cmath>

namespace {

// At most four whole digits and two decimals, so a written budget stays within 9999 minutes, the
// limit kMaxSeconds mirrors.
#define ZARN_BUDGET_AMOUNT R"((\d{1,4}(?:[.,]\d{1,2})?))"
#define ZARN_BUDGET_UNIT R"((mn|min|mins|minutes?|s|sec|secs|seconds?))"

const QRegularExpression& budgetPattern() {
    static const QRegularExpression pattern(
        QStringLiteral(R"(\(\s*)" ZARN_BUDGET_AMOUNT R"(\s*)" ZARN_BUDGET_UNIT R"(\s*\))"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// The entry: the amount with an optional unit, the whole text.
const QRegularExpression& entryPattern() {
    // Anchored to the whole entry, with unbounded digits so an oversized amount is reported as
    // tooLong rather than notADuration; the unit is optional, so a bare number means minutes.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*(\d+(?:[.,]\d+)?)\s*)" ZARN_BUDGET_UNIT R"(?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

#undef ZARN_BUDGET_AMOUNT
#undef ZARN_BUDGET_UNIT

bool isSecondsUnit(const QString& unit) {
    // Every seconds unit starts with 's' and no minutes unit does; an absent unit captures as
    // empty and so means minutes.
    return unit.startsWith(QLatin1Char('s'), Qt::CaseInsensitive);
}

} // namespace

namespace TimeBudget {

std::optional<qint64> parseSeconds(const QString& text) {
    const QRegularExpressionMatch match = budgetPattern().match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    // A comma becomes the decimal point, so "1,5" reads as 1.5.
    const double amount = match.captured(1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || !std::isfinite(amount))
        return std::nullopt;
    const bool seconds = isSecondsUnit(match.captured(2));
    // For example, "(1.5 mn)" gives 90, while "(0.01 s)" rounds to 0 and is rejected.
    const qint64 total = std::llround(seconds ? amount : amount * 60);
    if (total <= 0)
        return std::nullopt;
    return total;
}

std::optional<qint64> nodeBudgetSeconds(const ZarnNode& node) {
    if (node.notes()) {
        if (const std::optional<qint64> fromNotes = parseSeconds(*node.notes()))
            return fromNotes;
    }
    return parseSeconds(node.text());
}

QString format(qint64 seconds, const AppLocalizations& l10n) {
    // Seconds are read back only up to four digits; a longer odd budget keeps its whole minutes.
    if (seconds % 60 != 0 && seconds > 0 && seconds <= 9999)
        return QStringLiteral("(%1 s)").arg(seconds);
    // Minutes are rounded to the nearest; for example, 10050 s is too long to write in seconds and
    // becomes (10050 + 30) / 60 = 168 minutes.
    return l10n.budgetMinutesNote(QString::number((seconds + 30) / 60));
}

QString notesWithBudget(const QString& notes, qint64 seconds, const AppLocalizations& l10n) {
    const QRegularExpressionMatch match = budgetPattern().match(notes);
    if (match.hasMatch()) {
        QString result = notes;
        if (seconds > 0)
            return result.replace(match.capturedStart(), match.capturedLength(), format(seconds, l10n));
        // Trimming drops what surrounded the removed budget, e.g. "(5 mn)\nIntro" becomes "Intro".
        result.remove(match.capturedStart(), match.capturedLength());
        return result.trimmed();
    }
    if (seconds <= 0)
        return notes;
    if (notes.trimmed().isEmpty())
        return format(seconds, l10n);
    // The new budget is placed first, where parseSeconds will find it before any later bracketed
    // amount.
    return format(seconds, l10n) + QLatin1Char('\n') + notes;
}

Entry parseEntry(const QString& text) {
    QString body = text.trimmed();
    // One pair of brackets is stripped, so "(5 mn)" fits the bracket-less entry pattern; a blank
    // body returns seconds 0 with no error, meaning no budget.
    if (body.startsWith(QLatin1Char('(')) && body.endsWith(QLatin1Char(')')))
        body = body.mid(1, body.size() - 2);
    if (body.trimmed().isEmpty())
        return {};
    const QRegularExpressionMatch match = entryPattern().match(body);
    if (!match.hasMatch())
        return {0, Entry::Error::notADuration};
    bool ok = false;
    const double amount = match.captured(1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || !std::isfinite(amount))
        return {0, Entry::Error::notADuration};
    const double seconds = isSecondsUnit(match.captured(2)) ? amount : amount * 60;
    // Checked before rounding: 9999 minutes (599940 s) passes, while "10000" (600000 s) is
    // tooLong.
    if (seconds > double(kMaxSeconds))
        return {0, Entry::Error::tooLong};
    return {std::llround(seconds), Entry::Error::none};
}

QString entryText(qint64 seconds, const AppLocalizations& l10n) {
    if (seconds <= 0)
        return QString();
    if (seconds % 60 == 0)
        return QString::number(seconds / 60);
    // Two decimals bring any whole number of seconds back exactly.
    QString text = QString::number(double(seconds) / 60, 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (l10n.isFrench())
        text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

QList<std::optional<qint64>> ownBudgets(const TalkRoute& route, const ZarnMap& map) {
    QList<std::optional<qint64>> own;
    own.reserve(route.size());
    for (const TalkRoute::Entry& entry : route.entries()) {
        const ZarnNode* node = map.findNode(entry.nodeId);
        // A route entry whose node is missing gets no budget, which keeps the list aligned with
        // route indices.
        own.append(node ? nodeBudgetSeconds(*node) : std::nullopt);
    }
    return own;
}

QList<std::optional<qint64>> branchBudgets(const TalkRoute& route, const QList<std::optional<qint64>>& own) {
    const qsizetype n = route.size();
    QList<std::optional<qint64>> branch(n);
    QList<std::optional<qint64>> childSums(n);
    // Children follow their parents in the route, so one backward pass sees every child first.
    for (qsizetype i = n - 1; i >= 0; --i) {
        // An own budget wins over the children's sum: a (10 mn) parent with 3 and 4 minute
        // children stays at 600, not 420. Children without a budget add nothing, and when none has
        // one the sum stays empty.
        branch[i] = i < own.size() && own[i] ? own[i] : childSums[i];
        const int parent = route.at(i).parent;
        if (parent >= 0 && branch[i])
            childSums[parent] = childSums[parent].value_or(0) + *branch[i];
    }
    return branch;
}

std::optional<qint64> talkBudget(const TalkRoute& route, const QList<std::optional<qint64>>& branch) {
    std::optional<qint64> total;
    for (qsizetype i = 0; i < route.size() && i < branch.size(); ++i) {
        // A parent of -1 marks the root and each free tree's top.
        if (route.at(i).parent < 0 && branch[i])
            total = total.value_or(0) + *branch[i];
    }
    return total;
}

int budgetedBranch(const TalkRoute& route, const QList<std::optional<qint64>>& own,
                   const QList<std::optional<qint64>>& branch, int index, int rootIndex) {
    // A budget summed from some parts says nothing about the parts without one: above the current
    // node only budgets written on a node count.
    for (int i = index; i >= 0 && i != rootIndex && i < route.size() && i < branch.size() && i < own.size();
         i = route.at(i).parent) {
        // The walk climbs parent links until it reaches rootIndex or a top entry. For example, if
        // index 7 has no budget but its parent 5 has its own, the result is 5.
        if (own[i] || (i == index && branch[i]))
            return i;
    }
    return -1;
}

QString formatDuration(qint64 seconds) {
    // The sign is dropped here because formatSigned adds it; 125 gives "2:05".
    seconds = std::abs(seconds);
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString formatSigned(qint64 seconds) {
    // Zero carries no sign and shows as "0:00".
    return (seconds > 0   ? QStringLiteral("+")
            : seconds < 0 ? QStringLiteral("-")
                          : QString()) +
           formatDuration(seconds);
}

} // namespace TimeBudget
