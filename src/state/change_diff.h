#pragma once

#include "models/zarn_map.h"
#include "state/controller_change.h"

#include <QList>

// Works out what a notification changed by comparing the state views last saw with the current one.
// Records share their data blocks, so an untouched map or node is the same block and costs one
// pointer comparison; only entries that differ are looked at closer.
namespace change_diff {

// Fills `mapsAdded`, `mapsChanged`, `mapsRemoved` and `libraryOrderChanged`.
void diffLibrary(const QList<ZarnMap>& before, const QList<ZarnMap>& after, ControllerChange& change);

// Fills the node and edge sets and `mapFieldsChanged` for two versions of one map. Returns false
// when the nodes changed order (their drawing order), which the sets cannot describe.
bool diffMap(const ZarnMap& before, const ZarnMap& after, ControllerChange& change);

} // namespace change_diff
