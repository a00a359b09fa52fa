// Any whole library file is read into maps (and the maps it cannot read kept as their text, each one
// a piece of the file) or refused, never a crash or sanitizer report. Then the same bytes come from a
// source that shrinks while it is read, at a point the input chooses: the shrinking is told, nothing
// past the end is read, what was read is the file's, and the library is refused so that the next
// source is tried.
#include "services/store/library_reader.h"
#include "services/store/mapped_file.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

QString scratchFile() {
    // Memory-backed when the system has it: the target writes a file per input.
    static const std::unique_ptr<QTemporaryDir> dir(
        QFile::exists(QStringLiteral("/dev/shm"))
            ? new QTemporaryDir(QStringLiteral("/dev/shm/zarnmap-fuzz-XXXXXX"))
            : new QTemporaryDir());
    return dir->filePath(QStringLiteral("library.json"));
}

// A file that lost everything from `keep` on between the reader taking its size and reading it.
class ShrinkingFile : public QIODevice {
public:
    ShrinkingFile(const QByteArray& bytes, qint64 keep) : m_bytes(bytes), m_keep(keep) {
        open(QIODevice::ReadOnly);
    }
    qint64 size() const override { return m_bytes.size(); }
    bool isSequential() const override { return false; }

protected:
    qint64 readData(char* out, qint64 max) override {
        const qint64 n = std::max<qint64>(0, std::min(max, m_keep - pos()));
        if (n > 0)
            std::memcpy(out, m_bytes.constData() + pos(), size_t(n));
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_keep;
};

void check(bool holds) {
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = scratchFile();
    {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size());
    }
    if (const auto result = LibraryReader::readFile(path)) {
        for (const QByteArray& text : result->unreadableMaps)
            check(!text.isEmpty() && bytes.contains(text));
    }

    // Cut at a point the last byte chooses.
    if (size == 0)
        return 0;
    const qint64 keep = qint64(data[size - 1]) * qint64(size) / 256;
    {
        ShrinkingFile shrinking(bytes, keep);
        MappedFile read(shrinking);
        check(read.isValid() && read.size() == qint64(size) && read.wasTruncated());
        check(std::memcmp(read.data(), data, size_t(keep)) == 0);
        for (qint64 i = keep; i <= qint64(size); ++i) // the terminator included
            check(read.data()[i] == 0);
    }
    ShrinkingFile shrinking(bytes, keep);
    check(!LibraryReader::read(shrinking).has_value());
    return 0;
}
