/*
 * Builds the filter bar above the home list and keeps the filter itself: the search text and a set
 * of selected tags, with filterChanged emitted on each change to either. The sort menu keeps every
 * MapSortOption as item data; choosing one only emits sortOptionChosen, while setSortOption shows
 * the value the caller holds. arrange puts search, sort box and reset in one grid row or in two,
 * and runs again on resize, on setCompact and after retranslate; it rebuilds the grid only when
 * that choice changes. setTags rebuilds the chips in a FlowLayout and drops selected tags that are
 * gone.
 */
#include "widgets/home/home_filters_bar.h"

#include "l10n/app_localizations.h"
#include "widgets/home/flow_layout.h"
#include "widgets/home/tag_chip.h"
#include "widgets/icons/icon_set.h"
#include "widgets/theme/color_scheme.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Each enum case returns its localized label; a value outside these cases falls through to an
// empty string.
QString sortLabel(const AppLocalizations& l10n, MapSortOption option) {
    switch (option) {
    case MapSortOption::updatedAtDesc:
        return l10n.homeSortUpdatedAtDesc();
    case MapSortOption::updatedAtAsc:
        return l10n.homeSortUpdatedAtAsc();
    case MapSortOption::titleAsc:
        return l10n.homeSortTitleAsc();
    case MapSortOption::titleDesc:
        return l10n.homeSortTitleDesc();
    case MapSortOption::createdAtDesc:
        return l10n.homeSortCreatedAtDesc();
    case MapSortOption::createdAtAsc:
        return l10n.homeSortCreatedAtAsc();
    }
    return {};
}

} // namespace

HomeFiltersBar::HomeFiltersBar(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("homeFiltersBar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("homeSearch"));
    m_search->setClearButtonEnabled(false);

    m_sortBox = new QWidget(this);
    auto* sortRow = new QHBoxLayout(m_sortBox);
    sortRow->setContentsMargins(0, 0, 0, 0);
    sortRow->setSpacing(6);
    m_sortIcon = new QLabel(m_sortBox);
    m_sortLabel = new QLabel(m_sortBox);
    m_sort = new QComboBox(m_sortBox);
    // The box is as wide as its longest order, so the chosen one is never cut.
    m_sort->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_sort->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* sortView = new QListView(m_sort);
    // Popup entries wider than the list are cut short at the right with an ellipsis.
    sortView->setTextElideMode(Qt::ElideRight);
    m_sort->setView(sortView);
    for (MapSortOption option : map_sort::allOptions())
        m_sort->addItem(QString(), int(option));
    sortRow->addWidget(m_sortIcon);
    sortRow->addWidget(m_sortLabel);
    sortRow->addWidget(m_sort, 1);

    m_reset = new QToolButton(this);
    m_reset->setFixedSize(40, 40);
    m_reset->setIconSize(QSize(22, 22));
    // Disabled until there is search text or a selected tag; updateResetButton keeps it in step
    // after each change.
    m_reset->setEnabled(false);

    // The grid gets its parent only when added to the column below.
    m_grid = new QGridLayout;
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(12);
    m_grid->setVerticalSpacing(12);
    column->addLayout(m_grid);

    m_chips = new QWidget(this);
    m_chipLayout = new FlowLayout(8, 8, m_chips);
    // Hidden until setTags receives a non-empty list.
    m_chips->setVisible(false);
    column->addWidget(m_chips);

    // The first placement happens before any texts exist; retranslate forces another one once the
    // labels have widths.
    setCompact(false);

    connect(m_search, &QLineEdit::textChanged, this, [this] {
        updateResetButton();
        Q_EMIT filterChanged();
    });
    // activated fires only on a user's choice, not on setCurrentIndex, so setSortOption never
    // echoes back as sortOptionChosen.
    connect(m_sort, &QComboBox::activated, this,
            [this](int index) { Q_EMIT sortOptionChosen(MapSortOption(m_sort->itemData(index).toInt())); });
    connect(m_reset, &QToolButton::clicked, this, &HomeFiltersBar::reset);
}

void HomeFiltersBar::retranslate(const AppLocalizations& l10n) {
    m_search->setPlaceholderText(l10n.homeSearchHint());
    m_search->setAccessibleName(l10n.homeSearchHint());
    m_sortLabel->setText(l10n.homeSortBy());
    m_sort->setAccessibleName(l10n.homeSortBy());
    m_sort->setToolTip(l10n.homeSortBy());
    for (int i = 0; i < m_sort->count(); ++i) {
        const QString label = sortLabel(l10n, MapSortOption(m_sort->itemData(i).toInt()));
        m_sort->setItemText(i, label);
        // The accessible text matches the visible label, so assistive tools read the same words.
        m_sort->setItemData(i, label, Qt::AccessibleTextRole);
    }
    // Clearing the flag makes arrange place the widgets again with the new label widths, even when
    // the stacked choice is unchanged.
    m_arranged = false;
    arrange();
    m_reset->setToolTip(l10n.homeResetFilters());
    m_reset->setAccessibleName(l10n.homeResetFilters());
    m_chips->setAccessibleName(l10n.homeTagFilters());
}

void HomeFiltersBar::setScheme(const ColorScheme& scheme) {
    QColor tint = scheme.primary;
    // The background tint is primary at 10% opacity on dark schemes and 6% on light ones; HexArgb
    // keeps that alpha in the style sheet.
    tint.setAlphaF(scheme.dark ? 0.10 : 0.06);
    setStyleSheet(
        QStringLiteral(
            "QFrame#homeFiltersBar { background: %1; border-radius: 8px; }"
            "QLineEdit#homeSearch { border: 1px solid %2; border-radius: 6px; padding: 8px 8px 8px 4px;"
            " background: %3; color: %4; }"
            "QLineEdit#homeSearch:focus { border: 2px solid %5; }"
            "QComboBox { border: 1px solid %2; border-radius: 6px; padding: 8px 10px; background: %3;"
            " color: %4; }"
            "QComboBox:focus { border: 2px solid %5; }"
            "QComboBox::drop-down { border: none; width: 28px; }"
            "QComboBox QAbstractItemView { background: %3; color: %4; selection-background-color: %6;"
            " selection-color: %7; }"
            "QLabel { color: %8; }"
            "QToolButton { border: none; border-radius: 20px; }"
            "QToolButton:hover { background: %6; }"
            "QToolButton:focus { border: 2px solid %5; }")
            .arg(tint.name(QColor::HexArgb), scheme.outline.name(), scheme.surfaceContainerLowest.name(),
                 scheme.onSurface.name(), scheme.primary.name(), scheme.secondaryContainer.name(),
                 scheme.onSecondaryContainer.name(), scheme.onSurfaceVariant.name()) +
        tagChipStyleSheet(scheme));
    // The search icon sits inside the field.
    const QList<QAction*> actions = m_search->actions();
    // Old actions are removed first, so repeated scheme changes do not add a second search icon.
    for (QAction* action : actions)
        m_search->removeAction(action);
    m_search->addAction(glyphIcon(Glyph::search, scheme.onSurfaceVariant), QLineEdit::LeadingPosition);
    // The pixmap is drawn at the widget's device pixel ratio so it stays sharp on high-density
    // screens.
    m_sortIcon->setPixmap(glyphPixmap(Glyph::sort, scheme.onSurfaceVariant, 20, devicePixelRatioF()));
    m_reset->setIcon(glyphIcon(Glyph::refresh, scheme.onSurfaceVariant));
}

void HomeFiltersBar::setCompact(bool compact) {
    m_compact = compact;
    arrange();
}

bool HomeFiltersBar::sortFitsBesideSearch() const {
    // The search field keeps at least 220 pixels when sharing a row.
    constexpr int kSearchMinimum = 220;
    const QMargins margins = layout()->contentsMargins();
    const int available = width() - margins.left() - margins.right();
    const int sortWidth = m_sortIcon->sizeHint().width() + m_sortLabel->sizeHint().width() +
                          m_sort->minimumSizeHint().width() + 2 * 6;
    return kSearchMinimum + sortWidth + m_reset->width() + 2 * m_grid->horizontalSpacing() <= available;
}

void HomeFiltersBar::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    arrange();
}

void HomeFiltersBar::arrange() {
    // Compact mode always stacks; otherwise the width decides.
    const bool stacked = m_compact || !sortFitsBesideSearch();
    // resizeEvent calls this on every resize, so the grid is rebuilt only when the stacked choice
    // changes or a rebuild was forced.
    if (m_arranged && stacked == m_stacked)
        return;
    m_arranged = true;
    m_stacked = stacked;
    const bool compact = stacked;
    // Each widget is taken out first so that re-adding it leaves it in exactly one cell.
    m_grid->removeWidget(m_search);
    m_grid->removeWidget(m_sortBox);
    m_grid->removeWidget(m_reset);
    // Both placements use different columns, so every stretch is cleared before the new ones are
    // set.
    for (int c = 0; c < 3; ++c)
        m_grid->setColumnStretch(c, 0);
    if (compact) {
        // Stacked: search spans both columns of the first row, sort box and reset share the
        // second, and column 0 takes all spare width.
        m_grid->addWidget(m_search, 0, 0, 1, 2);
        m_grid->addWidget(m_sortBox, 1, 0);
        m_grid->addWidget(m_reset, 1, 1);
        m_grid->setColumnStretch(0, 1);
    } else {
        m_grid->addWidget(m_search, 0, 0);
        m_grid->addWidget(m_sortBox, 0, 1);
        m_grid->addWidget(m_reset, 0, 2);
        // One row: spare width is split 5 to 3 between search and sort, and the reset column gets
        // none.
        m_grid->setColumnStretch(0, 5);
        m_grid->setColumnStretch(1, 3);
    }
    // The label follows m_compact, not the stacked choice, so it stays shown when only a narrow
    // width stacks the rows.
    m_sortLabel->setVisible(!m_compact);
}

void HomeFiltersBar::setSortOption(MapSortOption option) {
    // findData gives -1 for an option not in the list, which leaves the menu with no current
    // entry.
    m_sort->setCurrentIndex(m_sort->findData(int(option)));
}

void HomeFiltersBar::setTags(const QStringList& tags) {
    // An unchanged list returns early, keeping the chips and their checked states as they are.
    if (tags == m_tags)
        return;
    m_tags = tags;
    // A tag that left the library can no longer be deselected by its chip.
    bool pruned = false;
    for (auto it = m_selectedTags.begin(); it != m_selectedTags.end();) {
        if (tags.contains(*it)) {
            ++it;
        } else {
            // erase returns the next element, so the loop advances only in the kept branch.
            it = m_selectedTags.erase(it);
            pruned = true;
        }
    }
    // Every chip is rebuilt; each new chip starts checked when its tag is still selected.
    m_chipLayout->clear();
    for (const QString& tag : tags) {
        auto* chip = new TagChip(tag, m_selectedTags.contains(tag), m_chips);
        // The tag is captured by value, so each handler keeps its own copy after the loop variable
        // ends.
        connect(chip, &QPushButton::toggled, this, [this, tag](bool on) { toggleTag(tag, on); });
        m_chipLayout->addWidget(chip);
    }
    m_chips->setVisible(!tags.isEmpty());
    // Adding tags or dropping unselected ones leaves the filter as it was, so filterChanged fires
    // only after pruning.
    if (pruned) {
        updateResetButton();
        Q_EMIT filterChanged();
    }
}

MapFilter HomeFiltersBar::filter() const {
    // The query is trimmed, so spaces alone filter nothing, while updateResetButton looks at the
    // untrimmed text.
    return MapFilter{.query = m_search->text().trimmed(), .selectedTags = m_selectedTags};
}

void HomeFiltersBar::reset() {
    // Blocking the field keeps clear from firing textChanged, so reset emits a single
    // filterChanged at the end.
    const QSignalBlocker blocker(m_search);
    m_search->clear();
    m_selectedTags.clear();
    for (TagChip* chip : m_chips->findChildren<TagChip*>()) {
        // Each chip is blocked so unchecking it does not call toggleTag and emit once per chip.
        const QSignalBlocker chipBlocker(chip);
        chip->setChecked(false);
    }
    updateResetButton();
    Q_EMIT filterChanged();
}

void HomeFiltersBar::toggleTag(const QString& tag, bool on) {
    // Sets ignore inserting a present tag or removing an absent one.
    if (on)
        m_selectedTags.insert(tag);
    else
        m_selectedTags.remove(tag);
    updateResetButton();
    Q_EMIT filterChanged();
}

void HomeFiltersBar::updateResetButton() {
    m_reset->setEnabled(!m_search->text().isEmpty() || !m_selectedTags.isEmpty());
}
