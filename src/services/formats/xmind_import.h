#pragma once

#include "services/formats/imported_map_builder.h"

#include <QByteArray>
#include <QString>

// XMind maps (".xmind"): the current archive (content.json) and the XMind 8 one (content.xml). The first
// sheet becomes the map, the others further maps. Topics keep their titles, plain notes, links and folded
// state; relationships become reference arrows with their titles, detached topics free nodes. Markers,
// labels, pictures and summaries are left out and counted.
namespace xmind_import {

// Throws OutlineFormatError (the problem, without the file's name). The archive is read in memory
// under the limits of our own map files.
ImportedMaps parse(const QByteArray& bytes, const QString& fallbackTitle);

} // namespace xmind_import
