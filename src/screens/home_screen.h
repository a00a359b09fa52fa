#pragma once

#include "models/zarn_map.h"
#include "services/formats/imported_map_builder.h"

#include <QQueue>
#include <QSet>
#include <QStringList>
#include <QWidget>

class BusySpinner;
class EmptyState;
class HomeFiltersBar;
class HomeTopBar;
class MapListModel;
class MapListView;
class QLabel;
class QStackedWidget;
class UiContext;

// The first screen: the library as a list of map tiles with search, tag filters and order, a second
// view with the trash, and every library action (create, import, open, export, rename, tag, trash,
// restore, delete for good). Opening a map selects it in the controller and asks for the editor.
class HomeScreen : public QWidget {
    Q_OBJECT

public:
    explicit HomeScreen(UiContext& context, QWidget* parent = nullptr);

    // Files the operating system handed over: each path is imported once per run, after the library
    // has loaded, and the map opened.
    void openHandedOverFiles(const QStringList& paths);

    bool showingTrash() const { return m_showingTrash; }
    bool isCompact() const { return m_compact; }
    void setShowingTrash(bool trash);

    HomeTopBar* topBar() const { return m_topBar; }
    HomeFiltersBar* filtersBar() const { return m_filters; }
    MapListView* listView() const { return m_list; }
    MapListModel* listModel() const { return m_model; }
    EmptyState* emptyState() const { return m_empty; }
    QLabel* noMapFoundLabel() const { return m_noMapFound; }

    // Below this width the top bar shows icons only and the filters take two rows.
    static constexpr int kCompactWidth = 700;

Q_SIGNALS:
    // Settings were asked for but there is no page stack to push them on.
    void openSettingsRequested();
    // The controller has the map open; the editor should be shown over this screen, editing the
    // selected node at once when `editSelectedNode` is true.
    void openEditorRequested(bool editSelectedNode);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The construction steps, in the order the widgets are made (it is the focus order).
    QStackedWidget* buildBody();
    void connectTopBar();
    void connectList();
    void addShortcuts();

    // Controller and context.
    void onControllerChanged();
    void refresh();
    void refreshBody();
    void retranslate();
    void restyle();
    void setCompact(bool compact);
    void focusList(bool force = false);
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Actions.
    void openMap(const ZarnMap& map, bool editSelectedNode = false);
    void openMapById(const QString& mapId);
    void createMap();
    void importMapFile();
    void importWord();
    void importOpml();
    // Other editors' files (home_screen_interchange.cpp).
    void importFromOtherEditor();
    void openImported(const ImportedMaps& imported);
    void showMapActions(const QString& mapId, const QPoint& globalPos);
    void exportMap(const ZarnMap& map);
    void renameMap(const ZarnMap& map);
    void editTags(const ZarnMap& map);
    void deleteMap(const ZarnMap& map);
    void restoreMap(const ZarnMap& map);
    void restoreMap(const QString& mapId);
    void deleteMapPermanently(const ZarnMap& map);
    void emptyTrash();
    void openSettings();
    void importNextHandedOverFile();
    std::optional<ZarnMap> findMap(const QString& mapId) const;

    UiContext& m_context;
    HomeTopBar* m_topBar;
    QStackedWidget* m_body;
    BusySpinner* m_spinner;
    QWidget* m_listPage;
    HomeFiltersBar* m_filters;
    QStackedWidget* m_results;
    MapListView* m_list;
    MapListModel* m_model;
    QLabel* m_noMapFound;
    EmptyState* m_empty;

    bool m_showingTrash = false;
    bool m_compact = false;
    // The list takes the keyboard once, when it first appears, and again whenever the screen shows.
    bool m_listFocusPending = true;
    // The list is rebuilt when the screen shows again, not while another page covers it.
    bool m_stale = false;
    QSet<QString> m_handledFilePaths;
    QQueue<QString> m_pendingFilePaths;
    bool m_importingHandedOverFile = false;
    bool m_waitingForLibrary = false;
};
