// The library order and the behaviour settings, each written to the preferences as it changes.
#include "services/store/storage_service.h"
#include "state/zarn_map_controller.h"

QFuture<void> ZarnMapController::setSortOption(MapSortOption option) {
    const MapSortOption previous = m_sortOption;
    m_sortOption = option;
    sortMaps();
    notify();
    if (option == previous)
        return QtFuture::makeReadyFuture();
    return m_services.storage->saveSortPreference(map_sort::name(option));
}

QFuture<void> ZarnMapController::setPreference(bool& field, bool value,
                                               QFuture<void> (StorageService::*save)(bool)) {
    if (field == value)
        return QtFuture::makeReadyFuture();
    field = value;
    notify();
    return (m_services.storage->*save)(value);
}

QFuture<void> ZarnMapController::setAutoOpenNodeLinks(bool value) {
    return setPreference(m_autoOpenNodeLinks, value, &StorageService::saveAutoOpenNodeLinks);
}

QFuture<void> ZarnMapController::setAutoArrangeNodes(bool value) {
    if (value && !m_autoArrangeNodes) {
        m_autoArrangeNodes = true;
        // The open map is arranged at once and committed (one undo step) in place of a bare notify.
        if (!rearrangeOpenMapForAutoArrange())
            notify();
        return m_services.storage->saveAutoArrangeNodes(true);
    }
    return setPreference(m_autoArrangeNodes, value, &StorageService::saveAutoArrangeNodes);
}

QFuture<void> ZarnMapController::setPreventNodeOverlap(bool value) {
    return setPreference(m_preventNodeOverlap, value, &StorageService::savePreventNodeOverlap);
}

QFuture<void> ZarnMapController::setRightAngleEdges(bool value) {
    return setPreference(m_rightAngleEdges, value, &StorageService::saveRightAngleEdges);
}

QFuture<void> ZarnMapController::setShowCanvasGrid(bool value) {
    return setPreference(m_showCanvasGrid, value, &StorageService::saveShowCanvasGrid);
}

QFuture<void> ZarnMapController::setUseSystemThemeInStage(bool value) {
    return setPreference(m_useSystemThemeInStage, value, &StorageService::saveUseSystemThemeInStage);
}

void ZarnMapController::toggleOutline() {
    m_showOutline = !m_showOutline;
    notify();
}
