#pragma once

#include "app/command_context.h"

// `--export MAP --output FILE`: writes one map as a map file, a PDF, a PNG or an SVG, chosen by the
// output's extension, drawn as the editor shows it.
int runExportCommand(CommandContext& context);

// `--backup FILE.zip`: writes every map outside the trash to a backup archive.
int runBackupCommand(CommandContext& context);
