/*
 * Builds a fixed layout: a logo and title header, a count label, a non-selectable list, and a
 * dimmed, wrapped hint. refresh fills the label and list. It runs once in the constructor and
 * again on every changed signal from the controller. While the controller loads, it shows only a
 * loading text. Otherwise it writes the map count and one row per map, in the controller's order,
 * with the title and the last update time.
 */
#include "widgets/library_overview_widget.h"

#include "l10n/app_localizations.h"
#include "state/zarn_map_controller.h"

#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPixmap>
#include <QVBoxLayout>

LibraryOverviewWidget::LibraryOverviewWidget(ZarnMapController& controller, QWidget* parent)
    : QWidget(parent), m_controller(controller) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(12);

    auto* logo = new QLabel(this);
    logo->setPixmap(QPixmap(QStringLiteral(":/images/zarnmap.png"))
                        .scaled(52, 52, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    auto* title = new QLabel(QStringLiteral("ZarnMap"), this);
    QFont titleFont = title->font();
    // The title is 1.8 times the default point size.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.8);
    titleFont.setBold(true);
    title->setFont(titleFont);
    auto* header = new QHBoxLayout;
    header->addWidget(logo);
    // A stretch factor of 1 lets the title take the rest of the header width.
    header->addWidget(title, 1);
    layout->addLayout(header);

    m_count = new QLabel(this);
    layout->addWidget(m_count);
    m_list = new QListWidget(this);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    layout->addWidget(m_list, 1);
    auto* hint =
        new QLabel(l10nForPreferredLanguages(QLocale::system().uiLanguages()).libraryWindowHint(), this);
    hint->setWordWrap(true);
    // Disabling the hint draws it with the disabled palette.
    hint->setEnabled(false);
    layout->addWidget(hint);

    connect(&m_controller, &ZarnMapController::changed, this, &LibraryOverviewWidget::refresh);
    refresh();
}

void LibraryOverviewWidget::refresh() {
    // The localisation is looked up again on each refresh, following the current system languages.
    const AppLocalizations& l10n = l10nForPreferredLanguages(QLocale::system().uiLanguages());
    // Cleared before the loading check, so old rows disappear while loading.
    m_list->clear();
    if (m_controller.isLoading()) {
        m_count->setText(l10n.libraryWindowLoading());
        return;
    }
    const QList<ZarnMap> maps = m_controller.maps();
    m_count->setText(maps.isEmpty() ? l10n.libraryWindowEmpty() : l10n.libraryWindowCount(maps.size()));
    const QLocale locale(l10n.localeName());
    for (const ZarnMap& map : maps)
        m_list->addItem(QStringLiteral("%1    %2")
                            .arg(map.title(), locale.toString(map.updatedAt(), QLocale::ShortFormat)));
}
