/*
 * Filters launch arguments down to the files the window takes or imports, turning them into
 * absolute, clean, unrepeated paths.
 */
#include "app/launch_files.h"

#include "app/opened_file_service.h"
#include "services/formats/interchange_service.h"

#include <QDir>
#include <QUrl>

namespace launch_files {

bool isHandedOver(const QString& path) {
    return OpenedFileService::isSupportedPath(path) || InterchangeService::isImportablePath(path) ||
           path.toLower().endsWith(QLatin1String(".zip"));
}

QStringList handedOverPaths(const QStringList& arguments, const QString& workingDirectory) {
    QStringList paths;
    const QDir base(workingDirectory);
    for (const QString& argument : arguments) {
        // Anything starting with '-' counts as an option, so it is never handed over.
        if (argument.startsWith(u'-') || !isHandedOver(argument))
            continue;
        // File managers may pass file:// addresses.
        QString path =
            argument.startsWith(QLatin1String("file://")) ? QUrl(argument).toLocalFile() : argument;
        // Relative paths resolve against `workingDirectory` and are cleaned, so "./a.zarnmap" and
        // "a.zarnmap" become one entry.
        path = QDir::cleanPath(base.absoluteFilePath(path));
        if (!paths.contains(path))
            paths.append(path);
    }
    return paths;
}

} // namespace launch_files
