#include "services/store/mapped_file.h"

#include <QFile>
#include <atomic>
#include <cstring>
#include <mutex>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef Q_OS_UNIX

namespace {

// Mappings being read, for the bus-error handler; a load that finds every slot taken reads the
// file into memory instead.
struct GuardSlot {
    std::atomic<uintptr_t> begin{0};
    std::atomic<uintptr_t> end{0};
    std::atomic<bool> truncated{false};
};
constexpr int kGuardSlots = 16;
GuardSlot g_slots[kGuardSlots];
struct sigaction g_previousAction;

void onBusError(int signal, siginfo_t* info, void* context) {
    const auto address = reinterpret_cast<uintptr_t>(info->si_addr);
    for (GuardSlot& slot : g_slots) {
        if (address >= slot.begin.load() && address < slot.end.load()) {
            slot.truncated.store(true);
            const auto pageSize = uintptr_t(sysconf(_SC_PAGESIZE));
            // Zeros in place of the vanished page; the faulting read then completes.
            if (mmap(reinterpret_cast<void*>(address & ~(pageSize - 1)), pageSize, PROT_READ | PROT_WRITE,
                     MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) != MAP_FAILED)
                return;
        }
    }
    // Not one of ours: behave as if this handler did not exist.
    if ((g_previousAction.sa_flags & SA_SIGINFO) && g_previousAction.sa_sigaction) {
        g_previousAction.sa_sigaction(signal, info, context);
    } else if (g_previousAction.sa_handler != SIG_DFL && g_previousAction.sa_handler != SIG_IGN) {
        g_previousAction.sa_handler(signal);
    } else {
        ::signal(signal, SIG_DFL); // the faulting instruction runs again and the process stops
    }
}

void installBusErrorHandler() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_sigaction = onBusError;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        sigaction(SIGBUS, &action, &g_previousAction);
    });
}

GuardSlot* claimSlot(uintptr_t begin, uintptr_t end) {
    for (GuardSlot& slot : g_slots) {
        uintptr_t expected = 0;
        if (slot.begin.compare_exchange_strong(expected, begin)) {
            slot.truncated.store(false);
            slot.end.store(end);
            return &slot;
        }
    }
    return nullptr;
}

} // namespace

struct MappedFile::Mapping {
    void* address = nullptr;
    size_t length = 0;
    GuardSlot* slot = nullptr;

    ~Mapping() {
        if (slot) {
            slot->end.store(0);
            slot->begin.store(0);
        }
        if (address)
            munmap(address, length);
    }
};

#else

struct MappedFile::Mapping {};

#endif

MappedFile::MappedFile(const QString& path) : m_file(path) {
    QFile& file = m_file;
    if (!file.open(QIODevice::ReadOnly))
        return;
    m_size = file.size();
#ifdef Q_OS_UNIX
    const size_t pageSize = size_t(sysconf(_SC_PAGESIZE));
    const size_t fileSpan = (size_t(m_size) + pageSize - 1) / pageSize * pageSize;
    auto mapping = std::make_unique<Mapping>();
    mapping->length = fileSpan + pageSize; // a page of zeros past the end, whatever the size
    installBusErrorHandler();
    mapping->address =
        mmap(nullptr, mapping->length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping->address == MAP_FAILED) {
        mapping->address = nullptr;
    } else {
        const auto begin = reinterpret_cast<uintptr_t>(mapping->address);
        mapping->slot = claimSlot(begin, begin + fileSpan);
        if (mapping->slot && (m_size == 0 || mmap(mapping->address, fileSpan, PROT_READ | PROT_WRITE,
                                                  MAP_PRIVATE | MAP_FIXED, file.handle(), 0) != MAP_FAILED)) {
            m_data = static_cast<char*>(mapping->address);
            m_mapping = std::move(mapping);
            return;
        }
    }
    mapping.reset();
#endif
    m_copy.reset(new char[size_t(m_size) + 1]);
    if (file.read(m_copy.get(), m_size) != m_size) {
        m_copy.reset();
        return;
    }
    m_copy[m_size] = '\0';
    m_data = m_copy.get();
}

MappedFile::~MappedFile() = default;

QByteArray MappedFile::original(qint64 offset, qint64 length) {
    if (!m_file.seek(offset))
        return {};
    QByteArray bytes = m_file.read(length);
    return bytes.size() == length ? bytes : QByteArray();
}

void MappedFile::advanceTo(qint64 offset) {
#ifdef Q_OS_UNIX
    if (!m_mapping)
        return;
    constexpr qint64 kStep = qint64(8) << 20;
    const qint64 pageSize = sysconf(_SC_PAGESIZE);
    char* base = static_cast<char*>(m_mapping->address);
    const qint64 consumed = offset / pageSize * pageSize;
    if (consumed - m_released >= kStep) {
        madvise(base + m_released, size_t(consumed - m_released), MADV_DONTNEED);
        m_released = consumed;
    }
#else
    Q_UNUSED(offset);
#endif
}

bool MappedFile::wasTruncated() const {
#ifdef Q_OS_UNIX
    return m_mapping && m_mapping->slot && m_mapping->slot->truncated.load();
#else
    return false;
#endif
}
