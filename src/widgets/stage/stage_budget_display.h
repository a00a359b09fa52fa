#pragma once

#include "utils/time_budget.h"

#include <QWidget>

class AppLocalizations;
class QLabel;
struct ColorScheme;

// Time left or over for the current branch and for the talk. Over time shows on the error colour,
// not only as a number. Hidden when there is no budget at all.
class StageBudgetDisplay : public QWidget {
    Q_OBJECT

public:
    explicit StageBudgetDisplay(QWidget* parent = nullptr, int pixelSize = 14);

    void setStatus(const AppLocalizations& l10n, const ColorScheme& scheme, const TimeBudget::Status& status);
    QLabel* branchLabel() const { return m_branch; }
    QLabel* talkLabel() const { return m_talk; }
    bool isBranchOver() const { return m_branchOver; }
    bool isTalkOver() const { return m_talkOver; }

private:
    void showPart(QLabel* label, bool& overFlag, const std::optional<qint64>& left, const QString& under,
                  const QString& over, const ColorScheme& scheme);

    QLabel* m_branch;
    QLabel* m_talk;
    bool m_branchOver = false;
    bool m_talkOver = false;
};
