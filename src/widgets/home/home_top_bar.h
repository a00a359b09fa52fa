#pragma once

#include <QIcon>
#include <QWidget>

class AppLocalizations;
class QLabel;
class QMenu;
class QToolButton;
struct ColorScheme;

// The home's top bar: logo, title and the actions, with text in a wide window and as icons with
// tooltips in a compact one, or whenever the texts do not fit. The buttons keep their places
// between the library and the trash: the view switch is as wide as its wider label and the room
// of "Empty trash" stays reserved while it is hidden.
class HomeTopBar : public QWidget {
    Q_OBJECT

public:
    explicit HomeTopBar(QWidget* parent = nullptr);

    void retranslate(const AppLocalizations& l10n);
    void setScheme(const ColorScheme& scheme);
    void setCompact(bool compact);
    // The trash view shows "Home" on the view switch and may show "Empty trash".
    void setView(bool showingTrash, bool trashHasMaps);

    QToolButton* settingsButton() const { return m_settings; }
    QToolButton* viewSwitch() const { return m_viewSwitch; }
    QToolButton* emptyTrashButton() const { return m_emptyTrash; }
    QToolButton* importButton() const { return m_import; }
    QToolButton* newMapButton() const { return m_newMap; }
    QMenu* importMenu() const { return m_importMenu; }
    QLabel* titleLabel() const { return m_title; }
    // True while the actions show their icons only (compact, or the texts do not fit).
    bool iconsOnly() const { return m_iconsOnly; }

Q_SIGNALS:
    void settingsClicked();
    void viewSwitchClicked();
    void emptyTrashClicked();
    void importZarnMapChosen();
    void importWordChosen();
    void importOpmlChosen();
    void importOtherEditorChosen();
    void newMapClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void applyButtonStyle();
    // The width the bar needs with the texts shown.
    int widthWithTexts();

    const AppLocalizations* m_l10n = nullptr;
    QLabel* m_title;
    QToolButton* m_settings;
    QToolButton* m_viewSwitch;
    QToolButton* m_emptyTrash;
    QToolButton* m_import;
    QToolButton* m_newMap;
    QMenu* m_importMenu;
    QAction* m_importZarnMap;
    QAction* m_importWord;
    QAction* m_importOpml;
    QAction* m_importOtherEditor;
    QIcon m_newMapIconFilled;
    QIcon m_newMapIconTinted;
    QIcon m_homeIcon;
    QIcon m_trashIcon;
    bool m_compact = false;
    bool m_iconsOnly = false;
    bool m_showingTrash = false;
    bool m_trashHasMaps = false;
};
