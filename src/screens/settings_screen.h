#pragma once

#include <QList>
#include <QWidget>

class AboutPanel;
class BackupPanel;
class CheckboxRow;
class QGridLayout;
class QLabel;
class QScrollArea;
class QToolButton;
class SettingsSection;
class TagManagementPanel;
class UiContext;

// Application-wide settings: the tag catalogue, the stage and map behaviours, the backup of all
// maps and the About panel. Every value shown is the controller's, redrawn on each change.
class SettingsScreen : public QWidget {
    Q_OBJECT

public:
    explicit SettingsScreen(UiContext& context, QWidget* parent = nullptr);

    // The six behaviour rows, in order: automatic links, system theme in stage, free placement,
    // no overlap, right-angle arrows, grid.
    const QList<CheckboxRow*>& rows() const { return m_rows; }
    TagManagementPanel* tagPanel() const { return m_tags; }
    BackupPanel* backupPanel() const { return m_backup; }
    AboutPanel* aboutPanel() const { return m_about; }
    SettingsSection* aboutSection() const { return m_aboutSection; }
    QToolButton* backButton() const { return m_back; }
    // True when the About section stands in its own right-hand column.
    bool isTwoColumns() const { return m_twoColumns; }

    static constexpr int kTwoColumnWidth = 860;

Q_SIGNALS:
    // The back control was used and there is no page stack to pop.
    void closeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The construction steps, in the order the widgets are made (it is the focus order).
    QWidget* buildTopBar();
    void buildSections();
    QScrollArea* buildScrollArea();
    void connectRows();

    void refresh();
    void retranslate();
    void restyle();
    void arrange();

    UiContext& m_context;
    QToolButton* m_back;
    QLabel* m_title;
    QScrollArea* m_scroll;
    QWidget* m_content;
    QGridLayout* m_grid;
    QList<SettingsSection*> m_leftSections;
    SettingsSection* m_aboutSection;
    TagManagementPanel* m_tags;
    BackupPanel* m_backup;
    AboutPanel* m_about;
    QList<CheckboxRow*> m_rows;
    bool m_twoColumns = false;
    bool m_arranged = false;
};
