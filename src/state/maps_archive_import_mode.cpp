/*
 * Converts import modes to and from their names. fromName tries each mode's name in turn, so the
 * two functions always agree.
 */
#include "state/maps_archive_import_mode.h"

namespace archive_import_mode {

QString name(MapsArchiveImportMode mode) {
    switch (mode) {
    case MapsArchiveImportMode::overwrite:
        return QStringLiteral("overwrite");
    case MapsArchiveImportMode::merge:
        return QStringLiteral("merge");
    case MapsArchiveImportMode::duplicate:
        return QStringLiteral("duplicate");
    }
    // Reached only for a value outside the enum, which gets an empty name.
    return {};
}

std::optional<MapsArchiveImportMode> fromName(const QString& name) {
    for (const MapsArchiveImportMode mode :
         {MapsArchiveImportMode::overwrite, MapsArchiveImportMode::merge, MapsArchiveImportMode::duplicate}) {
        if (archive_import_mode::name(mode) == name)
            return mode;
    }
    return std::nullopt;
}

} // namespace archive_import_mode
