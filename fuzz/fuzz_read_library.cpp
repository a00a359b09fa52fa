// Any whole library file is read into maps (and the maps it cannot read kept as their text) or refused,
// never a crash or sanitizer report. Then the same file is mapped and cut short while it is read: the
// vanished part reads as zeros and the truncation is told, instead of the process dying of a bus error.
#include "services/store/library_reader.h"
#include "services/store/mapped_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {

QString scratchFile() {
    // Memory-backed when the system has it: the target writes a file per input.
    static const std::unique_ptr<QTemporaryDir> dir(
        QFile::exists(QStringLiteral("/dev/shm"))
            ? new QTemporaryDir(QStringLiteral("/dev/shm/zarnmap-fuzz-XXXXXX"))
            : new QTemporaryDir());
    return dir->filePath(QStringLiteral("library.json"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = scratchFile();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            std::abort();
    }
    if (const auto result = LibraryReader::readFile(path)) {
        for (const QByteArray& text : result->unreadableMaps) {
            if (text.isEmpty() || text.size() > qsizetype(size))
                std::abort();
        }
    }

    // Cut at a point the input chooses, past the first page so that whole pages vanish.
    const long page = sysconf(_SC_PAGESIZE);
    if (size <= size_t(page))
        return 0;
    MappedFile mapped(path);
    if (!mapped.isValid() || mapped.size() != qint64(size))
        std::abort();
    const qint64 keep = page + qint64(data[size - 1]) * qint64(size - page) / 256;
    if (::truncate(QFile::encodeName(path).constData(), keep) != 0)
        std::abort();
    const qint64 firstGone = (keep + page - 1) / page * page;
    for (qint64 i = 0; i < qint64(size); ++i) {
        const char c = mapped.data()[i];
        if (i < keep ? c != char(data[i]) : (i >= firstGone && c != 0))
            std::abort();
    }
    if (firstGone < qint64(size) && !mapped.wasTruncated())
        std::abort();
    return 0;
}
