#pragma once

#include <QFile>
#include <QString>
#include <memory>

// A whole file as private memory, followed by at least one zero byte (so parsers that stop at a
// terminator stop at its end). Writes stay in this process. Mapped where the system allows, which
// spares copying the file into fresh memory (only pages written to get copied); read into memory
// otherwise.
//
// A mapped file that shrinks while it is read (another program truncating it) would normally kill
// the process with SIGBUS; here the vanished pages read as zeros instead and wasTruncated() tells.
class MappedFile {
public:
    explicit MappedFile(const QString& path);
    ~MappedFile();

    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    bool isValid() const { return m_data != nullptr; }
    char* data() const { return m_data; }
    qint64 size() const { return m_size; }

    // The file's own bytes, whatever was written to data() since: empty when they cannot be read.
    QByteArray original(qint64 offset, qint64 length);

    // Reading has got to `offset`: the memory of the bytes before it may go (they are not read
    // again).
    void advanceTo(qint64 offset);
    bool wasTruncated() const;

private:
    struct Mapping;

    QFile m_file;
    char* m_data = nullptr;
    qint64 m_size = 0;
    qint64 m_released = 0;
    std::unique_ptr<char[]> m_copy; // when not mapped
    std::unique_ptr<Mapping> m_mapping;
};
