/*
 * Reads the bytes of opened files, from what the dialog delivered or from disk, and gives tests a
 * scripted FileDialogs that replays queued replies in order, records every call and, for saves,
 * writes the bytes for real.
 */
#include "services/file_dialogs.h"

#include "l10n/app_localizations.h"
#include "services/localized_error.h"

#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QSaveFile>

// Failing to open and failing to read all the bytes give the same error, naming only the file, not
// its folder.
QByteArray readWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw LocalizedError(systemL10n().fileReadFailed(QFileInfo(path).fileName()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw LocalizedError(systemL10n().fileReadFailed(QFileInfo(path).fileName()));
    return bytes;
}

QByteArray readOpenedFile(const OpenedFile& file) {
    if (file.bytes)
        return *file.bytes;
    return readWholeFile(file.path);
}

// An empty path gives nullopt before any open is tried.
std::optional<QByteArray> tryReadOpenedFile(const OpenedFile& file) {
    if (file.bytes)
        return file.bytes;
    QFile in(file.path);
    if (file.path.isEmpty() || !in.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

QString openedFileName(const OpenedFile& file) {
    return file.name.isEmpty() ? QFileInfo(file.path).fileName() : file.name;
}

QFuture<std::optional<OpenedFile>>
ScriptedFileDialogs::openFile(const QString& title, const QStringList& extensions, bool withBytes) {
    // Only an open reply at the front of the queue answers; a save reply there is not consumed and
    // waits for the next save.
    m_calls.append({.isSave = false, .title = title, .extensions = extensions, .withBytes = withBytes});
    // An unscripted dialog counts as cancelled; tests see it in calls() and allRepliesUsed().
    if (m_replies.isEmpty() || m_replies.first().index() != 0)
        return QtFuture::makeReadyFuture(std::optional<OpenedFile>());
    std::optional<OpenedFile> reply = std::get<0>(m_replies.takeFirst());
    // Scripted bytes are dropped when the caller did not ask for them, so the reply looks as the
    // dialog's would.
    if (reply && !withBytes)
        reply->bytes.reset();
    return QtFuture::makeReadyFuture(std::move(reply));
}

QFuture<std::optional<QString>> ScriptedFileDialogs::saveFile(const QString& title,
                                                              const QStringList& extensions,
                                                              const QString& suggestedName,
                                                              const QByteArray& bytes) {
    m_calls.append({.isSave = true,
                    .title = title,
                    .extensions = extensions,
                    .suggestedName = suggestedName,
                    .bytes = bytes});
    if (m_replies.isEmpty() || m_replies.first().index() != 1)
        return QtFuture::makeReadyFuture(std::optional<QString>());
    const std::optional<QString> path = std::get<1>(m_replies.takeFirst());
    if (path && !path->isEmpty()) {
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a short
        // write or failed commit leaves any existing file unchanged; the reply is consumed either
        // way and the failure reaches the caller through an exceptional future.
        QSaveFile file(*path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            return QtFuture::makeExceptionalFuture<std::optional<QString>>(
                LocalizedError(systemL10n().fileWriteFailed()));
    }
    return QtFuture::makeReadyFuture(path);
}
