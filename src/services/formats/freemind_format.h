#pragma once

#include "services/formats/imported_map_builder.h"

#include <QByteArray>
#include <QString>

// FreeMind and Freeplane maps (".mm"): read from FreeMind 0.8 to 1.0 and Freeplane 1.x, written as
// FreeMind 1.0 files, which both read.
namespace freemind_format {

// Throws OutlineFormatError (the problem, without the file's name) when the bytes are not such a map.
// Icons and attributes are left out and counted.
ImportedMaps parse(const QByteArray& bytes, const QString& fallbackTitle);

// Text, notes, links, folded state, sides, colours, free nodes and reference arrows with their captions.
QByteArray encode(const ZarnMap& map);

} // namespace freemind_format
