#pragma once

#include "app/command_context.h"
#include "models/zarn_edge.h"
#include "models/zarn_map.h"
#include "models/zarn_node.h"

#include <QList>

// `--export MAP --output FILE`: writes one map as a map file, a PDF, a PNG or an SVG, chosen by the
// output's extension, drawn as the editor shows it.
int runExportCommand(CommandContext& context);

// `--backup FILE.zip`: writes every map outside the trash to a backup archive.
int runBackupCommand(CommandContext& context);

namespace map_display {

// The nodes the editor shows: every node except the descendants of collapsed nodes, in list order.
QList<ZarnNode> visibleNodes(const ZarnMap& map);
// The edges whose two ends are shown, in list order.
QList<ZarnEdge> visibleEdges(const ZarnMap& map);

} // namespace map_display
