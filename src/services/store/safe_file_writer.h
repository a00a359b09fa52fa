#pragma once

#include "services/store/json_file_stream.h"

#include <QString>
#include <chrono>
#include <functional>
#include <system_error>

// Replaces a file without ever leaving it truncated: the content goes to "<target>.tmp", is
// flushed to the disk, and the temporary file is renamed over the target. A rename that fails is
// tried again after 90 ms, then after 180 ms (virus scanners and indexers hold files briefly);
// after the third failure the content is written to the target directly. Throws StorageError.
class SafeFileWriter {
public:
    // Streams the file's content; called once, or twice when the direct write is needed.
    using Producer = std::function<void(JsonFileStream&)>;

    // The file-system calls a test may replace.
    struct FileSystem {
        std::function<std::error_code(const QString& from, const QString& to)> rename;
        std::function<void(std::chrono::milliseconds)> sleep;
    };
    static FileSystem systemFileSystem();

    explicit SafeFileWriter(FileSystem fileSystem = systemFileSystem());

    void write(const QString& target, const Producer& produce) const;

    // Writes `path` from scratch (truncating it), flushes it to the disk; throws StorageError.
    static void writeDurably(const QString& path, const Producer& produce);

private:
    FileSystem m_fs;
};
