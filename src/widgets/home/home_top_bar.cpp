/*
 * Builds the top bar row: logo, title, a stretch, then five tool buttons, where the import button
 * opens a menu of four actions that are passed on as signals. Nothing gets text until retranslate
 * stores the localizations pointer; refresh and applyButtonStyle return early until then. refresh
 * sets texts, icons and the state that depends on the view, then calls applyButtonStyle, which
 * chooses between text and icon-only buttons by measuring the width the row would need with texts;
 * resizing runs that choice again. setScheme builds the icons that refresh chooses among.
 */
#include "widgets/home/home_top_bar.h"

#include "l10n/app_localizations.h"
#include "widgets/icons/icon_set.h"
#include "widgets/theme/color_scheme.h"
#include "widgets/zarn_map_logo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

HomeTopBar::HomeTopBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("homeTopBar"));
    // Without this attribute a plain QWidget does not paint the background its style sheet sets.
    setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 16, 10);
    row->setSpacing(8);
    row->addWidget(new ZarnMapLogo(36, this));
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("homeTitle"));
    row->addSpacing(4);
    row->addWidget(m_title);
    // The stretch pushes every button after it to the right edge.
    row->addStretch(1);

    // Buttons appear in the row in the order this helper is called.
    const auto makeButton = [this, row](const char* name) {
        auto* button = new QToolButton(this);
        button->setObjectName(QLatin1String(name));
        button->setIconSize(QSize(20, 20));
        button->setCursor(Qt::PointingHandCursor);
        row->addWidget(button);
        return button;
    };
    m_settings = makeButton("homeSettings");
    m_viewSwitch = makeButton("homeViewSwitch");
    m_emptyTrash = makeButton("homeEmptyTrash");
    m_import = makeButton("homeImport");
    m_newMap = makeButton("homeNewMap");

    m_importMenu = new QMenu(this);
    m_importZarnMap = m_importMenu->addAction(QString());
    m_importWord = m_importMenu->addAction(QString());
    m_importOpml = m_importMenu->addAction(QString());
    m_importOtherEditor = m_importMenu->addAction(QString());
    m_import->setMenu(m_importMenu);
    // InstantPopup opens the menu on any click; the import button has no clicked connection.
    m_import->setPopupMode(QToolButton::InstantPopup);

    connect(m_settings, &QToolButton::clicked, this, &HomeTopBar::settingsClicked);
    connect(m_viewSwitch, &QToolButton::clicked, this, &HomeTopBar::viewSwitchClicked);
    connect(m_emptyTrash, &QToolButton::clicked, this, &HomeTopBar::emptyTrashClicked);
    connect(m_newMap, &QToolButton::clicked, this, &HomeTopBar::newMapClicked);
    connect(m_importZarnMap, &QAction::triggered, this, &HomeTopBar::importZarnMapChosen);
    connect(m_importWord, &QAction::triggered, this, &HomeTopBar::importWordChosen);
    connect(m_importOpml, &QAction::triggered, this, &HomeTopBar::importOpmlChosen);
    connect(m_importOtherEditor, &QAction::triggered, this, &HomeTopBar::importOtherEditorChosen);
    // Hidden until refresh shows it in the trash view while the trash holds maps.
    m_emptyTrash->setVisible(false);
    QSizePolicy keep = m_emptyTrash->sizePolicy();
    // The hidden button keeps its room in the row, so the others do not shift; widthWithTexts
    // counts it too.
    keep.setRetainSizeWhenHidden(true);
    m_emptyTrash->setSizePolicy(keep);
}

void HomeTopBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyButtonStyle();
}

int HomeTopBar::widthWithTexts() {
    // Switches every button to text style, measures, then restores only the flag; applyButtonStyle
    // sets the final styles right after.
    const bool was = m_iconsOnly;
    m_iconsOnly = false;
    for (QToolButton* button : {m_settings, m_viewSwitch, m_emptyTrash, m_import, m_newMap})
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The suffix adds a small drop-down mark after the text; the icon-only form leaves it out.
    m_import->setText(m_l10n->homeImport() + QStringLiteral("  \u25BE"));
    const QMargins margins = layout()->contentsMargins();
    int width = margins.left() + margins.right();
    int items = 0;
    for (int i = 0; i < layout()->count(); ++i) {
        QLayoutItem* item = layout()->itemAt(i);
        if (QWidget* widget = item->widget()) {
            // Hidden widgets count only when they keep their room, matching what the layout
            // reserves.
            if (widget->isHidden() && !widget->sizePolicy().retainSizeWhenHidden())
                continue;
            width += widget->sizeHint().width();
            ++items;
        } else if (!item->spacerItem() || item->spacerItem()->sizeHint().width() > 0) {
            width += item->sizeHint().width();
        }
    }
    // Spacing counts once between two counted widgets; seven widgets give 6 × 8 = 48 pixels.
    width += std::max(0, items - 1) * static_cast<QBoxLayout*>(layout())->spacing();
    m_iconsOnly = was;
    return width;
}

void HomeTopBar::applyButtonStyle() {
    // No texts exist before retranslate, so there is nothing to measure.
    if (!m_l10n)
        return;
    // Where the texts do not fit, the actions become icons with their texts as tooltips rather
    // than texts cut short.
    const bool iconsOnly = m_compact || widthWithTexts() > width();
    m_iconsOnly = iconsOnly;
    for (QToolButton* button : {m_settings, m_viewSwitch, m_emptyTrash, m_import, m_newMap})
        button->setToolButtonStyle(iconsOnly ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    m_import->setText(iconsOnly ? m_l10n->homeImport() : m_l10n->homeImport() + QStringLiteral("  \u25BE"));
    // The view switch keeps one width whichever view it names, so nothing after it moves.
    m_viewSwitch->setMinimumWidth(0);
    if (!iconsOnly) {
        const QString current = m_viewSwitch->text();
        int widest = 0;
        // Both labels are measured in turn and the current text restored; hints of 90 and 110 give
        // a minimum of 110 in either view.
        for (const QString& text : {m_l10n->homeHome(), m_l10n->homeTrash()}) {
            m_viewSwitch->setText(text);
            widest = std::max(widest, m_viewSwitch->sizeHint().width());
        }
        m_viewSwitch->setText(current);
        m_viewSwitch->setMinimumWidth(widest);
    }
}

void HomeTopBar::retranslate(const AppLocalizations& l10n) {
    // Only a pointer is kept, so the localizations must stay alive until replaced by a later
    // retranslate.
    m_l10n = &l10n;
    m_importZarnMap->setText(l10n.homeImportZarnMap());
    m_importWord->setText(l10n.homeImportWord());
    m_importOpml->setText(l10n.homeImportOpml());
    m_importOtherEditor->setText(l10n.homeImportOtherEditor());
    m_importMenu->setAccessibleName(l10n.homeImport());
    refresh();
}

void HomeTopBar::setScheme(const ColorScheme& scheme) {
    QColor hover = scheme.onSurface;
    // Hover is the onSurface color at 8% opacity; HexArgb keeps that alpha in the style sheet.
    hover.setAlphaF(0.08);
    setStyleSheet(
        QStringLiteral(
            "QWidget#homeTopBar { background: %1; border-bottom: 1px solid %2; }"
            "QLabel#homeTitle { color: %3; font-size: 16pt; font-weight: 600; }"
            "QToolButton { border: none; border-radius: 20px; padding: 8px 12px; color: %4; }"
            "QToolButton:hover { background: %5; }"
            "QToolButton:focus { border: 2px solid %4; }"
            "QToolButton::menu-indicator { image: none; width: 0; }"
            "QToolButton#homeImport { font-weight: 600; }"
            "QToolButton#homeNewMap { background: %4; color: %6; }"
            "QToolButton#homeNewMap:focus { border: 3px solid %3; }"
            "QToolButton#homeNewMap[compact=\"true\"] { background: %7; border-radius: 12px; padding: 0; }"
            "QMenu { background: %8; color: %3; border: 1px solid %2; padding: 4px 0; }"
            "QMenu::item { padding: 0 24px 0 12px; min-height: 48px; }"
            "QMenu::item:selected { background: %9; }")
            .arg(scheme.surface.name(), scheme.outlineVariant.name(), scheme.onSurface.name(),
                 scheme.primary.name(), hover.name(QColor::HexArgb), scheme.onPrimary.name(),
                 scheme.primaryContainer.name(), scheme.surfaceContainer.name(),
                 scheme.secondaryContainer.name()));
    m_settings->setIcon(glyphIcon(Glyph::settings, scheme.primary));
    m_emptyTrash->setIcon(glyphIcon(Glyph::sweep, scheme.primary));
    m_import->setIcon(glyphIcon(Glyph::upload, scheme.primary));
    m_importZarnMap->setIcon(glyphIcon(Glyph::fileFine, scheme.onSurfaceVariant));
    m_importWord->setIcon(glyphIcon(Glyph::documentFine, scheme.onSurfaceVariant));
    m_importOpml->setIcon(glyphIcon(Glyph::treeFine, scheme.onSurfaceVariant));
    m_importOtherEditor->setIcon(glyphIcon(Glyph::unarchive, scheme.onSurfaceVariant));
    m_newMapIconFilled = glyphIcon(Glyph::plus, scheme.onPrimary);
    // The filled plus sits on the primary background in wide mode, the tinted one on the container
    // color the compact rule sets.
    m_newMapIconTinted = glyphIcon(Glyph::plus, scheme.onPrimaryContainer);
    m_homeIcon = glyphIcon(Glyph::home, scheme.primary);
    m_trashIcon = glyphIcon(Glyph::trash, scheme.primary);
    // refresh picks up the new icons for the view switch and the new-map button.
    refresh();
}

void HomeTopBar::setCompact(bool compact) {
    // An unchanged value returns early, avoiding a re-polish and a new measurement.
    if (compact == m_compact)
        return;
    m_compact = compact;
    refresh();
}

void HomeTopBar::setView(bool showingTrash, bool trashHasMaps) {
    m_showingTrash = showingTrash;
    m_trashHasMaps = trashHasMaps;
    refresh();
}

void HomeTopBar::refresh() {
    if (!m_l10n)
        return;
    const AppLocalizations& l10n = *m_l10n;
    // The title names the trash in the trash view and shows a fixed name otherwise; it is hidden
    // when compact.
    m_title->setText(m_showingTrash ? l10n.homeTrash() : QStringLiteral("ZarnMap"));
    m_title->setVisible(!m_compact);

    const auto label = [](QToolButton* button, const QString& text) {
        button->setText(text);
        button->setToolTip(text);
        button->setAccessibleName(text);
    };
    label(m_settings, l10n.homeSettings());
    label(m_viewSwitch, m_showingTrash ? l10n.homeHome() : l10n.homeTrash());
    m_viewSwitch->setIcon(m_showingTrash ? m_homeIcon : m_trashIcon);
    label(m_emptyTrash, l10n.homeEmptyTrash());
    m_emptyTrash->setVisible(m_showingTrash && m_trashHasMaps);
    label(m_import, l10n.homeImport());
    m_import->setAccessibleName(l10n.homeImport());
    m_import->setToolTip(l10n.homeImport());
    label(m_newMap, l10n.homeNewMap());
    m_newMap->setProperty("compact", m_compact);
    m_newMap->setIcon(m_compact ? m_newMapIconTinted : m_newMapIconFilled);
    if (m_compact)
        m_newMap->setFixedSize(44, 44);
    else {
        m_newMap->setMinimumSize(0, 0);
        m_newMap->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    // The dynamic property takes effect only once the style sheet is applied again.
    m_newMap->style()->unpolish(m_newMap);
    m_newMap->style()->polish(m_newMap);
    // Runs last because it measures the texts set above.
    applyButtonStyle();
}
