/*
 * Saves the map, and preferences when asked, into storage over the temporary folder, then loads
 * the library and opens the map. Each save or load is awaited before the next.
 */
#include "common/opened_map_session.h"

#include "common/bench_timing.h"

OpenedMapSession::OpenedMapSession(const ZarnMap& map, bool autoArrange)
    : m_storage(m_dir.path()), m_controller(ZarnMapController::Services{.storage = &m_storage}) {
    waitFor(m_storage.saveAllMaps({map}, {}));
    if (autoArrange)
        waitFor(m_storage.savePreferences({.autoArrangeNodes = true}));
    waitFor(m_controller.loadMaps());
    m_controller.openMap(map.id());
}
