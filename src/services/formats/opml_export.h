#pragma once

#include "models/zarn_map.h"

#include <QByteArray>

// An OPML 2.0 outline of a map: the root's text as the title, its branches as outlines (free nodes follow
// as further top-level outlines), notes in "_note", links in "url", folded branches left out of the
// head's expansionState (the flat, zero-based positions of the expanded outlines).
namespace opml_export {

QByteArray encode(const ZarnMap& map);

} // namespace opml_export
