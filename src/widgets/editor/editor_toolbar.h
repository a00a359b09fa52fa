#pragma once

#include "widgets/editor/editor_print_action.h"
#include "widgets/theme/color_scheme.h"

#include <QLineEdit>
#include <QWidget>

class AppLocalizations;
class QAbstractButton;
class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolButton;
class ZoomLevelButton;

// The map title field: one line, line breaks never get in; Enter asks for the rename.
class MapTitleField : public QLineEdit {
    Q_OBJECT

public:
    explicit MapTitleField(QWidget* parent = nullptr);
    // Follows a title changed elsewhere, unless it is what the field already holds.
    void followTitle(const QString& title);

Q_SIGNALS:
    void renameRequested(const QString& title);

private:
    QString m_lastTitle;
};

// The editor's tall top bar. Which buttons show depends on the window's width; those that do not fit
// move to the overflow menu. It only reports intents.
class EditorToolbar : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 80;
    // Width thresholds of the optional buttons.
    static constexpr int kUndoRedoMin = 760, kStageLabelMin = 720, kAddDocumentMin = 860, kSaveMin = 980,
                         kPrintMin = 1120, kTitleMinShortSide = 600;

    explicit EditorToolbar(QWidget* parent = nullptr);

    // The editor's commands the buttons (and the overflow menu) show and trigger: they take the
    // commands' icons, texts and enabled states and follow them.
    void setCommands(QAction* undo, QAction* redo, QAction* save, QAction* stage);
    void setLook(const AppLocalizations& l10n, const ColorScheme& scheme);
    void setState(const QString& title, bool showOutline, bool showDocuments);
    // The window's width and its shorter side decide what is shown.
    void setWindowMetrics(int width, int shorterSide);
    // Shows a busy indicator while a long export or print runs.
    void setBusy(bool busy);

    MapTitleField* titleField() const { return m_title; }
    QToolButton* homeButton() const { return m_home; }
    QToolButton* undoButton() const { return m_undo; }
    QToolButton* redoButton() const { return m_redo; }
    QToolButton* documentsButton() const { return m_documents; }
    QToolButton* addDocumentButton() const { return m_addDocument; }
    QToolButton* outlineButton() const { return m_outline; }
    QToolButton* saveButton() const { return m_save; }
    QToolButton* exportButton() const { return m_export; }
    QToolButton* printButton() const { return m_print; }
    QPushButton* stageButton() const { return m_stage; }
    QToolButton* stageIconButton() const { return m_stageIcon; }
    QToolButton* overflowButton() const { return m_overflow; }
    QToolButton* preflightButton() const { return m_preflight; }
    ZoomLevelButton* zoomButton() const { return m_zoom; }
    QProgressBar* busyIndicator() const { return m_busy; }
    // The overflow menu as it would open now (built fresh each time).
    QMenu* buildOverflowMenu(QWidget* parent);

Q_SIGNALS:
    void homeRequested();
    void renameRequested(const QString& title);
    void exportRequested();
    void preflightRequested();
    void toggleOutlineRequested();
    void toggleDocumentsRequested();
    void addDocumentRequested();
    void printActionRequested(EditorPrintAction action);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QToolButton* iconButton();
    void refreshTips();
    void fillPrintMenu(QMenu* menu);
    // Screen readers name the button after its command.
    static void nameAfter(QAbstractButton* button, QAction* command);

    const AppLocalizations* m_l10n = nullptr;
    ColorScheme m_scheme;
    int m_width = 1200;
    int m_shorterSide = 800;
    bool m_showOutline = false, m_showDocuments = false;
    QAction* m_undoCommand = nullptr;
    QAction* m_redoCommand = nullptr;
    QAction* m_saveCommand = nullptr;

    QToolButton* m_home = nullptr;
    MapTitleField* m_title = nullptr;
    QWidget* m_titleSpacer = nullptr;
    QProgressBar* m_busy = nullptr;
    QToolButton* m_undo = nullptr;
    QToolButton* m_redo = nullptr;
    QToolButton* m_documents = nullptr;
    QToolButton* m_addDocument = nullptr;
    QToolButton* m_outline = nullptr;
    QToolButton* m_save = nullptr;
    QToolButton* m_export = nullptr;
    QToolButton* m_print = nullptr;
    QMenu* m_printMenu = nullptr;
    QPushButton* m_stage = nullptr;
    QToolButton* m_stageIcon = nullptr;
    QToolButton* m_overflow = nullptr;
    QToolButton* m_preflight = nullptr;
    ZoomLevelButton* m_zoom = nullptr;
};
