// Maps from other editors: imported, opened, and the closing message says what was left out; the other
// sheets of a file are offered as further maps.
#include "l10n/app_localizations.h"
#include "screens/home_screen.h"
#include "state/zarn_map_controller.h"
#include "widgets/dialogs/confirm_dialog.h"
#include "widgets/ui_context.h"
#include "widgets/when_done.h"

void HomeScreen::importFromOtherEditor() {
    whenDone<std::optional<ImportedMaps>>(
        this, m_context.controller().importFromOtherEditor(),
        [this](const std::optional<ImportedMaps>& imported) {
            if (imported)
                openImported(*imported);
        },
        [this](const QString& error) { m_context.showMessage(m_context.l10n().homeImportFailed(error)); });
}

void HomeScreen::openImported(const ImportedMaps& imported) {
    openMap(imported.map);
    const AppLocalizations& l10n = m_context.l10n();
    if (imported.droppedItems > 0)
        m_context.showMessage(l10n.homeInterchangeDropped(imported.droppedItems));
    if (imported.furtherMaps.isEmpty())
        return;
    const QList<ZarnMap> further = imported.furtherMaps;
    // Adding maps destroys nothing: not a destructive question.
    ConfirmDialog::ask(
        this,
        {.title = l10n.homeInterchangeMoreSheetsTitle(further.size()),
         .text = l10n.homeInterchangeMoreSheetsText(),
         .cancel = l10n.cancel(),
         .confirm = l10n.homeInterchangeImportSheets(),
         .destructive = false},
        m_context.scheme(), [this, further] {
            whenDone(
                this, m_context.controller().addImportedMaps(further),
                [this] { m_context.showMessage(m_context.l10n().homeInterchangeSheetsImported()); },
                [this](const QString& error) { m_context.showMessage(error); });
        });
}
