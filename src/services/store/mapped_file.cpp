#include "services/store/mapped_file.h"

#include <cstring>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZARNMAP_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZARNMAP_ADDRESS_SANITIZER 1
#endif
// Under the address sanitizer the memory comes from the checked heap, so a read past the
// terminator is reported.
#if defined(Q_OS_UNIX) && !defined(ZARNMAP_ADDRESS_SANITIZER)
#define ZARNMAP_LARGE_PAGES 1
#endif

#ifdef ZARNMAP_LARGE_PAGES
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

#ifdef ZARNMAP_LARGE_PAGES
constexpr qint64 kLargePage = qint64(2) << 20;
#endif

// RapidJSON's SSE2 whitespace skip reads whole aligned 16-byte blocks, which may reach past the
// terminator: they must stay inside memory of our own.
constexpr size_t kSimdPadding = 16;

} // namespace

// Zeroed memory for the file, its terminator and the parser's padding.
struct MappedFile::Memory {
    char* address = nullptr;
    size_t length = 0;

    explicit Memory(size_t bytes) {
#ifdef ZARNMAP_LARGE_PAGES
        length = (bytes + size_t(kLargePage) - 1) / size_t(kLargePage) * size_t(kLargePage);
        void* memory = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            return;
        address = static_cast<char*>(memory);
#ifdef MADV_HUGEPAGE
        madvise(address, length, MADV_HUGEPAGE);
#endif
#else
        length = bytes;
        address = new (std::nothrow) char[bytes]();
#endif
    }
    ~Memory() {
#ifdef ZARNMAP_LARGE_PAGES
        if (address)
            munmap(address, length);
#else
        delete[] address;
#endif
    }
    Memory(const Memory&) = delete;
    Memory& operator=(const Memory&) = delete;
};

MappedFile::MappedFile(const QString& path) : m_file(path) {
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return;
    m_device = &m_file;
    readAll();
}

MappedFile::MappedFile(QIODevice& device) : m_device(&device) {
    readAll();
}

void MappedFile::readAll() {
    m_size = m_device->size();
    if (m_size < 0)
        return;
    auto memory = std::make_unique<Memory>(size_t(m_size) + 1 + kSimdPadding);
    if (!memory->address)
        return;
    qint64 got = 0;
    while (got < m_size) {
        const qint64 n = m_device->read(memory->address + got, m_size - got);
        if (n < 0)
            return;
        if (n == 0) { // the file shrank since its size was taken
            m_truncated = true;
            break;
        }
        got += n;
    }
    m_data = memory->address;
    m_memory = std::move(memory);
}

MappedFile::~MappedFile() = default;

QByteArray MappedFile::original(qint64 offset, qint64 length) {
    if (!m_device || !m_device->seek(offset))
        return {};
    QByteArray bytes = m_device->read(length);
    return bytes.size() == length ? bytes : QByteArray();
}

void MappedFile::advanceTo(qint64 offset) {
#ifdef ZARNMAP_LARGE_PAGES
    if (!m_memory)
        return;
    // Whole large pages only, so the rest keeps its large pages.
    constexpr qint64 kStep = qint64(8) << 20;
    const qint64 consumed = offset / kLargePage * kLargePage;
    if (consumed - m_released >= kStep) {
        madvise(m_memory->address + m_released, size_t(consumed - m_released), MADV_DONTNEED);
        m_released = consumed;
    }
#else
    Q_UNUSED(offset);
#endif
}
