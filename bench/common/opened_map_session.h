#pragma once

#include "services/store/storage_service.h"
#include "state/zarn_map_controller.h"

#include <QTemporaryDir>

// A real controller over a library in a temporary folder that holds `map` alone, loaded, with `map`
// open as the editor has it; automatic arrangement is switched on when asked.
class OpenedMapSession {
public:
    OpenedMapSession(const ZarnMap& map, bool autoArrange);

    ZarnMapController& controller() { return m_controller; }

private:
    QTemporaryDir m_dir;
    StorageService m_storage;
    ZarnMapController m_controller;
};
