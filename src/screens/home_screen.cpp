/*
 * Builds the home screen and keeps it in step with the controller, the language and the colour
 * scheme. The body is a three-page stack (spinner, list page, empty state), and the list page
 * stacks the list over a "no map found" label. refresh copies controller data into the top bar,
 * filters and model, while refreshBody only picks which page shows. Controller changes that arrive
 * while the screen is hidden mark it stale and are applied on the next show. Keyboard focus goes
 * to the list once per showing, through a pending flag that focusList consumes.
 */
#include "screens/home_screen.h"

#include "l10n/app_localizations.h"
#include "state/zarn_map_controller.h"
#include "widgets/empty_state.h"
#include "widgets/home/busy_spinner.h"
#include "widgets/home/home_filters_bar.h"
#include "widgets/home/home_top_bar.h"
#include "widgets/home/map_list_model.h"
#include "widgets/home/map_list_view.h"
#include "widgets/home/map_tile_delegate.h"
#include "widgets/icons/icon_set.h"
#include "widgets/ui_context.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

HomeScreen::HomeScreen(UiContext& context, QWidget* parent) : QWidget(parent), m_context(context) {
    setObjectName(QStringLiteral("homeScreen"));
    // Needed so that the QWidget#homeScreen background rule set in restyle actually paints this
    // plain QWidget.
    setAttribute(Qt::WA_StyledBackground);
    // The full top bar is wider than a narrow window; an explicit minimum lets the window shrink
    // so that the compact arrangement can take over below its width.
    setMinimumWidth(320);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_topBar = new HomeTopBar(this);
    column->addWidget(m_topBar);
    // Stretch factor 1 gives the body all the height the top bar leaves.
    column->addWidget(buildBody(), 1);

    connect(&m_context.controller(), &ZarnMapController::changed, this, &HomeScreen::onControllerChanged);
    connect(&m_context, &UiContext::languageChanged, this, &HomeScreen::retranslate);
    connect(&m_context, &UiContext::schemeChanged, this, &HomeScreen::restyle);
    connectTopBar();
    connectList();
    addShortcuts();

    // These run after every connection is made, so the first texts, colours and contents are set
    // the same way later updates set them.
    retranslate();
    restyle();
    refresh();
}

// Page order matters: refreshBody selects the spinner by index 0 and the other two pages by
// widget.
QStackedWidget* HomeScreen::buildBody() {
    m_body = new QStackedWidget(this);
    auto* loadingPage = new QWidget(m_body);
    auto* loadingLayout = new QVBoxLayout(loadingPage);
    m_spinner = new BusySpinner(loadingPage);
    loadingLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_body->addWidget(loadingPage);

    m_listPage = new QWidget(m_body);
    auto* listLayout = new QVBoxLayout(m_listPage);
    listLayout->setContentsMargins(24, 16, 24, 0);
    listLayout->setSpacing(24);
    m_filters = new HomeFiltersBar(m_listPage);
    listLayout->addWidget(m_filters);
    m_results = new QStackedWidget(m_listPage);
    m_list = new MapListView(m_results);
    m_model = new MapListModel(this);
    m_list->setModel(m_model);
    m_noMapFound = new QLabel(m_results);
    m_noMapFound->setObjectName(QStringLiteral("homeNoMapFound"));
    m_noMapFound->setAlignment(Qt::AlignCenter);
    // The list is added first, so it is the visible result page until refreshBody chooses one.
    m_results->addWidget(m_list);
    m_results->addWidget(m_noMapFound);
    listLayout->addWidget(m_results, 1);
    m_body->addWidget(m_listPage);

    m_empty = new EmptyState(m_body);
    m_body->addWidget(m_empty);
    return m_body;
}

void HomeScreen::connectTopBar() {
    connect(m_topBar, &HomeTopBar::settingsClicked, this, &HomeScreen::openSettings);
    // The view switch toggles between the library and the trash through setShowingTrash.
    connect(m_topBar, &HomeTopBar::viewSwitchClicked, this, [this] { setShowingTrash(!m_showingTrash); });
    connect(m_topBar, &HomeTopBar::emptyTrashClicked, this, &HomeScreen::emptyTrash);
    connect(m_topBar, &HomeTopBar::importZarnMapChosen, this, &HomeScreen::importMapFile);
    connect(m_topBar, &HomeTopBar::importWordChosen, this, &HomeScreen::importWord);
    connect(m_topBar, &HomeTopBar::importOpmlChosen, this, &HomeScreen::importOpml);
    connect(m_topBar, &HomeTopBar::importOtherEditorChosen, this, &HomeScreen::importFromOtherEditor);
    connect(m_topBar, &HomeTopBar::newMapClicked, this, &HomeScreen::createMap);
}

void HomeScreen::connectList() {
    // A filter change only refilters the current model and picks the page again; it does not
    // reload from the controller.
    connect(m_filters, &HomeFiltersBar::filterChanged, this, [this] {
        m_model->setFilter(m_filters->filter());
        refreshBody();
    });
    connect(m_filters, &HomeFiltersBar::sortOptionChosen, this,
            [this](MapSortOption option) { m_context.controller().setSortOption(option); });
    connect(m_list, &MapListView::openRequested, this, [this](const QString& mapId) {
        // Opening is ignored in the trash view, where maps are only restored or deleted through
        // their menu.
        if (!m_showingTrash)
            openMapById(mapId);
    });
    connect(m_list, &MapListView::actionsRequested, this, &HomeScreen::showMapActions);
}

void HomeScreen::addShortcuts() {
    // Keyboard: Ctrl+F goes to the search field, Down leaves it for the list.
    auto* find = new QShortcut(QKeySequence::Find, this);
    // The shortcut fires only while focus is inside this screen.
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, [this] {
        m_filters->searchField()->setFocus(Qt::ShortcutFocusReason);
        m_filters->searchField()->selectAll();
    });
    // Lets eventFilter catch the Down key in the search field.
    m_filters->searchField()->installEventFilter(this);
    // Ctrl+N: "New map" from anywhere on the screen.
    auto* create = new QShortcut(QKeySequence::New, this);
    create->setContext(Qt::WidgetWithChildrenShortcut);
    connect(create, &QShortcut::activated, this, &HomeScreen::createMap);
}

void HomeScreen::setShowingTrash(bool trash) {
    // Choosing the view already shown does nothing, so the list is neither scrolled nor rebuilt.
    if (trash == m_showingTrash)
        return;
    m_showingTrash = trash;
    m_list->scrollToTop();
    refresh();
}

void HomeScreen::onControllerChanged() {
    const ControllerChange& change = m_context.controller().lastChange();
    // Changes flagged as selection-only leave the list as it is, unless the change also covers
    // everything.
    if (!change.everything && change.selectionOnly)
        return;
    // While hidden, the rebuild is deferred and showEvent performs it.
    if (!isVisible()) {
        m_stale = true;
        return;
    }
    refresh();
}

void HomeScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Each showing arms list focus again.
    m_listFocusPending = true;
    if (m_stale)
        refresh();
    else
        refreshBody();
}

bool HomeScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_filters->searchField() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down && m_results->currentWidget() == m_list) {
        m_listFocusPending = true;
        focusList(true);
        // The event stops here, so the search field never sees this Down press.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void HomeScreen::focusList(bool force) {
    // Focus moves only while it is pending and the list is really on screen; otherwise the flag
    // stays set for a later refreshBody.
    if (!m_listFocusPending || !isVisible() || m_body->currentWidget() != m_listPage ||
        m_results->currentWidget() != m_list)
        return;
    // Typing in the search field keeps the keyboard there.
    if (!force && m_filters->searchField()->hasFocus())
        return;
    m_listFocusPending = false;
    // With no current item, the first row becomes current so arrow keys start at the top; an empty
    // filtered list is left without one.
    if (!m_list->currentIndex().isValid() && m_model->rowCount() > 0)
        m_list->setCurrentIndex(m_model->index(0, 0));
    m_list->setFocus(Qt::OtherFocusReason);
}

void HomeScreen::refresh() {
    // Cleared first, because this call brings everything up to date.
    m_stale = false;
    const ZarnMapController& controller = m_context.controller();
    const QList<ZarnMap> trashed = controller.trashedMaps();
    // The second argument tells the top bar whether the trash holds anything, whichever view is
    // shown.
    m_topBar->setView(m_showingTrash, !trashed.isEmpty());
    m_filters->setSortOption(controller.sortOption());
    m_filters->setTags(controller.allTags());
    // The trash view takes trashed maps and the library view takes the controller's maps; the
    // model applies the filter on top.
    m_model->setSource(m_showingTrash ? trashed : controller.maps());
    refreshBody();
}

void HomeScreen::refreshBody() {
    const AppLocalizations& l10n = m_context.l10n();
    // While the library loads, the spinner page overrides everything else.
    if (m_context.controller().isLoading()) {
        m_body->setCurrentIndex(0);
        return;
    }
    // An empty source means this view has no maps at all, so the empty state shows. If the source
    // has maps but the filter matches none, the label shows instead: for example, 5 maps and a
    // search with no hit give source 5 and rowCount 0.
    if (m_model->source().isEmpty()) {
        const QColor accent = m_context.scheme().primary;
        if (m_showingTrash)
            m_empty->setContent(glyphIcon(Glyph::trash, accent), l10n.homeTrashEmptyTitle(),
                                l10n.homeTrashEmptyMessage());
        else
            m_empty->setContent(glyphIcon(Glyph::treeFine, accent), l10n.homeNoMapsTitle(),
                                l10n.homeNoMapsMessage());
        m_body->setCurrentWidget(m_empty);
        return;
    }
    m_body->setCurrentWidget(m_listPage);
    // The cast gives both branches one pointer type.
    m_results->setCurrentWidget(m_model->rowCount() == 0 ? static_cast<QWidget*>(m_noMapFound) : m_list);
    focusList();
}

void HomeScreen::retranslate() {
    const AppLocalizations& l10n = m_context.l10n();
    setWindowTitle(l10n.homeWindowTitle());
    m_topBar->retranslate(l10n);
    m_filters->retranslate(l10n);
    m_noMapFound->setText(l10n.homeNoMapFound());
    m_spinner->setAccessibleName(l10n.homeLoading());
    m_list->setAccessibleName(l10n.homeMapList());
    const AppLocalizations* texts = &l10n;
    // The lambda points at the localizations current now; a language change calls retranslate
    // again and replaces it in both the delegate and the model.
    const auto lastModified = [texts](const QString& date) { return texts->homeLastModified(date); };
    m_list->tileDelegate()->setTexts(lastModified, l10n.homeMapActions());
    m_model->setLastModifiedFormat(lastModified);
    // Tiles are painted by the delegate, so the viewport is repainted to show the new texts.
    m_list->viewport()->update();
    refreshBody();
}

void HomeScreen::restyle() {
    const ColorScheme& scheme = m_context.scheme();
    // %1 is the surface background and %2 the no-match label colour, both given as colour names.
    setStyleSheet(QStringLiteral("QWidget#homeScreen { background: %1; }"
                                 "QLabel#homeNoMapFound { color: %2; }"
                                 "MapListView { background: transparent; }")
                      .arg(scheme.surface.name(), scheme.onSurfaceVariant.name()));
    m_topBar->setScheme(scheme);
    m_filters->setScheme(scheme);
    m_spinner->setColor(scheme.primary);
    m_empty->setScheme(scheme);
    m_list->tileDelegate()->setScheme(scheme);
    m_list->viewport()->update();
    refreshBody();
}

void HomeScreen::setCompact(bool compact) {
    if (compact == m_compact)
        return;
    m_compact = compact;
    m_topBar->setCompact(compact);
    m_filters->setCompact(compact);
}

void HomeScreen::resizeEvent(QResizeEvent* event) {
    // Compact below 700 pixels: a width of 699 gives compact and 700 gives the full layout.
    // setCompact ignores a repeated value.
    setCompact(width() < kCompactWidth);
    QWidget::resizeEvent(event);
}

std::optional<ZarnMap> HomeScreen::findMap(const QString& mapId) const {
    // A linear scan of the controller's library by id; nullopt when no map matches.
    for (const ZarnMap& map : m_context.controller().library()) {
        if (map.id() == mapId)
            return map;
    }
    return std::nullopt;
}
