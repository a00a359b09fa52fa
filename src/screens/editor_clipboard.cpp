#include "screens/editor_clipboard.h"

#include "l10n/app_localizations.h"
#include "services/formats/map_fragment_mime.h"
#include "state/zarn_map_controller.h"
#include "widgets/ui_context.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>
#include <QMimeData>

bool EditorClipboard::copySelected() {
    const ZarnMapController& controller = m_context.controller();
    const std::optional<ZarnMap> map = controller.selectedMap();
    const std::optional<QString>& selected = controller.selectedNodeId();
    if (!map || !selected)
        return false;
    const MapFragment fragment = map_fragment::branchOf(*map, *selected);
    if (fragment.isEmpty())
        return false;
    QGuiApplication::clipboard()->setMimeData(map_fragment::toMimeData(fragment, map->title()).release());
    return true;
}

bool EditorClipboard::cutSelected() {
    if (!copySelected())
        return false;
    ZarnMapController& controller = m_context.controller();
    const std::optional<ZarnMap> map = controller.selectedMap();
    const QString selected = *controller.selectedNodeId();
    if (map && selected != map->rootNodeId())
        controller.deleteNode(selected, false);
    return true;
}

bool EditorClipboard::paste() {
    ZarnMapController& controller = m_context.controller();
    const std::optional<ZarnMap> map = controller.selectedMap();
    if (!map)
        return false;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    const AppLocalizations& l10n = m_context.l10n();
    MapFragment fragment;
    try {
        if (!data)
            throw MapFragmentError(MapFragmentError::Kind::invalid);
        fragment = map_fragment::fromMimeData(*data);
    } catch (const MapFragmentError& error) {
        if (error.kind() == MapFragmentError::Kind::tooLarge) {
            const QLocale locale(l10n.isFrench() ? QLocale::French : QLocale::English);
            m_context.showMessage(l10n.editorPasteTooLarge(locale.toString(map_fragment::kMaxNodes)));
        } else {
            m_context.showMessage(l10n.editorPasteNothing());
        }
        return false;
    }
    // With nothing selected the branches go under the main theme, where a new idea would go.
    const std::optional<QString>& selected = controller.selectedNodeId();
    const QString parent = selected && map->findNode(*selected) ? *selected : map->rootNodeId();
    if (!controller.pasteFragment(parent, fragment)) {
        m_context.showMessage(l10n.editorPasteNothing());
        return false;
    }
    return true;
}
