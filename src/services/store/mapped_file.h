#pragma once

#include <QFile>
#include <QString>
#include <memory>

// A whole file as private memory, followed by at least one zero byte (so parsers that stop at a
// terminator stop at its end). Writes stay in this process.
//
// The file is read, not mapped: a parser that writes in place would copy every mapped page on its
// first write, one fault per 4 KB page, which costs far more than reading the file in one call.
// Where the system offers large pages the memory asks for them, so filling it faults a few times
// rather than tens of thousands. What has been parsed is handed back as reading advances.
class MappedFile {
public:
    explicit MappedFile(const QString& path);
    // The same from an open device whose size() is what it holds (tests feed ones that shrink).
    explicit MappedFile(QIODevice& device);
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
    // The file shrank while it was read: only the bytes it still had were read, the rest of
    // data() is zeros.
    bool wasTruncated() const { return m_truncated; }

private:
    struct Memory;
    void readAll();

    QFile m_file;
    QIODevice* m_device = nullptr;
    char* m_data = nullptr;
    qint64 m_size = 0;
    qint64 m_released = 0;
    bool m_truncated = false;
    std::unique_ptr<Memory> m_memory;
};
