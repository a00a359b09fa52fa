#pragma once

#include "utils/preflight_check.h"

#include <QColor>
#include <QDialog>

class AppLocalizations;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
struct ColorScheme;

// The findings of the pre-flight check, one row each in the order of the talk; clicking a row asks
// for its node. Not modal, so the map can be fixed while the list stays open.
class PreflightDialog : public QDialog {
    Q_OBJECT

public:
    PreflightDialog(const QList<PreflightFinding>& findings, const AppLocalizations& l10n,
                    const ColorScheme& scheme, QWidget* parent = nullptr);
    // Busy until the findings arrive through setFindings.
    PreflightDialog(const AppLocalizations& l10n, const ColorScheme& scheme, QWidget* parent = nullptr);

    // With the checked map, each row names its node or document above the problem, after a mark
    // for its kind (link, picture, text, document).
    void setFindings(const QList<PreflightFinding>& findings, const ZarnMap* map = nullptr);
    bool isBusy() const { return m_busy; }

    QListWidget* list() const { return m_list; }
    QLabel* summary() const { return m_summary; }
    const QList<PreflightFinding>& findings() const { return m_findings; }

Q_SIGNALS:
    void nodeRequested(const QString& nodeId);
    void documentRequested(const QString& documentId);

private:
    const AppLocalizations& m_l10n;
    QColor m_markColor;
    QList<PreflightFinding> m_findings;
    QLabel* m_summary;
    QProgressBar* m_progress;
    QListWidget* m_list;
    QPushButton* m_close;
    bool m_busy = true;
};

class UiContext;
class MindMapCanvas;
// Shows the dialog and runs the check on the selected map on a worker (pictures are decoded); a
// result for a map that changed meanwhile is dropped and the check runs again. A clicked finding
// selects its node and brings it into view.
void openPreflightDialog(UiContext& context, MindMapCanvas* canvas, QWidget* parent);
