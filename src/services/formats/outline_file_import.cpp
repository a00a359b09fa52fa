/*
 * Shared import flow for outline formats: open one file through the dialogs, then read and parse
 * it on a worker thread, leaving cancellation, read failure and parse errors to the returned
 * future.
 */
#include "services/formats/outline_file_import.h"

#include "l10n/app_localizations.h"
#include "services/file_dialogs.h"
#include "services/formats/outline_format_error.h"

QFuture<std::optional<ZarnMap>> importOutlineFile(FileDialogs& dialogs, const QString& dialogTitle,
                                                  const QString& extension,
                                                  QString (AppLocalizations::*unreadableFile)() const,
                                                  OutlineParser parse) {
    return dialogs.openFile(dialogTitle, {extension}, true)
        .then(QtFuture::Launch::Async,
              [unreadableFile,
               parse = std::move(parse)](const std::optional<OpenedFile>& file) -> std::optional<ZarnMap> {
                  if (!file)
                      return std::nullopt;
                  const std::optional<QByteArray> bytes = tryReadOpenedFile(*file);
                  if (!bytes)
                      throw OutlineFormatError((systemL10n().*unreadableFile)());
                  return parse(*bytes, openedFileName(*file));
              });
}
