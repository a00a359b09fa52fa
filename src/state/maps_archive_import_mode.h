#pragma once

#include <QList>
#include <QString>
#include <optional>

// How the maps of a backup archive join the library: `overwrite` replaces the whole library,
// `merge` replaces maps with the same id and adds the others, `duplicate` adds copies with new ids.
// Never stored.
enum class MapsArchiveImportMode { overwrite, merge, duplicate };

namespace archive_import_mode {

// "overwrite", "merge", "duplicate".
QString name(MapsArchiveImportMode mode);
// The mode with this exact name, or nullopt.
std::optional<MapsArchiveImportMode> fromName(const QString& name);

} // namespace archive_import_mode
