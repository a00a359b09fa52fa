#pragma once

#include "utils/time_budget.h"
#include "widgets/stage/stage_route_list.h"
#include "widgets/theme/color_scheme.h"

#include <QWidget>
#include <optional>

class AppLocalizations;
class QLabel;
class QPushButton;
class QTextBrowser;
class StageBudgetDisplay;

// The speaker's own window: the current node with its notes in large type, the next node, the
// elapsed time, the time left for the branch and the talk, rehearsal times and the route. It shows
// what the stage hands it and reports requests; the stage owns the state, so both windows always
// show the same node.
class PresenterWindow : public QWidget {
    Q_OBJECT

public:
    struct State {
        QString mapTitle;
        QString currentText; // empty with no current node
        QString currentNotes;
        std::optional<QString> nextText; // none at the end of the route
        bool started = false;
        QString elapsed;
        TimeBudget::Status budget;
        int currentIndex = -1;
        bool blank = false;
        QString rehearsals; // the talk's last and best times, or that there is none
        bool canDiscard = false;
    };

    explicit PresenterWindow(QWidget* parent = nullptr);

    void setLook(const AppLocalizations& l10n, const ColorScheme& scheme);
    void setState(const State& state);
    void setRoute(const QList<StageRouteList::Row>& rows);

    QLabel* currentLabel() const { return m_current; }
    QTextBrowser* notesView() const { return m_notes; }
    QLabel* nextLabel() const { return m_next; }
    QLabel* elapsedLabel() const { return m_elapsed; }
    QLabel* blankLabel() const { return m_blank; }
    QLabel* rehearsalLabel() const { return m_rehearsals; }
    QPushButton* discardButton() const { return m_discard; }
    StageBudgetDisplay* budgetDisplay() const { return m_budget; }
    StageRouteList* routeList() const { return m_route; }

Q_SIGNALS:
    void rowRequested(int index);
    void discardRequested();
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void retranslate();

    const AppLocalizations* m_l10n = nullptr;
    ColorScheme m_scheme;
    State m_state;
    QLabel* m_currentCaption;
    QLabel* m_current;
    QTextBrowser* m_notes;
    QLabel* m_nextCaption;
    QLabel* m_next;
    QLabel* m_elapsedCaption;
    QLabel* m_elapsed;
    QLabel* m_blank;
    StageBudgetDisplay* m_budget;
    QLabel* m_routeCaption;
    StageRouteList* m_route;
    QLabel* m_rehearsals;
    QPushButton* m_discard;
};
