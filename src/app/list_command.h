#pragma once

#include "app/command_context.h"
#include "models/zarn_map.h"

#include <QByteArray>
#include <QList>
#include <QString>

// `--list [--trash] [--json]`: prints the maps of the library, in the user's library order.
int runListCommand(CommandContext& context);

namespace map_listing {

// One line per map: id, title, last change and tags (comma-separated), joined by tabs. Tabs and
// line breaks inside titles and tags become spaces so that every map stays on one line.
QString lines(const QList<ZarnMap>& maps);

// A JSON array of {id, title, createdAt, updatedAt, deletedAt, tags, nodeCount}, indented by two.
QByteArray json(const QList<ZarnMap>& maps);

} // namespace map_listing
