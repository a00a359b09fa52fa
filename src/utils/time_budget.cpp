#include "utils/time_budget.h"

#include "models/zarn_map.h"

#include <QRegularExpression>
#include <cmath>

namespace {

const QRegularExpression& budgetPattern() {
    static const QRegularExpression pattern(
        QStringLiteral(R"(\(\s*(\d{1,4}(?:[.,]\d{1,2})?)\s*(mn|min|mins|minutes?|s|sec|secs|seconds?)\s*\))"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

} // namespace

namespace TimeBudget {

std::optional<qint64> parseSeconds(const QString& text) {
    const QRegularExpressionMatch match = budgetPattern().match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double amount = match.captured(1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || !std::isfinite(amount))
        return std::nullopt;
    const bool seconds = match.captured(2).startsWith(QLatin1Char('s'), Qt::CaseInsensitive);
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

QString format(qint64 minutes) {
    return QStringLiteral("(%1 mn)").arg(minutes);
}

QString notesWithBudget(const QString& notes, qint64 minutes) {
    const QRegularExpressionMatch match = budgetPattern().match(notes);
    if (match.hasMatch()) {
        QString result = notes;
        if (minutes > 0)
            return result.replace(match.capturedStart(), match.capturedLength(), format(minutes));
        result.remove(match.capturedStart(), match.capturedLength());
        return result.trimmed();
    }
    if (minutes <= 0)
        return notes;
    if (notes.trimmed().isEmpty())
        return format(minutes);
    return format(minutes) + QLatin1Char('\n') + notes;
}

QList<std::optional<qint64>> ownBudgets(const TalkRoute& route, const ZarnMap& map) {
    QList<std::optional<qint64>> own;
    own.reserve(route.size());
    for (const TalkRoute::Entry& entry : route.entries()) {
        const ZarnNode* node = map.findNode(entry.nodeId);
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
        if (route.at(i).parent < 0 && branch[i])
            total = total.value_or(0) + *branch[i];
    }
    return total;
}

int budgetedBranch(const TalkRoute& route, const QList<std::optional<qint64>>& branch, int index) {
    for (int i = index; i >= 0 && i < route.size() && i < branch.size(); i = route.at(i).parent) {
        if (branch[i])
            return i;
    }
    return -1;
}

QString formatDuration(qint64 seconds) {
    seconds = std::abs(seconds);
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString formatSigned(qint64 seconds) {
    return (seconds > 0   ? QStringLiteral("+")
            : seconds < 0 ? QStringLiteral("-")
                          : QString()) +
           formatDuration(seconds);
}

} // namespace TimeBudget
