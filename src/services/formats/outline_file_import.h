#pragma once

#include "models/zarn_map.h"

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <functional>
#include <optional>

class AppLocalizations;
class FileDialogs;

// Builds a map from the bytes of an outline file and the file's name; throws OutlineFormatError.
using OutlineParser = std::function<ZarnMap(const QByteArray& bytes, const QString& fileName)>;

// Asks for one outline file with the extension given (without dot), then reads and parses it off the
// calling thread; nullopt when the user cancelled. A file that cannot be read fails with
// OutlineFormatError carrying the `unreadableFile` text, in the language of the moment it fails.
QFuture<std::optional<ZarnMap>> importOutlineFile(FileDialogs& dialogs, const QString& dialogTitle,
                                                  const QString& extension,
                                                  QString (AppLocalizations::*unreadableFile)() const,
                                                  OutlineParser parse);
