#pragma once

#include "utils/preflight_check.h"

#include <QDialog>

class AppLocalizations;
class QLabel;
class QListWidget;
class QPushButton;
struct ColorScheme;

// The findings of the pre-flight check, one row each in the order of the talk; clicking a row asks
// for its node. Not modal, so the map can be fixed while the list stays open.
class PreflightDialog : public QDialog {
    Q_OBJECT

public:
    PreflightDialog(const QList<PreflightFinding>& findings, const AppLocalizations& l10n,
                    const ColorScheme& scheme, QWidget* parent = nullptr);

    QListWidget* list() const { return m_list; }
    QLabel* summary() const { return m_summary; }
    const QList<PreflightFinding>& findings() const { return m_findings; }

Q_SIGNALS:
    void nodeRequested(const QString& nodeId);

private:
    QList<PreflightFinding> m_findings;
    QLabel* m_summary;
    QListWidget* m_list;
    QPushButton* m_close;
};

class UiContext;
class MindMapCanvas;
// Runs the check on the selected map and shows the dialog; a clicked finding selects its node and
// brings it into view.
void openPreflightDialog(UiContext& context, MindMapCanvas* canvas, QWidget* parent);
