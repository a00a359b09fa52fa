#pragma once

#include <QString>
#include <QStringList>

// The files a launch hands to the window: map files, which the opened-file service takes as they are,
// and every other file the import flow reads (outlines, other editors' files, backup archives).
namespace launch_files {

bool isHandedOver(const QString& path);
// Those among command-line arguments (program name excluded), absolute against `workingDirectory`,
// without repeats, in order.
QStringList handedOverPaths(const QStringList& arguments, const QString& workingDirectory);

} // namespace launch_files
