/*
 * Shows the time left or over for the branch and for the talk as two pill-shaped labels side by
 * side. setStatus formats each optional remaining time, and showPart shows or hides one label,
 * picks its text and colours and records whether it is over. The whole widget stays hidden until a
 * status carries at least one of the two times.
 */
#include "widgets/stage/stage_budget_display.h"

#include "l10n/app_localizations.h"
#include "widgets/theme/color_scheme.h"

#include <QHBoxLayout>
#include <QLabel>

StageBudgetDisplay::StageBudgetDisplay(QWidget* parent, int pixelSize)
    : QWidget(parent), m_branch(new QLabel(this)), m_talk(new QLabel(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    for (QLabel* label : {m_branch, m_talk}) {
        QFont font = label->font();
        font.setPixelSize(pixelSize);
        font.setWeight(QFont::DemiBold);
        label->setFont(font);
        layout->addWidget(label);
    }
    // Hidden until a status with a budget arrives.
    hide();
}

void StageBudgetDisplay::showPart(QLabel* label, bool& overFlag, const std::optional<qint64>& left,
                                  const QString& under, const QString& over, const ColorScheme& scheme) {
    label->setVisible(left.has_value());
    // Only a negative remainder counts as over; exactly zero still shows the under text and
    // colours. The flag is cleared when there is no value.
    overFlag = left && *left < 0;
    if (!left)
        return;
    label->setText(overFlag ? over : under);
    label->setAccessibleName(label->text());
    const QColor fill = overFlag ? scheme.errorContainer : scheme.secondaryContainer;
    const QColor ink = overFlag ? scheme.onErrorContainer : scheme.onSecondaryContainer;
    const QString style =
        QStringLiteral("QLabel { background: %1; color: %2; border-radius: 10px; padding: 2px 10px; }")
            .arg(fill.name(), ink.name());
    // Restyling repolishes the label; only when the colour changes.
    if (label->styleSheet() != style)
        label->setStyleSheet(style);
}

void StageBudgetDisplay::setStatus(const AppLocalizations& l10n, const ColorScheme& scheme,
                                   const TimeBudget::Status& status) {
    // An empty text for a missing time; showPart hides that label anyway.
    const auto text = [](const std::optional<qint64>& left) {
        return left ? TimeBudget::formatDuration(*left) : QString();
    };
    showPart(m_branch, m_branchOver, status.branchLeft, l10n.stageBranchUnder(text(status.branchLeft)),
             l10n.stageBranchOver(text(status.branchLeft)), scheme);
    showPart(m_talk, m_talkOver, status.talkLeft, l10n.stageTalkUnder(text(status.talkLeft)),
             l10n.stageTalkOver(text(status.talkLeft)), scheme);
    // Shown when either remainder exists; with no branch time and a talk time of 120, only the
    // talk label shows.
    setVisible(status.branchLeft || status.talkLeft);
}
