#pragma once

#include "app/command_context.h"

// `--import FILE... [--mode overwrite|merge|duplicate]`: brings map files, OPML and Word outlines
// and backup archives into the library, saving it after each, and prints the id of every map
// added. A file that fails is reported and the others still go in.
int runImportCommand(CommandContext& context);
