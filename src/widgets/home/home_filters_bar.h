#pragma once

#include "state/map_sort_option.h"
#include "widgets/home/map_filter.h"

#include <QFrame>
#include <QStringList>

class AppLocalizations;
class FlowLayout;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QToolButton;
struct ColorScheme;

// Search field, sort menu, reset button and tag chips above the home list. Holds the filter as the
// user sets it; the sort option belongs to the controller and is only shown here.
class HomeFiltersBar : public QFrame {
    Q_OBJECT

public:
    explicit HomeFiltersBar(QWidget* parent = nullptr);

    void retranslate(const AppLocalizations& l10n);
    void setScheme(const ColorScheme& scheme);
    void setCompact(bool compact);
    void setSortOption(MapSortOption option);
    // The chips, one per tag in this order; selected tags stay selected.
    void setTags(const QStringList& tags);

    MapFilter filter() const;
    void reset();

    QLineEdit* searchField() const { return m_search; }
    QComboBox* sortMenu() const { return m_sort; }
    QToolButton* resetButton() const { return m_reset; }
    QWidget* chipsArea() const { return m_chips; }

Q_SIGNALS:
    void filterChanged();
    void sortOptionChosen(MapSortOption option);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // One row (search, sort, reset) when compact is off and the sort box fits whole beside the
    // search field; otherwise the sort box goes under the search field.
    void arrange();
    bool sortFitsBesideSearch() const;
    void updateResetButton();
    void toggleTag(const QString& tag, bool on);

    QLineEdit* m_search;
    QWidget* m_sortBox;
    QLabel* m_sortIcon;
    QLabel* m_sortLabel;
    QComboBox* m_sort;
    QToolButton* m_reset;
    QGridLayout* m_grid;
    QWidget* m_chips;
    FlowLayout* m_chipLayout;
    QStringList m_tags;
    QSet<QString> m_selectedTags;
    bool m_compact = false;
    bool m_stacked = false;
    bool m_arranged = false;
};
