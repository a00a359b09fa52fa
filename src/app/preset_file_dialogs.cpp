/*
 * Answers the file dialogs' requests without showing anything. Opening reports the preset open
 * path as the chosen file, and saving writes the given bytes to the preset save path.
 */
#include "app/preset_file_dialogs.h"

#include "l10n/app_localizations.h"
#include "services/localized_error.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

QFuture<std::optional<OpenedFile>> PresetFileDialogs::openFile(const QString&, const QStringList&, bool) {
    // Title, extensions and withBytes are ignored. An empty path answers as a cancelled dialog.
    if (m_openPath.isEmpty())
        return QtFuture::makeReadyFuture(std::optional<OpenedFile>());
    return QtFuture::makeReadyFuture(
        std::optional<OpenedFile>(OpenedFile{.name = QFileInfo(m_openPath).fileName(), .path = m_openPath}));
}

QFuture<std::optional<QString>> PresetFileDialogs::saveFile(const QString&, const QStringList&,
                                                            const QString&, const QByteArray& bytes) {
    if (m_savePath.isEmpty())
        return QtFuture::makeReadyFuture(std::optional<QString>());
    QSaveFile file(m_savePath);
    // A failed open, a short write or a failed commit each become an exceptional future. Its
    // message is in the system's language and ends with the native path in brackets.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return QtFuture::makeExceptionalFuture<std::optional<QString>>(
            LocalizedError(systemL10n().fileWriteFailed() + QStringLiteral(" (") +
                           QDir::toNativeSeparators(m_savePath) + QLatin1Char(')')));
    return QtFuture::makeReadyFuture(std::optional<QString>(m_savePath));
}
