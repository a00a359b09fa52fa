#pragma once

#include "services/file_dialogs.h"

// The command line's stand-in for the file dialogs: the file named on the command line is the one
// "chosen", so the import and export services run as they do behind the window. A dialog with no
// file set counts as cancelled.
class PresetFileDialogs final : public FileDialogs {
public:
    void setOpenPath(const QString& path) { m_openPath = path; }
    void setSavePath(const QString& path) { m_savePath = path; }

    // The bytes are not delivered; the services read the path.
    QFuture<std::optional<OpenedFile>> openFile(const QString& title, const QStringList& extensions,
                                                bool withBytes) override;
    // Writes beside the target and renames over it, so a failed write leaves an old file whole.
    QFuture<std::optional<QString>> saveFile(const QString& title, const QStringList& extensions,
                                             const QString& suggestedName, const QByteArray& bytes) override;

private:
    QString m_openPath;
    QString m_savePath;
};
