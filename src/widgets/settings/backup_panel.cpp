/*
 * Offers export and import of the whole map library on the settings page, with a status line
 * counting the local maps. Both actions run as futures from the controller and share one busy
 * flag. setBusy() refreshes the buttons so they stay disabled until whenDone reports a result or
 * an error, and each action returns early while busy. Import asks for a mode in a dialog unless
 * the library is empty, then runImport() starts the controller call. Results and failures appear
 * as messages through the shared UiContext.
 */
#include "widgets/settings/backup_panel.h"

#include "l10n/app_localizations.h"
#include "state/zarn_map_controller.h"
#include "widgets/home/flow_layout.h"
#include "widgets/icons/icon_set.h"
#include "widgets/settings/import_mode_dialog.h"
#include "widgets/ui_context.h"
#include "widgets/when_done.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

BackupPanel::BackupPanel(UiContext& context, QWidget* parent) : QWidget(parent), m_context(context) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("backupStatus"));
    column->addWidget(m_status);
    auto* buttons = new QWidget(this);
    auto* flow = new FlowLayout(12, 12, buttons);
    m_export = new QPushButton(buttons);
    m_export->setObjectName(QStringLiteral("backupExport"));
    m_export->setProperty("zarnRole", "filled");
    m_import = new QPushButton(buttons);
    m_import->setObjectName(QStringLiteral("backupImport"));
    for (QPushButton* button : {m_export, m_import}) {
        // With autoDefault off, neither button becomes the default button that Enter presses
        // inside a dialog.
        button->setAutoDefault(false);
        button->setIconSize(QSize(20, 20));
        flow->addWidget(button);
    }
    column->addWidget(buttons);
    connect(m_export, &QPushButton::clicked, this, &BackupPanel::exportAll);
    connect(m_import, &QPushButton::clicked, this, &BackupPanel::importAll);
    // retranslate() also calls refresh(), so the count and the enabled states are set from
    // construction on.
    retranslate();
    restyle();
}

void BackupPanel::refresh() {
    const qsizetype count = m_context.controller().maps().size();
    m_status->setText(m_context.l10n().settingsLocalMaps(count));
    // Export has nothing to write with zero maps; both buttons stay off while an operation runs.
    m_export->setEnabled(!m_busy && count > 0);
    m_import->setEnabled(!m_busy);
}

void BackupPanel::retranslate() {
    const AppLocalizations& l10n = m_context.l10n();
    m_export->setText(l10n.settingsExportAll());
    m_export->setAccessibleName(l10n.settingsExportAll());
    m_import->setText(l10n.settingsImportAll());
    m_import->setAccessibleName(l10n.settingsImportAll());
    refresh();
}

void BackupPanel::restyle() {
    const ColorScheme& scheme = m_context.scheme();
    m_export->setIcon(glyphIcon(Glyph::archive, scheme.onPrimary));
    m_import->setIcon(glyphIcon(Glyph::unarchive, scheme.primary));
}

void BackupPanel::setBusy(bool busy) {
    m_busy = busy;
    refresh();
}

void BackupPanel::exportAll() {
    if (m_busy)
        return;
    // Busy is set before the call starts, so a second click cannot start another export.
    setBusy(true);
    whenDone<std::optional<QString>>(
        this, m_context.controller().exportAllMaps(),
        [this](const std::optional<QString>& path) {
            setBusy(false);
            // Only a present path shows the success message; an empty one ends silently.
            if (path)
                m_context.showMessage(m_context.l10n().settingsAllExported());
        },
        [this](const QString& error) {
            setBusy(false);
            // The error text is passed into the localized failure message.
            m_context.showMessage(m_context.l10n().settingsExportFailed(error));
        });
}

void BackupPanel::importAll() {
    if (m_busy)
        return;
    // An empty library has nothing to lose: the archive simply replaces it, trash included.
    if (m_context.controller().maps().isEmpty()) {
        runImport(MapsArchiveImportMode::overwrite);
        return;
    }
    auto* dialog = new ImportModeDialog(m_context.l10n(), m_context.scheme(), this);
    // The dialog deletes itself once closed, and open() keeps the page responsive while it waits.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        // An accepted dialog may still hold no mode, in which case no import runs.
        if (dialog->mode())
            runImport(*dialog->mode());
    });
    dialog->open();
}

void BackupPanel::runImport(MapsArchiveImportMode mode) {
    // Checked again because the dialog's answer arrives later, when another operation may already
    // be running.
    if (m_busy)
        return;
    setBusy(true);
    whenDone<std::optional<int>>(
        this, m_context.controller().importAllMaps(mode),
        [this](const std::optional<int>& count) {
            setBusy(false);
            // No count means nothing was imported to report, so no message appears.
            if (count)
                m_context.showMessage(m_context.l10n().settingsMapsImported(*count));
        },
        [this](const QString& error) {
            setBusy(false);
            // Failures clear the busy state first, so the buttons are usable again when the
            // message shows.
            m_context.showMessage(m_context.l10n().settingsImportFailed(error));
        });
}
