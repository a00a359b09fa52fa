// The library order and the behaviour settings, all written together as one value when one changes.
#include "services/store/storage_service.h"
#include "state/zarn_map_controller.h"

QFuture<void> ZarnMapController::savePreferences() {
    // Written before the read, they would replace the stored ones with defaults.
    if (!m_preferencesRead)
        return QtFuture::makeReadyFuture();
    return m_services.storage->savePreferences(m_preferences);
}

QFuture<void> ZarnMapController::setSortOption(MapSortOption option) {
    const MapSortOption previous = m_sortOption;
    m_sortOption = option;
    sortMaps();
    notify();
    if (option == previous)
        return QtFuture::makeReadyFuture();
    m_preferences.homeSortOption = map_sort::name(option);
    return savePreferences();
}

QFuture<void> ZarnMapController::setPreference(bool Preferences::*field, bool value) {
    if (m_preferences.*field == value)
        return QtFuture::makeReadyFuture();
    m_preferences.*field = value;
    notify();
    return savePreferences();
}

QFuture<void> ZarnMapController::setAutoOpenNodeLinks(bool value) {
    return setPreference(&Preferences::autoOpenNodeLinks, value);
}

QFuture<void> ZarnMapController::setAutoArrangeNodes(bool value) {
    if (value && !m_preferences.autoArrangeNodes) {
        m_preferences.autoArrangeNodes = true;
        // The open map is arranged at once and committed (one undo step) in place of a bare notify.
        if (!rearrangeOpenMapForAutoArrange())
            notify();
        return savePreferences();
    }
    return setPreference(&Preferences::autoArrangeNodes, value);
}

QFuture<void> ZarnMapController::setPreventNodeOverlap(bool value) {
    return setPreference(&Preferences::preventNodeOverlap, value);
}

QFuture<void> ZarnMapController::setRightAngleEdges(bool value) {
    return setPreference(&Preferences::rightAngleEdges, value);
}

QFuture<void> ZarnMapController::setShowCanvasGrid(bool value) {
    return setPreference(&Preferences::showCanvasGrid, value);
}

QFuture<void> ZarnMapController::setUseSystemThemeInStage(bool value) {
    return setPreference(&Preferences::useSystemThemeInStage, value);
}

void ZarnMapController::toggleOutline() {
    m_showOutline = !m_showOutline;
    notify();
}
