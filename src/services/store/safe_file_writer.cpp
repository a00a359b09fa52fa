#include "services/store/safe_file_writer.h"

#include "services/store/storage_error.h"

#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

std::filesystem::path toPath(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

bool syncToDisk(QFile& file) {
#ifdef Q_OS_WIN
    return ::_commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

// Makes the rename itself survive a power cut; best effort, as not every file system allows it.
void syncFolder(const QString& filePath) {
#ifndef Q_OS_WIN
    const QByteArray folder = QFile::encodeName(QFileInfo(filePath).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(filePath);
#endif
}

} // namespace

SafeFileWriter::FileSystem SafeFileWriter::systemFileSystem() {
    return {
        .rename =
            [](const QString& from, const QString& to) {
                std::error_code error;
                std::filesystem::rename(toPath(from), toPath(to), error);
                return error;
            },
        .sleep = [](std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); },
    };
}

SafeFileWriter::SafeFileWriter(FileSystem fileSystem) : m_fs(std::move(fileSystem)) {}

void SafeFileWriter::writeDurably(const QString& path, const Producer& produce) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw StorageError(path, file.errorString());
    JsonFileStream stream(file);
    produce(stream);
    stream.Flush();
    if (stream.failed())
        throw StorageError(path, stream.errorString());
    if (!syncToDisk(file))
        throw StorageError(path, QString::fromLocal8Bit(std::strerror(errno)));
    file.close();
    if (file.error() != QFileDevice::NoError)
        throw StorageError(path, file.errorString());
}

void SafeFileWriter::write(const QString& target, const Producer& produce) const {
    const QString temp = target + QStringLiteral(".tmp");
    try {
        writeDurably(temp, produce);
    } catch (const StorageError&) {
        QFile::remove(temp); // a partial file must not pass for a fallback source
        throw;
    }

    constexpr int kAttempts = 3;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        if (!m_fs.rename(temp, target)) {
            syncFolder(target);
            return;
        }
        if (attempt < kAttempts)
            m_fs.sleep(std::chrono::milliseconds(90 * attempt));
    }

    // The target stays locked: write it directly. Until that completes the temporary file holds
    // the full content, and loading falls back to it.
    try {
        // As a new file where possible: the old one may have a second name (the backup).
        QFile::remove(target);
        writeDurably(target, produce);
    } catch (const StorageError&) {
        if (QFile::exists(temp))
            return;
        throw;
    }
    QFile::remove(temp);
}
