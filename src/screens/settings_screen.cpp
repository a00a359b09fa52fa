/*
 * Builds the application settings page and keeps it in step with the controller, the language and
 * the colour scheme. The constructor makes a top bar, a grid of sections inside a centred scroll
 * area, and six checkbox rows whose toggles call controller setters. It then runs retranslate,
 * restyle, arrange and refresh once. After that, the controller's change signal drives refresh,
 * the context's language and scheme signals drive retranslate and restyle, and resizes of the
 * scroll viewport drive arrange. Rows hold no setting of their own: a toggle goes to the
 * controller, and refresh sets every row back from the controller's values.
 */
#include "screens/settings_screen.h"

#include "l10n/app_localizations.h"
#include "state/zarn_map_controller.h"
#include "widgets/icons/icon_set.h"
#include "widgets/page_stack.h"
#include "widgets/settings/about_panel.h"
#include "widgets/settings/backup_panel.h"
#include "widgets/settings/checkbox_row.h"
#include "widgets/settings/settings_section.h"
#include "widgets/settings/spelling_panel.h"
#include "widgets/settings/tag_management_panel.h"
#include "widgets/ui_context.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The content never grows wider than this. On a wider viewport the extra width goes to the
// stretches on either side of it in buildScrollArea, which keeps the sections centred.
constexpr int kMaxContentWidth = 1120;
// Used both as the grid's row and column spacing.
constexpr int kSectionSpacing = 20;

// Indices into m_rows. buildSections makes exactly six rows, one per enumerator, so these
// positions decide which section each row lands in, which text it gets and which controller setter
// it drives.
enum RowIndex { autoOpenLinks, systemThemeInStage, freePlacement, preventOverlap, rightAngleEdges, showGrid };

// Reparents each row from the screen into a new margin-free column, so that one SettingsSection
// can hold several rows as a single body widget.
QWidget* rowsBox(const QList<CheckboxRow*>& rows, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    for (CheckboxRow* row : rows) {
        row->setParent(box);
        column->addWidget(row);
    }
    return box;
}

} // namespace

// The build steps depend on each other. buildSections creates m_content and the rows;
// buildScrollArea places m_content; connectRows indexes m_rows. So these calls cannot be
// reordered.
SettingsScreen::SettingsScreen(UiContext& context, QWidget* parent) : QWidget(parent), m_context(context) {
    setObjectName(QStringLiteral("settingsScreen"));
    setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTopBar());
    buildSections();
    column->addWidget(buildScrollArea(), 1);
    connectRows();
    // Pops only when this screen is the top page. Otherwise it emits closeRequested, so a host
    // that showed the screen without a page stack can close it.
    connect(m_back, &QToolButton::clicked, this, [this] {
        PageStack* pages = m_context.pages();
        if (pages && pages->top() == this)
            pages->pop();
        else
            Q_EMIT closeRequested();
    });
    connect(&m_context.controller(), &ZarnMapController::changed, this, &SettingsScreen::refresh);
    connect(&m_context, &UiContext::languageChanged, this, &SettingsScreen::retranslate);
    connect(&m_context, &UiContext::schemeChanged, this, &SettingsScreen::restyle);

    // These first passes give texts, style, layout and values before any signal has fired. arrange
    // also sets m_arranged, so later resizes rebuild the grid only when the column count changes.
    retranslate();
    restyle();
    arrange();
    refresh();
}

QWidget* SettingsScreen::buildTopBar() {
    auto* topBar = new QWidget(this);
    topBar->setObjectName(QStringLiteral("settingsTopBar"));
    topBar->setAttribute(Qt::WA_StyledBackground);
    auto* topRow = new QHBoxLayout(topBar);
    topRow->setContentsMargins(8, 8, 16, 8);
    m_back = new QToolButton(topBar);
    m_back->setIconSize(QSize(22, 22));
    m_back->setFixedSize(40, 40);
    m_back->setShortcut(QKeySequence(Qt::Key_Escape));
    m_title = new QLabel(topBar);
    m_title->setObjectName(QStringLiteral("settingsTitle"));
    topRow->addWidget(m_back);
    topRow->addSpacing(8);
    topRow->addWidget(m_title, 1);
    return topBar;
}

// The rows are parented to the screen here and moved into their sections by rowsBox. m_content has
// no parent until buildScrollArea adds it to the holder's layout.
void SettingsScreen::buildSections() {
    for (int i = 0; i < 6; ++i)
        m_rows.append(new CheckboxRow(this));
    m_tags = new TagManagementPanel(m_context);
    m_backup = new BackupPanel(m_context);
    m_about = new AboutPanel;

    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("settingsContent"));
    m_content->setMaximumWidth(kMaxContentWidth);
    // retranslate titles the first four entries by position (tags, stage links, map behaviour,
    // backup), so a reorder here must be matched there. The spelling section at index 4 gets no
    // texts from this screen.
    m_leftSections = {
        new SettingsSection(Glyph::tag, m_tags, m_content),
        new SettingsSection(Glyph::documentFine,
                            rowsBox({m_rows[autoOpenLinks], m_rows[systemThemeInStage]}, m_content),
                            m_content),
        new SettingsSection(Glyph::treeFine,
                            rowsBox({m_rows[freePlacement], m_rows[preventOverlap], m_rows[rightAngleEdges],
                                     m_rows[showGrid]},
                                    m_content),
                            m_content),
        new SettingsSection(Glyph::archive, m_backup, m_content),
        SpellingPanel::makeSection(m_context, m_content),
    };
    m_aboutSection = new SettingsSection(Glyph::heart, m_about, m_content);
    // The grid is only created here. arrange places the sections in it.
    m_grid = new QGridLayout(m_content);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(kSectionSpacing);
}

// widgetResizable keeps the holder as wide as the viewport. With the horizontal bar off, the
// content must fit that width, and the two stretches share whatever exceeds kMaxContentWidth.
QScrollArea* SettingsScreen::buildScrollArea() {
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("settingsHolder"));
    auto* centre = new QHBoxLayout(holder);
    centre->addStretch(0);
    centre->addWidget(m_content, 1);
    centre->addStretch(0);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(holder);
    // The columns follow the width the scroll area really has, known only once it is laid out.
    m_scroll->viewport()->installEventFilter(this);
    return m_scroll;
}

void SettingsScreen::connectRows() {
    // Binds a row to a pointer to a controller setter. The setter's returned future is ignored
    // here; the row's checked state is set again by refresh when the controller signals a change.
    const auto connectRow = [this](RowIndex index, QFuture<void> (ZarnMapController::*set)(bool)) {
        connect(m_rows[index], &CheckboxRow::toggleRequested, this,
                [this, set](bool value) { (m_context.controller().*set)(value); });
    };
    connectRow(autoOpenLinks, &ZarnMapController::setAutoOpenNodeLinks);
    connectRow(systemThemeInStage, &ZarnMapController::setUseSystemThemeInStage);
    connectRow(preventOverlap, &ZarnMapController::setPreventNodeOverlap);
    connectRow(rightAngleEdges, &ZarnMapController::setRightAngleEdges);
    connectRow(showGrid, &ZarnMapController::setShowCanvasGrid);
    // The row speaks of free placement, the controller of automatic arrangement: its opposite.
    connect(m_rows[freePlacement], &CheckboxRow::toggleRequested, this,
            [this](bool free) { m_context.controller().setAutoArrangeNodes(!free); });
}

// Rereads every value on each controller change. Free placement is shown inverted:
// autoArrangeNodes true leaves the free placement row unchecked.
void SettingsScreen::refresh() {
    const ZarnMapController& controller = m_context.controller();
    m_rows[autoOpenLinks]->setChecked(controller.autoOpenNodeLinks());
    m_rows[systemThemeInStage]->setChecked(controller.useSystemThemeInStage());
    m_rows[freePlacement]->setChecked(!controller.autoArrangeNodes());
    m_rows[preventOverlap]->setChecked(controller.preventNodeOverlap());
    m_rows[rightAngleEdges]->setChecked(controller.rightAngleEdges());
    m_rows[showGrid]->setChecked(controller.showCanvasGrid());
    // The tag and backup panels are refreshed with the rows, from the same change signal.
    m_tags->refresh();
    m_backup->refresh();
}

// Sets every visible string from the current localizations, including those of the panels, so a
// language change redraws the whole screen in place.
void SettingsScreen::retranslate() {
    const AppLocalizations& l10n = m_context.l10n();
    setWindowTitle(l10n.settingsWindowTitle());
    m_title->setText(l10n.settingsTitle());
    m_back->setToolTip(l10n.settingsBack());
    m_back->setAccessibleName(l10n.settingsBack());
    m_leftSections[0]->setTexts(l10n.settingsTagManagement(), l10n.settingsTagManagementDescription());
    m_leftSections[1]->setTexts(l10n.settingsStageLinks(), l10n.settingsStageLinksDescription());
    m_leftSections[2]->setTexts(l10n.settingsMapBehavior(), l10n.settingsMapBehaviorDescription());
    m_leftSections[3]->setTexts(l10n.settingsBackup(), l10n.settingsBackupDescription());
    m_aboutSection->setTexts(l10n.settingsAbout(), l10n.settingsAboutDescription());
    m_rows[autoOpenLinks]->setTexts(l10n.settingsAutoOpenLinks(), l10n.settingsAutoOpenLinksHelp());
    m_rows[systemThemeInStage]->setTexts(l10n.settingsSystemThemeInStage(),
                                         l10n.settingsSystemThemeInStageHelp());
    m_rows[freePlacement]->setTexts(l10n.settingsFreePlacement(), l10n.settingsFreePlacementHelp());
    m_rows[preventOverlap]->setTexts(l10n.settingsPreventOverlap(), l10n.settingsPreventOverlapHelp());
    m_rows[rightAngleEdges]->setTexts(l10n.settingsRightAngleEdges(), l10n.settingsRightAngleEdgesHelp());
    m_rows[showGrid]->setTexts(l10n.settingsShowGrid(), l10n.settingsShowGridHelp());
    m_tags->retranslate();
    m_backup->retranslate();
    m_about->retranslate(l10n);
}

// One stylesheet on the screen reaches every child by object name. The hover colour is onSurface
// at alpha 0.06, about 15 of 255, written with HexArgb so the alpha is kept. %9 (primary) marks
// keyboard focus on buttons and line edits.
void SettingsScreen::restyle() {
    const ColorScheme& scheme = m_context.scheme();
    QColor hover = scheme.onSurface;
    hover.setAlphaF(0.06);
    setStyleSheet(
        QStringLiteral(
            "QWidget#settingsScreen, QWidget#settingsHolder, QWidget#settingsContent { background: %1; }"
            "QWidget#settingsTopBar { background: %1; border-bottom: 1px solid %2; }"
            "QLabel { color: %3; }"
            "QLabel#settingsTitle { font-size: 16pt; font-weight: 600; }"
            "QFrame#settingsSection { background: %4; border: 1px solid %2; border-radius: 12px; }"
            "QLabel#sectionTitle, QLabel#rowTitle, QLabel#tagTileName { font-weight: 700; }"
            "QLabel#sectionDescription, QLabel#rowHelp, QLabel#tagTileUsage, QLabel#backupStatus { color: "
            "%5; }"
            "QLabel#aboutName { font-size: 22pt; font-weight: 900; }"
            "QLabel#noTagsBox { border: 1px dashed %2; border-radius: 8px; padding: 14px; color: %5; }"
            "QWidget#checkboxRow { border-radius: 8px; }"
            "QWidget#checkboxRow:hover { background: %6; }"
            "QFrame#tagTile { border: 1px solid %2; border-radius: 10px; background: %1; }"
            "QToolButton { border: none; border-radius: 18px; padding: 6px; }"
            "QToolButton:hover { background: %6; }"
            "QToolButton:focus { border: 2px solid %9; padding: 4px; }"
            "QLineEdit { border: 1px solid %7; border-radius: 6px; padding: 8px; background: %8; color: %3; }"
            "QLineEdit:focus { border: 2px solid %9; padding: 7px; }")
            .arg(scheme.surface.name(), scheme.outlineVariant.name(), scheme.onSurface.name(),
                 scheme.surfaceContainerLow.name(), scheme.onSurfaceVariant.name(),
                 hover.name(QColor::HexArgb), scheme.outline.name(), scheme.surfaceContainerLowest.name(),
                 scheme.primary.name()));
    // The back icon is drawn in a given colour, so it must be rebuilt on each scheme change.
    m_back->setIcon(glyphIcon(Glyph::backFine, scheme.onSurface));
    for (SettingsSection* section : m_leftSections)
        section->setScheme(scheme);
    m_aboutSection->setScheme(scheme);
    m_tags->restyle();
    m_backup->restyle();
    m_about->setScheme(scheme);
}

// The side margin is 28 from a 620-pixel viewport up, else 16. Two columns need the width left
// after both margins to reach kTwoColumnWidth (860). For example, a 900 viewport leaves 844,
// giving one column; a 920 viewport leaves 864, giving two. Margins are set on every call, but the
// grid is rebuilt only on the first call or when the column count flips.
void SettingsScreen::arrange() {
    const int available = m_scroll->viewport()->width();
    const int side = available >= 620 ? 28 : 16;
    m_scroll->widget()->layout()->setContentsMargins(side, 24, side, 24);
    const bool twoColumns = available - 2 * side >= kTwoColumnWidth;
    if (m_arranged && twoColumns == m_twoColumns)
        return;
    m_arranged = true;
    m_twoColumns = twoColumns;
    // Everything is taken out and all stretches are zeroed first, so a switch keeps no old cell or
    // stretch factor.
    for (SettingsSection* section : m_leftSections)
        m_grid->removeWidget(section);
    m_grid->removeWidget(m_aboutSection);
    for (int c = 0; c < 2; ++c)
        m_grid->setColumnStretch(c, 0);
    for (int r = 0; r < 6; ++r)
        m_grid->setRowStretch(r, 0);
    if (twoColumns) {
        for (int i = 0; i < m_leftSections.size(); ++i)
            m_grid->addWidget(m_leftSections[i], i, 0);
        // In two columns, About spans all the left rows in column 1, kept at the top, and the
        // columns share width 3 to 2.
        m_grid->addWidget(m_aboutSection, 0, 1, int(m_leftSections.size()), 1, Qt::AlignTop);
        m_grid->setColumnStretch(0, 3);
        m_grid->setColumnStretch(1, 2);
    } else {
        for (int i = 0; i < m_leftSections.size(); ++i)
            m_grid->addWidget(m_leftSections[i], i, 0);
        // In one column, About follows the left sections in the next row down.
        m_grid->addWidget(m_aboutSection, int(m_leftSections.size()), 0);
        m_grid->setColumnStretch(0, 1);
    }
    // The empty row below the last section takes all spare height, so the sections stay packed at
    // the top.
    m_grid->setRowStretch(int(m_leftSections.size()) + 1, 1);
}

// Only viewport resizes matter here. The event is still passed on, so the scroll area handles it
// as usual.
bool SettingsScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        arrange();
    return QWidget::eventFilter(watched, event);
}
