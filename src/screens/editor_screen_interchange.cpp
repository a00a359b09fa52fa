// Writing the open map for other editors: OPML, Markdown and FreeMind.
#include "l10n/app_localizations.h"
#include "screens/editor_screen.h"
#include "services/localized_error.h"
#include "state/zarn_map_controller.h"
#include "widgets/ui_context.h"
#include "widgets/when_done.h"

// Only the three interchange entries map to a format. Every other print action gives nullopt,
// which lets a caller tell an interchange export apart from the other entries.
std::optional<InterchangeService::ExportFormat> EditorScreen::interchangeFormatOf(EditorPrintAction action) {
    switch (action) {
    case EditorPrintAction::opml:
        return InterchangeService::ExportFormat::opml;
    case EditorPrintAction::markdown:
        return InterchangeService::ExportFormat::markdown;
    case EditorPrintAction::freeMind:
        return InterchangeService::ExportFormat::freeMind;
    default:
        return std::nullopt;
    }
}

// Does nothing when no map is selected. A failure thrown while the export starts and a failure
// carried by the future both end in the same prefixed message.
void EditorScreen::exportForOtherEditors(InterchangeService::ExportFormat format) {
    const std::optional<ZarnMap> map = m_context.controller().selectedMap();
    if (!map)
        return;
    QFuture<std::optional<QString>> future;
    // exportMapAs can throw LocalizedError synchronously, before any future exists, so that call
    // is guarded apart from the completion handler.
    try {
        future = m_context.controller().exportMapAs(*map, format);
    } catch (const LocalizedError& error) {
        m_context.showMessage(m_context.l10n().exportOutcomeFailedPrefix() + error.message());
        return;
    }
    whenFinished<std::optional<QString>>(this, future, [this](QFuture<std::optional<QString>> done) {
        try {
            done.waitForFinished(); // rethrows a failure, which leaves no result
            // resultCount is checked before result(), because a future can finish without a value.
            // An empty optional also shows no message.
            if (done.resultCount() > 0 && done.result())
                m_context.showMessage(m_context.l10n().editorMapExported());
        } catch (const LocalizedError& error) {
            m_context.showMessage(m_context.l10n().exportOutcomeFailedPrefix() + error.message());
        } catch (const std::exception& error) {
            m_context.showMessage(m_context.l10n().exportOutcomeFailedPrefix() +
                                  QString::fromUtf8(error.what()));
        }
    });
}
